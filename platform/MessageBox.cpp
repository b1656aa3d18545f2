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

bool askYesNo(const QString& text)
{
    if (handler())
        return handler()(text);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informationen"), text);
    QPushButton* ja = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(ja);
    box.exec();
    return box.clickedButton() == ja;
}

void setQuestionHandler(QuestionHandler h)
{
    handler() = std::move(h);
}

} // namespace platform
