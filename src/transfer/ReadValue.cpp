/*
 * Turns one register or coil read from the device into the text the user sees and the raw text
 * kept beside it. The control type picks the decoding branch; only the list branch sets the raw
 * text itself, the others get a copy of their value. No state is kept between calls.
 */
#include "transfer/ReadValue.h"

#include "drivers/ControlType.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"

#include <cmath>

namespace {

QString hex4(quint16 w) { return QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

void AddDecimalWhereMissing(QString& value, const QString& control, int decimalPoints, const QString& separator)
{
    // An address half and a version are dotted texts, not numbers.
    if (IsControlType(control, QLatin1String("IP")) || IsControlType(control, QLatin1String("VER")))
        return;
    if (!value.contains(separator) && ValueDecimalPlaces(control, decimalPoints) > 0)
        value += separator + QLatin1Char('0');
}

ReadValueText DecodeReadValue(const QString& control, bool bit, std::optional<quint16> word, int decimalPoints,
                              const QString& separator, const std::function<QString(const QString& code)>& listText,
                              bool unsignedWord)
{
    const quint16 w = word.value_or(0);
    // The digits as received: four, or the two stand-in zeros.
    const QString digits = word ? hex4(w) : QStringLiteral("00");
    ReadValueText t;
    if (IsNumberControl(control)) {
        // The cast reads the top bit as a sign: 0xFFF6 is -10, or 65526 as an unsigned word, so
        // one decimal place gives -1 or 6552.6.
        const double number = unsignedWord ? double(w) : double(static_cast<qint16>(w));
        t.value = bit ? QString::number(w & 1) : WriteNumber(number / std::pow(10.0, decimalPoints), separator);
    } else if (IsListControl(control)) {
        t.raw = QString::number(bit ? (w & 1) : w);
        t.value = listText ? listText(t.raw) : QString();
    } else if (IsControlType(control, QLatin1String("HEX"))) {
        t.value = digits;
    } else if (IsControlType(control, QLatin1String("IP"))) {
        // The high byte comes first: 0xC0A8 becomes "192.168".
        t.value = QStringLiteral("%1.%2").arg(w >> 8).arg(w & 0xFF);
    } else if (IsControlType(control, QLatin1String("VER"))) {
        t.value = VersionText(word);
    } else {
        // "CHECK", and any other control: the number as read.
        t.value = QString::number(w);
    }
    // This copy has to come before the decimal part is added, or the raw text would carry it too.
    if (t.raw.isEmpty())
        t.raw = t.value;
    AddDecimalWhereMissing(t.value, control, decimalPoints, separator);
    return t;
}
