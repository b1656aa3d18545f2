#pragma once

#include <QString>

#include <functional>

namespace platform {

// The answers of a yes-or-no question.
enum class Answer { Yes, No };

// The standard question box of the information kind with the buttons Yes and
// No (caption "Informationen", buttons "&Ja" and "&Nein"). True for Yes; any
// other way of closing it counts as No. Enter presses the button of
// `preset`: Yes unless a caller asks for No, as before a step that discards
// something.
bool askYesNo(const QString& text, Answer preset = Answer::Yes);

// Tests answer the question themselves; an empty function restores the box.
using QuestionHandler = std::function<bool(const QString& text)>;
void setQuestionHandler(QuestionHandler handler);

} // namespace platform
