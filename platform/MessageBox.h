#pragma once

#include <QString>

#include <functional>

namespace platform {

// The standard question box of the information kind with the buttons Yes and
// No (caption "Informationen", buttons "&Ja" and "&Nein"). True for Yes; any
// other way of closing it counts as No.
bool askYesNo(const QString& text);

// Tests answer the question themselves; an empty function restores the box.
using QuestionHandler = std::function<bool(const QString& text)>;
void setQuestionHandler(QuestionHandler handler);

} // namespace platform
