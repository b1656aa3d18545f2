#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

namespace platform {

// An error that ends the action in progress and reaches the standard error
// message. Its text is German and shown to the cashier as it stands.
class DeskError : public std::exception {
public:
    explicit DeskError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The title of the application: the executable's file name up to its first
// ".", every character after the first in lower case.
QString applicationTitle();

// The standard error message: a stop icon, the application's title and the
// text, with a final "." added when the text does not end in one.
void showStandardError(const QString& text);
QString standardErrorText(const QString& text);

// Tests replace the message box with their own presenter; it receives the
// text as the box would show it. An empty function restores the box.
using ErrorPresenter = std::function<void(const QString& text)>;
void setErrorPresenter(ErrorPresenter presenter);

// Runs one event handler: an error ends the handler, is shown through the
// standard error message, and never reaches Qt. The window stays open.
void guarded(const std::function<void()>& handler);

} // namespace platform
