/*
 * Turns decimal texts into whole numbers scaled by a power of ten and back, and uses them to hold
 * a descriptor's limits and value within a 16-bit register. The limits themselves decide whether
 * the register is signed or unsigned: IsUnsignedWord reads them, RegisterSpanOf turns the answer
 * into a span, and the cuts, the value spans and the fit reports work from that span. It therefore
 * has to be worked out before a limit is changed. Nothing is stored here; the functions that
 * change something write to the descriptor passed in.
 */
#include "drivers/ScaledNumber.h"

#include "drivers/ControlType.h"
#include "drivers/NumberText.h"
#include "model/Lookups.h" // QuotedForReport

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Every number of 18 digits fits a qint64, whose highest value has 19, so the multiplications by
// ten and the final rounding up below cannot overflow.
constexpr int MaxDigits = 18;

} // namespace

// The readers below walk a text with a pointer to its end: a text is read at
// every record of an open.
QStringView TrimmedBlanks(QStringView s)
{
    // The result points into the caller's text and must not outlive it. A text of blanks only
    // gives an empty view, since both loops stop where the two pointers meet.
    const char16_t* from = s.utf16();
    const char16_t* to = from + s.size();
    while (from != to && (*from == u' ' || *from == u'\t'))
        ++from;
    while (to != from && (to[-1] == u' ' || to[-1] == u'\t'))
        --to;
    return QStringView(from, to);
}

// Reads text as value × 10^scale, so "12.5" at scale 2 gives 1250. False means either no plain
// decimal number or more than 18 digits once scaled; a caller that must tell the two apart asks
// IsNumber as well. On false, out is left as it was.
bool ScaledWholeNumber(QStringView text, QStringView mark, int scale, qint64* out, bool* rounded)
{
    if (rounded)
        *rounded = false;
    // Plain digits with or without a sign, the common case, scaled where
    // they stand.
    if (scale >= 0 && scale <= MaxDigits) {
        // The digits allowed shrink by the scale, so that the zeros added below still end within
        // 18.
        if (const std::optional<PlainWhole> w = ReadPlainWhole(text, MaxDigits - scale)) {
            qint64 value = w->magnitude;
            for (int k = 0; k < scale; ++k)
                value *= 10;
            *out = w->negative ? -value : value;
            return true;
        }
    }
    const QStringView s = TrimmedBlanks(text);
    // The scan has to reach the end of the trimmed text; a number followed by anything else is
    // refused.
    const DecimalDigits n = ScanDecimal(s, mark);
    if (n.length == 0 || n.length != s.size())
        return false;
    const qsizetype fraction = n.fraction.size();
    // The common case, without making a text: at most `scale` decimals and
    // few enough digits to need no rounding and no check of the range.
    if (fraction <= scale && n.whole.size() + qsizetype(scale) <= MaxDigits) {
        qint64 value = 0;
        for (const QChar c : n.whole)
            value = value * 10 + (c.unicode() - u'0');
        for (const QChar c : n.fraction)
            value = value * 10 + (c.unicode() - u'0');
        for (qsizetype k = fraction; k < scale; ++k)
            value *= 10;
        *out = n.negative ? -value : value;
        return true;
    }

    // digits × 10^power
    QString digits = n.whole.toString() + n.fraction.toString();
    const long long power = static_cast<long long>(scale) - fraction;
    // Leading zeros would count against the 18 digits and shift the cut below, which counts from
    // the first digit that matters.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits == QLatin1String("0")) {
        *out = 0;
        return true;
    }
    QString whole, rest;
    if (power >= 0) {
        if (digits.size() + power > MaxDigits)
            return false;
        whole = digits + QString(static_cast<qsizetype>(power), QLatin1Char('0'));
    } else {
        // "1.2345" at scale 2 has the digits 12345 and power -2, so the cut is 3: whole is "123"
        // and rest is "45".
        const long long cut = static_cast<long long>(digits.size()) + power; // digits before the point
        // The number is below one once scaled. The zeros between the point and its first digit go
        // in front of rest: "0.0004" at scale 2 gives "04", which must not round as a 4 in first
        // place. A long run of zeros is cut to two, since rounding asks only for the first digit
        // and whether anything but zeros follows.
        if (cut <= 0) {
            whole = QStringLiteral("0");
            rest =
                (-cut > MaxDigits + 2 ? QStringLiteral("00") : QString(static_cast<qsizetype>(-cut), QLatin1Char('0')))
                + digits;
        } else {
            whole = digits.left(static_cast<qsizetype>(cut));
            rest = digits.mid(static_cast<qsizetype>(cut));
        }
        if (whole.size() > MaxDigits)
            return false;
    }
    qint64 value = whole.toLongLong();
    if (rounded)
        *rounded = std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    if (!rest.isEmpty()) {
        const int first = rest.front().unicode() - '0';
        bool up = first > 5;
        // An exact half goes to the even neighbour: at scale 0, "2.5" gives 2 and "3.5" gives 4,
        // while "2.51" is beyond the half and gives 3.
        if (first == 5) {
            bool beyondHalf = false;
            for (qsizetype k = 1; k < rest.size(); ++k)
                beyondHalf = beyondHalf || rest[k] != QLatin1Char('0');
            up = beyondHalf || (value % 2 == 1);
        }
        if (up)
            ++value;
    }
    *out = n.negative ? -value : value;
    return true;
}

QString ScaledNumberText(qint64 scaled, int decimals, const QString& separator)
{
    // Negating as unsigned gives the lowest qint64 its magnitude too, which has no positive
    // counterpart in the signed type.
    const quint64 magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    QString digits = QString::number(magnitude);
    if (decimals > 0) {
        // Pads until one digit is left before the separator: 5 at 2 decimals becomes "005" and
        // then "0.05".
        if (digits.size() <= decimals)
            digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
        digits.insert(digits.size() - decimals, separator);
    }
    return scaled < 0 ? QLatin1Char('-') + digits : digits;
}

bool IsListControl(QStringView controlType) { return IsControlType(controlType, QLatin1String("COMBO")); }

bool IsNumberControl(QStringView controlType) { return IsControlType(controlType, QLatin1String("TEXT")); }

int ValueDecimalPlaces(QStringView controlType, int decimalPoints)
{
    return IsListControl(controlType) || decimalPoints < 0 ? 0 : decimalPoints;
}

bool IsRegisterNumber(const clsDescriptor& d) { return IsNumberControl(d.control_type) && !IsBitDataType(d.data_type); }

namespace {

constexpr qint64 SignedHighest = 32767;

// A limit at `decimals` places: none when it is empty or no number; a
// number beyond 18 digits once scaled stands as the farthest whole number
// of its sign.
std::optional<qint64> scaledLimit(const QString& limit, int decimals, const QString& separator, bool& negative)
{
    double value = 0;
    if (limit.isEmpty() || !ReadNumber(limit, separator, value))
        return std::nullopt;
    // The sign is taken before scaling, because "-0.4" at 0 places scales to 0 and would otherwise
    // pass for a limit that is not negative.
    negative = value < 0;
    qint64 scaled = 0;
    if (!ScaledWholeNumber(limit, separator, decimals, &scaled))
        scaled = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return scaled;
}

} // namespace

// Unsigned needs two readable limits, neither negative, with the larger above 32767 once scaled. A
// maximum of 400 at 2 decimals counts as 40000 and makes the word unsigned; at 0 decimals it stays
// signed. A missing limit also leaves it signed.
bool IsUnsignedWord(const clsDescriptor& d)
{
    if (!IsRegisterNumber(d))
        return false;
    const int decimals = ValueDecimalPlaces(d.control_type, d.decimal_points);
    const QString& separator = LocaleSeparator();
    bool lowNegative = false, highNegative = false;
    const std::optional<qint64> low = scaledLimit(d.minimum_value, decimals, separator, lowNegative);
    if (!low || lowNegative)
        return false;
    const std::optional<qint64> high = scaledLimit(d.maximum_value, decimals, separator, highNegative);
    // Limits the wrong way round count as put right.
    return high && !highNegative && std::max(*low, *high) > SignedHighest;
}

RegisterSpan RegisterSpanOf(const clsDescriptor& d)
{
    // Controls other than number controls, lists among them, get the unsigned span whatever their
    // limits say.
    if (IsNumberControl(d.control_type) && !IsUnsignedWord(d))
        return {-32768, SignedHighest};
    return {0, 65535};
}

namespace {

// One limit, brought within the span at `decimals` places.
void keepWithin(QString& limit, const RegisterSpan& span, int decimals, const QString& separator)
{
    qint64 scaled = 0;
    if (!ScaledWholeNumber(limit, separator, decimals, &scaled)) {
        // Beyond 18 digits once scaled, or no number at all.
        if (!IsNumber(limit, separator))
            return;
        // One step outside the span is enough to stand for a number too long to scale: the cut
        // below then picks the end on the side of its sign.
        scaled = TrimmedBlanks(limit).startsWith(QLatin1Char('-')) ? span.lowest - 1 : span.highest + 1;
    }
    if (span.holds(scaled))
        return;
    // The end is written at the record's own places: 5000 at 1 decimal scales to 50000 and becomes
    // 3276.7 in a signed word. A limit within the span keeps its text untouched.
    limit = ScaledNumberText(scaled < span.lowest ? span.lowest : span.highest, decimals, separator);
}

} // namespace

namespace {

// The span only fills in for an empty limit; a limit outside it is not cut here. A limit that is
// filled but no number gives no span at all.
std::optional<ValueSpan> valueSpan(const clsDescriptor& d, const RegisterSpan& span, bool withTexts)
{
    const QString& separator = LocaleSeparator();
    const int decimals = ValueDecimalPlaces(d.control_type, d.decimal_points);
    const auto end = [&](const QString& limit, qint64 registerEnd, double& value, QString& text) {
        // Every record of an open passes here: the reading skips the blanks
        // around a limit itself, and a limit without them is shared, not
        // copied.
        const bool number = !limit.isEmpty() && ReadNumber(limit, separator, value);
        const QStringView t = number && !withTexts ? QStringView(limit) : TrimmedBlanks(limit);
        if (t.isEmpty()) {
            text = ScaledNumberText(registerEnd, decimals, separator);
            return ReadNumber(text, separator, value);
        }
        if (withTexts)
            text = t.size() == limit.size() ? limit : t.toString();
        return number;
    };
    ValueSpan s;
    if (!end(d.minimum_value, span.lowest, s.lowest, s.lowestText)
        || !end(d.maximum_value, span.highest, s.highest, s.highestText))
        return std::nullopt;
    if (s.highest < s.lowest) {
        // Numbers and texts change places together, so each text still belongs to its number.
        std::swap(s.lowest, s.highest);
        std::swap(s.lowestText, s.highestText);
    }
    // An empty limit had its text made from the register end even here, so both are cleared and
    // the caller gets numbers alone.
    if (!withTexts)
        s.lowestText = s.highestText = QString();
    return s;
}

} // namespace

std::optional<ValueSpan> ValueSpanOf(const clsDescriptor& d) { return valueSpan(d, RegisterSpanOf(d), true); }

std::optional<ValueSpan> ValueSpanNumbersOf(const clsDescriptor& d) { return valueSpan(d, RegisterSpanOf(d), false); }

std::optional<ValueSpan> ValueSpanNumbersOf(const clsDescriptor& d, const RegisterSpan& registerSpan)
{
    return valueSpan(d, registerSpan, false);
}

void KeepLimitsInRegister(clsDescriptor& d)
{
    if (!IsRegisterNumber(d))
        return;
    // Asked of the limits as the driver gives them: the span they decide
    // holds them on the side that decides, so the cut never turns an
    // unsigned word into a signed one.
    const RegisterSpan span = RegisterSpanOf(d);
    const int decimals = ValueDecimalPlaces(d.control_type, d.decimal_points);
    const QString& separator = LocaleSeparator();
    keepWithin(d.maximum_value, span, decimals, separator);
    keepWithin(d.minimum_value, span, decimals, separator);
}

void KeepWorkedOutValueInRegister(clsDescriptor& d)
{
    if (!IsRegisterNumber(d))
        return;
    const QString before = d.default_value;
    keepWithin(d.default_value, RegisterSpanOf(d), ValueDecimalPlaces(d.control_type, d.decimal_points),
               LocaleSeparator());
    // raw_Value follows only when the cut changed the value; otherwise it keeps what it held.
    if (d.default_value != before)
        d.raw_Value = d.default_value;
}

// Drops surplus zero decimals from a value that still equals its raw_Value: "12.500" at 2 places
// becomes "12.50", and "350.0" at 0 places becomes "350", without the separator. "12.345" at 2
// places stays, as the cut would change the number.
void KeptValueAtRecordPlaces(clsDescriptor& d)
{
    if (!IsRegisterNumber(d) || d.raw_Value != d.default_value)
        return;
    const QString& separator = LocaleSeparator();
    const qsizetype at = separator.isEmpty() ? -1 : d.default_value.indexOf(separator);
    if (at < 0)
        return;
    const qsizetype places = d.default_value.size() - at - separator.size();
    const qsizetype keep = std::max<qsizetype>(d.decimal_points, 0);
    if (places <= keep)
        return;
    for (qsizetype k = at + separator.size() + keep; k < d.default_value.size(); ++k)
        if (d.default_value[k] != u'0')
            return; // a digit that counts, or no plain number
    QString text = d.default_value.left(keep > 0 ? at + separator.size() + keep : at);
    double v = 0;
    if (!ReadNumber(text, separator, v))
        return;
    // Cutting "-0.0" to 0 places leaves "-0", which loses its sign here.
    if (v == 0 && text.startsWith(u'-'))
        text.remove(0, 1);
    d.default_value = text;
    d.raw_Value = text;
}

// A record without decimal places takes the scale from the text: "35.5" gives 1, to be sent as
// 355.
int SentScale(QStringView text, int decimalPoints, const QString& separator)
{
    if (decimalPoints > 0)
        return decimalPoints;
    // Places that are all zeros ("350.0") leave the number as it is: it
    // goes out as 350, as a walk to whole degrees writes it.
    const DecimalDigits n = ScanDecimal(TrimmedBlanks(text), separator);
    const bool zeros = std::all_of(n.fraction.begin(), n.fraction.end(), [](QChar c) { return c == u'0'; });
    return zeros ? 0 : static_cast<int>(n.fraction.size());
}

QString RegisterFitProblem(QStringView text, const clsDescriptor& d, int scale, const QString& separator)
{
    qint64 scaled = 0;
    const bool number = ScaledWholeNumber(text, separator, scale, &scaled);
    return RegisterFitProblem(text, d, scale, separator, number ? std::optional<qint64>(scaled) : std::nullopt);
}

QString RegisterFitProblem(QStringView text, const clsDescriptor& d, int scale, const QString& separator,
                           std::optional<qint64> scaled)
{
    return RegisterFitProblem(text, RegisterSpanOf(d), scale, separator, scaled);
}

// An empty answer means the value fits. A value without a scaled number is reported in the same
// words as one out of range. The scale must be the one scaled was worked out with, since the ends
// are written at it: "400" at scale 2 is 40000, reported against -327.68 to 327.67 for a signed
// word.
QString RegisterFitProblem(QStringView text, const RegisterSpan& span, int scale, const QString& separator,
                           std::optional<qint64> scaled)
{
    if (scaled && span.holds(*scaled))
        return {};
    return QStringLiteral("the value \"%1\" does not fit its register (%2 to %3)")
        .arg(QuotedForReport(TrimmedBlanks(text).toString()), ScaledNumberText(span.lowest, scale, separator),
             ScaledNumberText(span.highest, scale, separator));
}
