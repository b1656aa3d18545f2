/*
 * Defines the desk's error type and shows error texts through a replaceable presenter or a message
 * box. guarded turns any exception from a handler into that message.
 */
#include "platform/DeskError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QAbstractButton>
#include <QMessageBox>

namespace platform {

namespace {

ErrorPresenter& presenter()
{
    // A function-local static, built on first use.
    static ErrorPresenter instance;
    return instance;
}

} // namespace

DeskError::DeskError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

QString applicationTitle()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // For example, "KASSE.exe" becomes "Kasse".
    return name.left(1) + name.mid(1).toLower();
}

QString standardErrorText(const QString& text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void showStandardError(const QString& text)
{
    const QString shown = standardErrorText(text);
    if (presenter()) {
        presenter()(shown);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationTitle(), shown, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void setErrorPresenter(ErrorPresenter p)
{
    presenter() = std::move(p);
}

void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const DeskError& e) {
        showStandardError(e.message());
    } catch (const std::exception& e) {
        showStandardError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStandardError(QStringLiteral("Unbekannter Fehler"));
    }
}

} // namespace platform
