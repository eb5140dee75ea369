/*
 * Converts temperature texts between Celsius and Fahrenheit; both directions hand their formula to
 * one helper that parses, rounds and formats.
 */
#include "editing/UnitConversion.h"

#include "drivers/NumberText.h"

#include <cmath>

namespace {

QString convert(const QString& text, double (*formula)(double))
{
    const QString& sep = LocaleSeparator();
    const double y = formula(ToDouble(text));
    const bool oneDecimal = text.contains(sep);
    // Halves away from zero; a result that rounds to zero has no sign.
    double rounded = oneDecimal ? std::round(y * 10) / 10 : std::round(y);
    // Negative zero compares equal to 0, so this drops its sign: "-18" Celsius gives -0.4, which
    // rounds to -0.
    if (rounded == 0)
        rounded = 0;
    QString out = QString::number(rounded, 'f', oneDecimal ? 1 : 0);
    // QString::number writes a point whatever the locale.
    if (oneDecimal && sep != QLatin1String("."))
        out.replace(QLatin1Char('.'), sep);
    return out;
}

} // namespace

QString ConvertUnitC2F(const QString& celval)
{
    return convert(celval, [](double x) { return x * 1.8 + 32; });
}

QString ConvertUnitF2C(const QString& celval)
{
    return convert(celval, [](double x) { return (x - 32) / 1.8; });
}
