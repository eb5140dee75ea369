#pragma once
// Decimal numbers scaled to whole numbers on their decimal digits, the way a
// send puts a value on the device, and back to text: a value with a given
// number of decimal places is held by the device as the whole number of
// tenths, hundredths, ... it holds.
#include <QString>
#include <QStringView>

// The text without the blanks and tabs around it.
QStringView TrimmedBlanks(QStringView s);

// The number in text (optional sign, digits, optional decimal part after
// mark, optional exponent, blanks around) times 10^scale, taken to the
// nearest whole number with halves to the even neighbour, computed on the
// decimal digits. False when the text is not such a number or the result
// leaves the range of 18 decimal digits.
bool ScaledWholeNumber(QStringView text, QStringView mark, int scale, qint64* out);

// A list record (control type "COMBO" in any case, as IsControlType of
// drivers/ControlType.h matches it): its value is the
// text of an entry of the module's value list, its raw value the device code
// of that entry, a whole number the device holds as it is.
bool IsListControl(QStringView controlType);

// The decimal places a record's value carries to and from the device: the
// record's own (none below 0), and none at all for a list record, whose
// code is never scaled and whose code and text never get a decimal part.
int ValueDecimalPlaces(QStringView controlType, int decimalPoints);

// A whole number of 10^-decimals written with exactly `decimals` digits after
// the separator ("-0.05" for -5 with two places, "12" for 12 with none).
QString ScaledNumberText(qint64 scaled, int decimals, const QString& separator);
