#include "transfer/ParameterValue.h"

#include <QRegularExpression>
#include <limits>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QStringView trimmedBlanks(QStringView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

constexpr int MaxDigits = 18;

SendValue fails(const QString& problem)
{
    SendValue v;
    v.problem = problem;
    return v;
}

SendValue gives(qint64 value)
{
    SendValue v;
    v.ok = true;
    v.value = value;
    return v;
}

QString quoted(QStringView t) { return QLatin1Char('"') + t.toString() + QLatin1Char('"'); }

} // namespace

bool ScaledWholeNumber(QStringView text, QStringView mark, int scale, qint64* out)
{
    const QStringView s = trimmedBlanks(text);
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negative = s[i++] == QLatin1Char('-');
    QString digits;
    while (i < n && isDigit(s[i]))
        digits += s[i++];
    int fraction = 0;
    if (!mark.isEmpty() && s.mid(i, mark.size()) == mark) {
        qsizetype j = i + mark.size();
        QString more;
        while (j < n && isDigit(s[j]))
            more += s[j++];
        if (!more.isEmpty() || !digits.isEmpty()) {
            digits += more;
            fraction = static_cast<int>(more.size());
            i = j;
        }
    }
    if (digits.isEmpty())
        return false;
    long long exponent = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool minus = false;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            minus = s[j++] == QLatin1Char('-');
        const qsizetype first = j;
        while (j < n && isDigit(s[j])) {
            if (exponent < 100000)
                exponent = exponent * 10 + (s[j].unicode() - '0');
            ++j;
        }
        if (j == first)
            return false;
        if (minus)
            exponent = -exponent;
        i = j;
    }
    if (i != n)
        return false;

    // digits × 10^power
    long long power = exponent - fraction + scale;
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
        const long long cut = static_cast<long long>(digits.size()) + power; // digits before the point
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
    if (!rest.isEmpty()) {
        const int first = rest.front().unicode() - '0';
        bool up = first > 5;
        if (first == 5) {
            bool beyondHalf = false;
            for (qsizetype k = 1; k < rest.size(); ++k)
                beyondHalf = beyondHalf || rest[k] != QLatin1Char('0');
            up = beyondHalf || (value % 2 == 1);
        }
        if (up)
            ++value;
    }
    *out = negative ? -value : value;
    return true;
}

bool IsSentParameter(const clsDescriptor& d)
{
    return d.configuration_wizard_access != QLatin1String("RO") && d.configuration_wizard_access != QLatin1String("NA")
           && !d.storage_location.contains(QLatin1String("VOLATILE"));
}

bool IsBitParameter(const clsDescriptor& d) { return d.data_type == QLatin1String("BIT"); }

SendValue WordValue(const clsDescriptor& d, const QString& separator)
{
    const QStringView t = trimmedBlanks(d.raw_Value);
    if (d.control_type == QLatin1String("IP")) {
        static const QRegularExpression half(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const QRegularExpressionMatch m = half.match(t);
        if (!m.hasMatch())
            return fails(QStringLiteral("the address part %1 is not two whole numbers joined by \".\"").arg(quoted(t)));
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        if (a > 255 || b > 255)
            return fails(QStringLiteral("a field of the address part %1 is above 255").arg(quoted(t)));
        return gives(a * 256 + b);
    }
    if (d.control_type == QLatin1String("HEX")) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
        if (!hex.match(t).hasMatch())
            return fails(
                QStringLiteral("the value %1 is not a hexadecimal number of one to four digits").arg(quoted(t)));
        return gives(t.toString().toLongLong(nullptr, 16));
    }
    int scale = 0;
    if (d.decimal_points > 0) {
        scale = d.decimal_points;
    } else {
        const qsizetype at = separator.isEmpty() ? -1 : t.indexOf(separator);
        if (at >= 0)
            scale = static_cast<int>(t.size() - at - separator.size());
    }
    qint64 value = 0;
    if (!ScaledWholeNumber(t, separator, scale, &value))
        return fails(QStringLiteral("the value %1 is not a number").arg(quoted(t)));
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return fails(
            QStringLiteral("the value %1 scaled by 10 to the power %2 is out of range").arg(quoted(t)).arg(scale));
    return gives(value);
}

SendValue CoilValue(const clsDescriptor& d, const QString& separator)
{
    // Read to fifteen decimal places: only a text that is exactly 0 or 1
    // ("1", "1.0", "+0") is a bit.
    constexpr qint64 One = 1000000000000000;
    const QStringView t = trimmedBlanks(d.raw_Value);
    qint64 exact = -1;
    if (!ScaledWholeNumber(t, separator, 15, &exact) || (exact != 0 && exact != One))
        return fails(QStringLiteral("the bit value %1 is neither 0 nor 1").arg(quoted(t)));
    return gives(exact == 0 ? 0x0000 : 0xFF00);
}
