#include "drivers/UnitConversion.h"

#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "model/ProgramState.h"

#include <algorithm>
#include <cmath>

namespace {

QString convert(const QString& text, double (*formula)(double))
{
    const QString& sep = LocaleSeparator();
    const double y = formula(ToDouble(text));
    const bool oneDecimal = text.contains(sep);
    // Halves away from zero; a result that rounds to zero has no sign.
    double rounded = oneDecimal ? std::round(y * 10) / 10 : std::round(y);
    if (rounded == 0)
        rounded = 0;
    QString out = QString::number(rounded, 'f', oneDecimal ? 1 : 0);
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

namespace {

bool sameLoop(const clsDescriptor& a, const clsDescriptor& b)
{
    return a.Module == b.Module && a.Class == b.Class && a.Instance == b.Instance;
}

QString fahrenheitText(const QString& celsius) { return IsNumber(celsius) ? ConvertUnitC2F(celsius) : celsius; }

} // namespace

unsigned RangeFromSensor(const QString& maximumText, const QString& minimumText)
{
    const auto names = [](const QString& text) { return text.size() > 1 && text[0] == u'#' && text[1].isDigit(); };
    return (names(maximumText) ? 0u : unsigned(RangeMaximum)) | (names(minimumText) ? 0u : unsigned(RangeMinimum));
}

bool ReadInDegrees(const clsDescriptor& inputType) { return ReadAsNumber(inputType.raw_Value) < 32; }

bool FahrenheitRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u)
{
    first = std::max<qint32>(first, 1);
    last = std::min<qint32>(last, set.Count());
    // Asked for every record of every load: no copies of the pointers.
    const auto item = [&](qint32 q) -> const clsDescriptor* {
        return q >= first && q <= last ? (set.begin() + (q - 1))->get() : nullptr;
    };
    const clsDescriptor *input = item(u - 1), *units = item(u), *high = item(u + 1), *low = item(u + 2);
    if (!input || !units || !high || (!low && u + 2 <= last))
        return false;
    if (units->default_value != QLatin1String(DegreesFahrenheit) || !IsRegisterNumber(*high)
        || (low && !IsRegisterNumber(*low)))
        return false;
    if (!sameLoop(*input, *units) || !sameLoop(*high, *units) || (low && !sameLoop(*low, *units)))
        return false;
    return ReadInDegrees(*input);
}

bool InFahrenheitRange(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p)
{
    if (p < std::max<qint32>(first, 1) || p > std::min<qint32>(last, set.Count())
        || !IsRegisterNumber(**(set.begin() + (p - 1))))
        return false;
    // The record is the range high (units just before it) or the range low
    // (units two before it).
    return FahrenheitRangeAt(set, first, last, p - 1) || FahrenheitRangeAt(set, first, last, p - 2);
}

void ConvertRangeValue(clsDescriptor& d, bool toFahrenheit)
{
    if (!IsNumber(d.default_value))
        return;
    const QString& sep = LocaleSeparator();
    QString v = toFahrenheit ? ConvertUnitC2F(d.default_value) : ConvertUnitF2C(d.default_value);
    if (d.decimal_points > 0 && !v.contains(sep))
        v += sep + QLatin1Char('0');
    d.default_value = v;
    d.raw_Value = v;
}

bool RangeInLoopUnits(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p, unsigned parts)
{
    if (!InFahrenheitRange(set, first, last, p))
        return false;
    clsDescriptor& d = *set.Item(p);
    if (parts & RangeMaximum)
        d.maximum_value = fahrenheitText(d.maximum_value);
    if (parts & RangeMinimum)
        d.minimum_value = fahrenheitText(d.minimum_value);
    // Fahrenheit limits can go beyond what the register carries at the
    // record's decimal places.
    if (parts & RangeLimits)
        KeepLimitsInRegister(d);
    if (parts & RangeValue)
        ConvertRangeValue(d, true);
    return true;
}

bool RangeInLoopUnits(qint16 slot, const clsDescriptor& d, unsigned parts)
{
    if (!IsRegisterNumber(d) || slot < FirstSlot || slot >= BusSlot)
        return false;
    const coll_Descriptor& live = LiveDescriptors();
    const qint32 first = Slots().SlotFirstDescriptor[slot];
    const qint32 last = std::min<qint32>(Slots().SlotLastDescriptor[slot], live.Count());
    if (first < 1 || first > last)
        return false;
    const qint32 p = first + d.Record_number - live.Item(first)->Record_number;
    if (p < first || p > last || live.Item(p).get() != &d)
        return false;
    return RangeInLoopUnits(live, first, last, p, parts);
}
