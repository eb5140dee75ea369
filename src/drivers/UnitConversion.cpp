#include "drivers/UnitConversion.h"

#include "drivers/ExpressionEngine.h"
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

unsigned PartGivenInCelsius(RangeParts part, bool written, const EvaluationOutcome& outcome)
{
    return written && !outcome.referenced ? unsigned(part) : 0u;
}

bool ReadInDegrees(const clsDescriptor& inputType) { return ReadAsNumber(inputType.raw_Value) < 32; }

LoopUnits LoopUnitsOf(QStringView unitsText)
{
    if (unitsText == QLatin1String(DegreesFahrenheit))
        return LoopUnits::Fahrenheit;
    if (unitsText == QLatin1String(DegreesCelsius))
        return LoopUnits::Celsius;
    return LoopUnits::Other;
}

bool IsFahrenheitUnits(const clsDescriptor& d) { return LoopUnitsOf(d.default_value) == LoopUnits::Fahrenheit; }

bool IsCelsiusUnits(const clsDescriptor& d) { return LoopUnitsOf(d.default_value) == LoopUnits::Celsius; }

bool AnyFahrenheitUnits(const coll_Descriptor& set, qint32 first, qint32 last)
{
    first = std::max<qint32>(first, 1);
    last = std::min<qint32>(last, set.Count());
    for (qint32 q = first; q <= last; ++q)
        if (IsFahrenheitUnits(**(set.begin() + (q - 1))))
            return true;
    return false;
}

namespace {

// The input type before the units record at u where u governs a loop's
// range (LoopRangeAt); null otherwise. fahrenheitOnly: units in Fahrenheit
// only, asked first (most records have none before them).
const clsDescriptor* loopRangeInput(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u,
                                    bool fahrenheitOnly)
{
    first = std::max<qint32>(first, 1);
    last = std::min<qint32>(last, set.Count());
    // Asked for every record of every load: no copies of the pointers.
    const auto item = [&](qint32 q) -> const clsDescriptor* {
        return q >= first && q <= last ? (set.begin() + (q - 1))->get() : nullptr;
    };
    const clsDescriptor* units = item(u);
    if (!units || (fahrenheitOnly && !IsFahrenheitUnits(*units)))
        return nullptr;
    const clsDescriptor *input = item(u - 1), *high = item(u + 1), *low = item(u + 2);
    if (!input || !high || (!low && u + 2 <= last))
        return nullptr;
    if (!IsRegisterNumber(*high) || (low && !IsRegisterNumber(*low)))
        return nullptr;
    if (!sameLoop(*input, *units) || !sameLoop(*high, *units) || (low && !sameLoop(*low, *units)))
        return nullptr;
    return input;
}

} // namespace

bool LoopRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u)
{
    return loopRangeInput(set, first, last, u, false) != nullptr;
}

bool FahrenheitRangeAt(const coll_Descriptor& set, qint32 first, qint32 last, qint32 u)
{
    const clsDescriptor* input = loopRangeInput(set, first, last, u, true);
    return input && ReadInDegrees(*input);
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

QString FahrenheitUnitsText(const QString& listed)
{
    static const QString celsius = QStringLiteral("degC");
    return listed.startsWith(celsius) ? QStringLiteral("degF") + listed.mid(celsius.size()) : listed;
}

QString LoopUnitsText(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p, const QString& listed)
{
    first = std::max<qint32>(first, 1);
    last = std::min<qint32>(last, set.Count());
    if (!listed.startsWith(QLatin1String("degC")) || p < first || p > last)
        return listed;
    const clsDescriptor& d = **(set.begin() + (p - 1));
    for (qint32 u = first; u <= last; ++u)
        if (sameLoop(**(set.begin() + (u - 1)), d) && FahrenheitRangeAt(set, first, last, u))
            return FahrenheitUnitsText(listed);
    return listed;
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

namespace {

// In a Fahrenheit range, the parts of the record at position p the driver
// gave in Celsius are converted; returns whether the range is in
// Fahrenheit.
bool rangeInLoopUnits(const coll_Descriptor& set, qint32 first, qint32 last, qint32 p, unsigned parts)
{
    if (!InFahrenheitRange(set, first, last, p))
        return false;
    clsDescriptor& d = *set.Item(p);
    if (parts & RangeMaximum)
        d.maximum_value = fahrenheitText(d.maximum_value);
    if (parts & RangeMinimum)
        d.minimum_value = fahrenheitText(d.minimum_value);
    if (parts & RangeValue)
        ConvertRangeValue(d, true);
    return true;
}

// Fahrenheit limits can go beyond what the register carries at the
// record's decimal places, and so can a value the driver worked out.
void keepInRegister(clsDescriptor& d, bool valueWorkedOut)
{
    KeepLimitsInRegister(d);
    if (valueWorkedOut)
        KeepWorkedOutValueInRegister(d);
}

} // namespace

namespace {

// The conversion of d's Celsius parts where d is a range record in
// Fahrenheit; returns whether it is.
bool convertInFahrenheitRange(const coll_Descriptor& set, qint32 first, qint32 last, clsDescriptor& d,
                              unsigned celsiusParts)
{
    last = std::min<qint32>(last, set.Count());
    if (first < 1 || first > last)
        return false;
    const auto at = [&set](qint32 q) { return (set.begin() + (q - 1))->get(); };
    const qint32 p = first + d.Record_number - at(first)->Record_number;
    if (p < first || p > last || at(p) != &d)
        return false;
    // Asked for every record of every load: a range record has units in
    // Fahrenheit one or two records before it, which most records lack.
    const auto fahrenheitUnits = [&](qint32 u) { return u >= first && IsFahrenheitUnits(*at(u)); };
    return (fahrenheitUnits(p - 1) || fahrenheitUnits(p - 2)) && IsRegisterNumber(d)
           && rangeInLoopUnits(set, first, last, p, celsiusParts);
}

bool loopSlot(qint16 slot) { return slot >= FirstSlot && slot < BusSlot; }

} // namespace

bool FinishWorkedOutRecord(const coll_Descriptor& set, qint32 first, qint32 last, clsDescriptor& d,
                           unsigned celsiusParts, bool valueWorkedOut)
{
    const bool fahrenheit = convertInFahrenheitRange(set, first, last, d, celsiusParts);
    keepInRegister(d, valueWorkedOut);
    return fahrenheit;
}

bool FinishWorkedOutRecord(qint16 slot, clsDescriptor& d, unsigned celsiusParts, bool valueWorkedOut)
{
    if (!loopSlot(slot)) {
        keepInRegister(d, valueWorkedOut);
        return false;
    }
    return FinishWorkedOutRecord(LiveDescriptors(), Slots().SlotFirstDescriptor[slot], Slots().SlotLastDescriptor[slot],
                                 d, celsiusParts, valueWorkedOut);
}
