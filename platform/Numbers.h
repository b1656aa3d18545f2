#pragma once

#include <QChar>
#include <QString>

namespace platform {

// Number texts in the system locale's notation (decimal separator only, no
// thousands separator).

// Fixed point with exactly `decimals` decimals and at least one integer digit:
// the patterns "0.00" and "%f" (12.5 gives 12,50 with ",").
QString formatFixed(double value, int decimals, QChar decimalSeparator);

// The shortest decimal text with at most 15 significant digits, no trailing
// zeros and no separator for a whole number (12.5 gives 12,5; 50 gives 50).
QString formatGeneral(double value, QChar decimalSeparator);

// Reads a decimal text: optional blanks, an optional sign, digits with at most
// one decimal separator (digits on either side may be missing, but not both),
// an optional exponent, optional blanks. Returns false for anything else.
bool tryStrToFloat(const QString& text, QChar decimalSeparator, double& value);

// As tryStrToFloat, but a text that is no number raises
// "'%s' ist kein gültiger Gleitkommawert".
double strToFloat(const QString& text, QChar decimalSeparator);

} // namespace platform
