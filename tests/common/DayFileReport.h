#pragma once

#include "desk/DayFileLine.h"
#include "platform/DeskError.h"
#include "platform/Numbers.h"
#include "platform/TextList.h"

#include <QString>
#include <QStringList>

// The transaction ids of the payments in a day file as the daily report
// reads them: the file's lines through the text list, each line's fields,
// its amount a number. "(no day file)" where the file is missing, and the
// error's text where a line or the file cannot be read.
inline QStringList reportedIds(const QString& path)
{
    platform::TextList file;
    QStringList ids;
    try {
        if (file.loadFromFile(path) == platform::TextList::Loaded::Missing)
            return {QStringLiteral("(no day file)")};
        for (const QString& line : std::as_const(file.lines)) {
            const TTagesTransaktion payment = TTagesTransaktion::ausZeile(line);
            platform::strToFloat(payment.transaktionsBetrag, QLatin1Char(','));
            ids << payment.transaktionsID;
        }
    } catch (const platform::DeskError& e) {
        ids << e.message();
    }
    return ids;
}
