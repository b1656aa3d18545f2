/*
 * Turns key presses into single characters that pass a caller's handler before they touch the
 * text. keyPressEvent types a paste through typeCharacter one character at a time, drops editing
 * shortcuts, and hands keys without a character (arrows, copy, selection) to QLineEdit. Keys that
 * carry a character go through typeCharacter.
 */
#include "platform/EntryField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace platform {

namespace {

const QChar codeBackspace(8);
const QChar codeEnter(13);
const QChar codeEscape(27);

bool isEditingShortcut(const QKeyEvent& event)
{
    // Plain Delete is also checked by key, so it is dropped even where no standard sequence
    // matches it.
    return event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Undo)
        || event.matches(QKeySequence::Redo) || event.matches(QKeySequence::Delete)
        || event.matches(QKeySequence::DeleteEndOfWord) || event.matches(QKeySequence::DeleteStartOfWord)
        || event.matches(QKeySequence::DeleteEndOfLine) || event.matches(QKeySequence::DeleteCompleteLine)
        || event.key() == Qt::Key_Delete;
}

} // namespace

QChar characterOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace: return codeBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return codeEnter;
    case Qt::Key_Escape: return codeEscape;
    default: break;
    }
    const QString text = event.text();
    // Only a single printable character counts; text of any other length yields a null character.
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return QChar();
}

EntryField::EntryField(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
}

void EntryField::typeCharacter(QChar key)
{
    // The handler takes the key by reference, so the checks below see the key as it left the
    // handler, whether swallowed to code 0 or replaced.
    if (m_handler)
        m_handler(key);
    // The handler still sees Enter and Escape, but the field inserts nothing for them.
    if (key.isNull() || key == codeEnter || key == codeEscape)
        return; // swallowed, or a key the field inserts nothing for
    if (key == codeBackspace)
        backspace();
    else
        insert(QString(key));
}

void EntryField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // A paste is text, never a key: a pasted line break must not pay and
        // a pasted Escape must not close.
        const QString pasted = QGuiApplication::clipboard()->text();
        for (QChar c : pasted) {
            // Line breaks, Escape and Backspace are control characters, so a pasted "12\n" types
            // only '1' and '2'.
            if (c.category() != QChar::Other_Control)
                typeCharacter(c);
        }
        return;
    }
    if (isEditingShortcut(*event))
        return;
    const QChar key = characterOf(*event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event); // caret movement, selection, copy
        return;
    }
    typeCharacter(key);
}

} // namespace platform
