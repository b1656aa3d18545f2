#pragma once

#include <QLineEdit>

#include <functional>

namespace platform {

// A one-line entry field whose typed characters pass a character event before
// they reach the text: the handler sees Backspace as code 8, Enter as 13,
// Escape as 27 and printable characters as themselves, and swallows a
// character by setting it to code 0. The change event is textChanged, raised
// after every change, also after a change the program makes itself.
//
// Editing that would bypass the character event is not offered: a paste is
// typed character by character through the event, its control characters
// (line breaks, Escape, Backspace, ...) left out, and cutting, deleting at
// the caret, undo, drag and drop and the context menu are off. The caret can
// still be moved; a typed key acts wherever the handler puts it.
class EntryField : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr);

    using CharacterHandler = std::function<void(QChar& key)>;
    void setCharacterHandler(CharacterHandler handler) { m_handler = std::move(handler); }

    // Runs one character through the character event, then into the field
    // unless it was swallowed.
    void typeCharacter(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CharacterHandler m_handler;
};

// The character a key event stands for, as the character event sees it;
// a null character for keys that are no characters (arrows, Delete, ...).
QChar characterOf(const QKeyEvent& event);

} // namespace platform
