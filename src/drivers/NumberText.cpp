#include "drivers/NumberText.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <cmath>

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The run of digits from p on: p moves past it. Returns how many there were.
int digitRun(const char16_t*& p, const char16_t* end)
{
    const char16_t* const from = p;
    while (p != end && char16_t(*p - u'0') < 10)
        ++p;
    return int(p - from);
}

// Length of the number at the start of s from position i (ScanDecimal); 0
// when none. With value, also its value: an infinity when it lies past the
// range of a double.
int scanNumber(QStringView s, int i, QStringView mark, double* value)
{
    const DecimalDigits n = ScanDecimal(s.mid(i), mark);
    if (n.length == 0 || !value)
        return n.length;
    const qsizetype digits = n.whole.size() + n.fraction.size();
    if (digits < 16) {
        // Up to 15 digits the whole number is exact in a double, and so is
        // a power of ten up to 10^15: their quotient is the correctly
        // rounded value, the same double the full conversion gives.
        static const double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        quint64 whole = 0;
        for (const QChar c : n.whole)
            whole = whole * 10 + (c.unicode() - u'0');
        for (const QChar c : n.fraction)
            whole = whole * 10 + (c.unicode() - u'0');
        const double v = n.fraction.isEmpty() ? double(whole) : double(whole) / tens[n.fraction.size()];
        *value = n.negative ? -v : v;
    } else {
        // The same digits with "." as the mark, for the conversion; past the
        // range of a double it gives an infinity of the number's sign.
        QString plain;
        plain.reserve(digits + 3);
        if (n.negative)
            plain += QLatin1Char('-');
        plain += n.whole.isEmpty() ? QStringLiteral("0") : n.whole.toString();
        if (!n.fraction.isEmpty())
            plain += QLatin1Char('.') + n.fraction.toString();
        const double v = plain.toDouble();
        *value = std::isnan(v) ? 0 : v;
    }
    return n.length;
}

} // namespace

DecimalDigits ScanDecimal(QStringView text, QStringView mark)
{
    DecimalDigits n;
    const char16_t* const start = text.utf16();
    const char16_t* const end = start + text.size();
    const char16_t* p = start;
    if (p != end && (*p == u'+' || *p == u'-'))
        n.negative = *p++ == u'-';
    const char16_t* const wholeFrom = p;
    const int whole = digitRun(p, end);
    n.whole = QStringView(wholeFrom, p);
    const bool marked = mark.size() == 1 ? p != end && *p == mark.front().unicode()
                                         : !mark.isEmpty() && QStringView(p, end).startsWith(mark);
    if (marked) {
        const char16_t* q = p + mark.size();
        const char16_t* const fractionFrom = q;
        const int fraction = digitRun(q, end);
        if (fraction > 0 || whole > 0) {
            n.fraction = QStringView(fractionFrom, q);
            p = q;
        }
    }
    if (n.whole.isEmpty() && n.fraction.isEmpty())
        return DecimalDigits {};
    n.length = int(p - start);
    return n;
}

namespace {
const QString point = QStringLiteral(".");
} // namespace

const QString& LocaleSeparator()
{
    const QString& s = State().locale.DecimalSeparator;
    return s.isEmpty() ? point : s;
}

namespace {

// The whole text is one number with blanks around it; its value into
// `value` when asked for.
bool wholeNumber(QStringView text, QStringView separator, double* value)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    // Most texts read are plain digits ("0", "32767", "-200"): up to 15 of
    // them are the whole number exactly, whatever the separator.
    if (const std::optional<PlainWhole> w = ReadPlainWhole(text, 15)) {
        if (value)
            *value = w->negative ? -double(w->magnitude) : double(w->magnitude);
        return true;
    }
    while (p != end && isBlank(*p))
        ++p;
    const int len = scanNumber(text, int(p - text.utf16()), separator, value);
    if (len == 0)
        return false;
    p += len;
    while (p != end && isBlank(*p))
        ++p;
    return p == end;
}

} // namespace

bool IsNumber(QStringView text, QStringView separator) { return wholeNumber(text, separator, nullptr); }

bool ReadNumber(QStringView text, QStringView separator, double& value)
{
    double v = 0;
    if (!wholeNumber(text, separator, &v))
        return false;
    value = std::isfinite(v) ? v : 0;
    return true;
}

double ReadAsNumber(QStringView text, QStringView decimalMark)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && isBlank(text.utf16()[i]))
        ++i;
    double v = 0;
    if (scanNumber(text, i, decimalMark, &v) == 0 || !std::isfinite(v))
        return 0;
    return v;
}

QString WriteNumber(double value, const QString& separator)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 -> 1E+20, 1e-07 -> 1E-07 (the exponent keeps two digits).
        s[e] = QLatin1Char('E');
    }
    if (separator != QLatin1String("."))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

double ToDouble(const QString& text)
{
    const QString& sep = LocaleSeparator();
    if (!IsNumber(text, sep))
        throw Failure::typeMismatch();
    return ReadAsNumber(text, sep);
}

qint16 ToInt16(const QString& text)
{
    // The common case: a short run of digits, perhaps with a minus.
    if (!text.isEmpty() && text.size() <= 6) {
        int i = text[0] == QLatin1Char('-') ? 1 : 0;
        qint32 v = 0;
        bool digits = i < text.size();
        for (int j = i; j < text.size() && digits; ++j) {
            const QChar c = text[j];
            digits = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits) {
            v = i ? -v : v;
            if (v < -32768 || v > 32767)
                throw Failure::overflow();
            return static_cast<qint16>(v);
        }
    }
    const QString& sep = LocaleSeparator();
    if (!IsNumber(text, sep))
        throw Failure::typeMismatch();
    const QString t = text.trimmed();
    double v = 0;
    scanNumber(t, 0, sep, &v);
    // The range is checked before the rounding: a number past the range of
    // a double ("1e400") is an overflow, not the 0 that ReadAsNumber gives.
    if (!std::isfinite(v) || v < -32768.5 || v > 32767.5)
        throw Failure::overflow();
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    if (r < -32768.0 || r > 32767.0)
        throw Failure::overflow();
    return static_cast<qint16>(r);
}

namespace {

QString applyOperand(const QString& Expr, QString& opernd, bool products)
{
    const Operand operand = ReadOperand(opernd);
    // An operand that applies is rewritten to its bare number.
    const bool product = operand.op == QLatin1Char('/') || operand.op == QLatin1Char('*');
    if (operand.number && (products || !product))
        opernd = WriteNumber(operand.amount, LocaleSeparator());
    return ApplyOperand(Expr, operand, products);
}

} // namespace

Operand ReadOperand(const QString& opernd)
{
    Operand o;
    if (opernd.isEmpty())
        return o;
    const QString& sep = LocaleSeparator();
    o.op = opernd[0];
    const bool product = o.op == QLatin1Char('/') || o.op == QLatin1Char('*');
    o.number = product ? IsNumber(QStringView(opernd).mid(1), sep) : IsNumber(opernd, sep);
    if (o.number)
        o.amount = ReadAsNumber(QStringView(opernd).mid(1), sep);
    return o;
}

QString ApplyOperand(const QString& Expr, const Operand& operand, bool products)
{
    if (operand.op.isNull() || !operand.number)
        return Expr;
    const QChar op = operand.op;
    if ((op == QLatin1Char('/') || op == QLatin1Char('*')) && !products)
        return Expr;
    const QString& sep = LocaleSeparator();
    const double amount = operand.amount;
    const double base = ReadAsNumber(Expr, sep);
    if (op == QLatin1Char('+'))
        return WriteNumber(base + amount, sep);
    if (op == QLatin1Char('-'))
        return WriteNumber(base - amount, sep);
    if (op == QLatin1Char('*'))
        return WriteNumber(base * amount, sep);
    if (op == QLatin1Char('/')) {
        if (amount == 0)
            throw Failure(11, QStringLiteral("Division by zero"));
        return WriteNumber(base / amount, sep);
    }
    return QString();
}

QString calc_defValue(const QString& Expr, QString& opernd) { return applyOperand(Expr, opernd, false); }

QString calc_defValueWithProducts(const QString& Expr, QString& opernd) { return applyOperand(Expr, opernd, true); }
