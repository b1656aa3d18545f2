/*
 * Asks yes-or-no questions through a process-wide handler when one is set, else through a modal
 * message box; setQuestionHandler replaces that handler.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QuestionHandler& handler()
{
    static QuestionHandler instance;
    return instance;
}

} // namespace

bool askYesNo(const QString& text, Answer preset)
{
    if (handler())
        return handler()(text);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informationen"), text);
    QPushButton* ja = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* nein = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    // Any way of closing other than pressing Ja leaves clickedButton different from ja, which
    // counts as No.
    box.setDefaultButton(preset == Answer::Yes ? ja : nein);
    box.exec();
    return box.clickedButton() == ja;
}

void setQuestionHandler(QuestionHandler h)
{
    handler() = std::move(h);
}

} // namespace platform
