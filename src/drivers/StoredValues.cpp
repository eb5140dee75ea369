#include "drivers/StoredValues.h"

#include "drivers/ControlType.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ScaledNumber.h"
#include "model/ProgramState.h"

#include <QStringBuilder>

namespace {

// A record without decimal places whose text has some: the send scales the
// text by its own places.
bool placesTheRecordLacks(int decimalPoints, int scale) { return decimalPoints <= 0 && scale > 0; }

// A list record that goes to the device as a word: its code is held to the
// record's limits as a number is.
bool isRegisterList(const clsDescriptor& d) { return IsListControl(d.control_type) && !IsBitDataType(d.data_type); }

} // namespace

bool HoldsNumber(const clsDescriptor& d)
{
    const QString& type = d.control_type;
    return IsNumberControl(type) || IsListControl(type) || IsBitDataType(d.data_type)
           || IsControlType(type, QLatin1String("CHECK"));
}

const QString& StoredNumberText(const clsDescriptor& d)
{
    return IsListControl(d.control_type) ? d.raw_Value : d.default_value;
}

StoredValueReading ReadStoredValue(const clsDescriptor& d)
{
    // The value as stored: the text the file holds and the user sees (a
    // value read back keeps its device form, "900" for "900.0", as its raw
    // value, which goes out as the same number).
    return ReadValueAgainstLimits(d, StoredNumberText(d));
}

StoredValueReading ReadValueAgainstLimits(const clsDescriptor& d, QStringView text)
{
    StoredValueReading r;
    if (!IsRegisterNumber(d) && !isRegisterList(d))
        return r;
    r.text = TrimmedBlanks(text);
    if (r.text.isEmpty())
        return r;
    if (!ReadNumber(r.text, LocaleSeparator(), r.value)) {
        r.outcome = StoredValueReading::NotANumber;
        return r;
    }
    // The register's span is read once: the limits and a report's test of
    // the register both go by it.
    r.registerSpan = RegisterSpanOf(d);
    r.span = ValueSpanNumbersOf(d, r.registerSpan);
    r.outcome = r.span && !r.span->holds(r.value) ? StoredValueReading::Outside : StoredValueReading::Inside;
    return r;
}

QString LimitsText(const ValueSpan& span)
{
    const QString& separator = LocaleSeparator();
    return WriteNumber(span.lowest, separator) % QLatin1String(" to ") % WriteNumber(span.highest, separator);
}

QString LimitsText(const clsDescriptor& d)
{
    if (const std::optional<ValueSpan> span = ValueSpanNumbersOf(d))
        return LimitsText(*span);
    return d.minimum_value.trimmed() % QLatin1String(" to ") % d.maximum_value.trimmed();
}

QString StoredValueProblem(const clsDescriptor& d, bool* sentRounded)
{
    if (sentRounded)
        *sentRounded = false;
    const StoredValueReading r = ReadStoredValue(d);
    if (r.outcome == StoredValueReading::NoValue)
        return {};
    const QStringView t = r.text;
    if (isRegisterList(d)) {
        // A code that is no whole number or that the register does not
        // carry is named by the send's reading of the code.
        if (r.outcome != StoredValueReading::Outside)
            return {};
        return QLatin1String("the entry \"") % d.default_value.trimmed() % QLatin1String("\" (code ") % t
               % QLatin1String(") lies outside the limits ") % LimitsText(*r.span);
    }
    const QString& separator = LocaleSeparator();
    // Every record of an open passes here: the texts of a report are made
    // only for a value it names.
    const auto quoted = [&t] { return QString(QLatin1Char('"') % t % QLatin1Char('"')); };
    // The two commonest texts are made in one piece each.
    if (r.outcome == StoredValueReading::NotANumber)
        return QLatin1String("the value \"") % t % QLatin1String("\" is not a number written with \"") % separator
               % QLatin1String("\" as the decimal separator");
    if (r.outcome == StoredValueReading::Outside)
        return QLatin1String("the value \"") % t % QLatin1String("\" lies outside the limits ") % LimitsText(*r.span);
    const int scale = SentScale(t, d.decimal_points, separator);
    // The value scaled once, for the register's test and the rounding.
    qint64 sent = 0;
    bool rounded = false;
    const bool whole = ScaledWholeNumber(t, separator, scale, &sent, &rounded);
    if (QString fit =
            RegisterFitProblem(t, r.registerSpan, scale, separator, whole ? std::optional<qint64>(sent) : std::nullopt);
        !fit.isEmpty())
        return fit;
    if (whole && placesTheRecordLacks(d.decimal_points, scale))
        return QStringLiteral("the value %1 has decimal places, which the record does not take (sent as it stands, "
                              "the device would read %2)")
            .arg(quoted())
            .arg(sent);
    // More decimal places than the record's: the send rounds the value.
    if (d.decimal_points > 0 && rounded) {
        if (sentRounded)
            *sentRounded = true;
        return QStringLiteral("the value %1 has more decimal places than the record's %2; it goes to the device as %3")
            .arg(quoted())
            .arg(d.decimal_points)
            .arg(ScaledNumberText(sent, scale, separator));
    }
    return {};
}

std::optional<qint64> WordOfPlacesTheRecordLacks(const clsDescriptor& d)
{
    if (d.decimal_points > 0 || !IsRegisterNumber(d))
        return std::nullopt;
    const QString& separator = LocaleSeparator();
    const QStringView t = TrimmedBlanks(StoredNumberText(d));
    const int scale = SentScale(t, d.decimal_points, separator);
    qint64 word = 0;
    if (!placesTheRecordLacks(d.decimal_points, scale) || !ScaledWholeNumber(t, separator, scale, &word))
        return std::nullopt;
    return word;
}

QString OutsideLimitsNote(const clsDescriptor& d)
{
    if (isRegisterList(d))
        return QLatin1String("code ") % TrimmedBlanks(StoredNumberText(d)) % QLatin1String(", limits ") % LimitsText(d);
    return QLatin1String("limits ") % LimitsText(d);
}

QStringList NamedStoredValues(qint16 slot, QStringList* sentRounded, const QSet<const clsDescriptor*>* namedAlready)
{
    QStringList named;
    ParameterNames names;
    const qint32 first = Slots().SlotFirstDescriptor[slot], last = Slots().SlotLastDescriptor[slot];
    for (qint32 p = first; p >= 1 && p <= last; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        if (namedAlready && namedAlready->contains(&d))
            continue;
        bool rounded = false;
        if (const QString why = StoredValueProblem(d, &rounded); !why.isEmpty())
            (rounded && sentRounded ? *sentRounded : named)
                << names.of(slot, d) % QLatin1String(": ") % why % QLatin1String("; kept as it is");
    }
    return named;
}
