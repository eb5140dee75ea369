#include "drivers/NumberText.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <cmath>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Length of the number at the start of s from position i (sign, digits,
// decimal part with `mark`, exponent); 0 when none. Sets value.
int scanNumber(const QString& s, int i, const QString& mark, double& value)
{
    const int start = i;
    const int n = s.size();
    QString plain;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        plain += s[i++];
    int digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        plain += s[i++];
        ++digits;
    }
    if (!mark.isEmpty() && s.mid(i, mark.size()) == mark) {
        int j = i + mark.size();
        int frac = 0;
        QString f;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            f += s[j++];
            ++frac;
        }
        if (frac > 0 || digits > 0) {
            plain += QLatin1Char('.') + f;
            digits += frac;
            i = j;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        QString e = QStringLiteral("e");
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            e += s[j++];
        int ed = 0;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            e += s[j++];
            ++ed;
        }
        if (ed > 0) {
            plain += e;
            i = j;
        }
    }
    bool ok = false;
    value = plain.toDouble(&ok);
    if (!ok)
        value = 0;
    return i - start;
}

} // namespace

QString LocaleSeparator()
{
    const QString& s = State().locale.DecimalSeparator;
    return s.isEmpty() ? QStringLiteral(".") : s;
}

bool IsNumber(const QString& text, const QString& separator)
{
    int i = 0;
    const int n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    double v = 0;
    const int len = scanNumber(text, i, separator, v);
    if (len == 0)
        return false;
    i += len;
    while (i < n && isBlank(text[i]))
        ++i;
    return i == n && std::isfinite(v);
}

double ReadAsNumber(const QString& text, const QString& decimalMark)
{
    int i = 0;
    const int n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    double v = 0;
    if (scanNumber(text, i, decimalMark, v) == 0)
        return 0;
    return std::isfinite(v) ? v : 0;
}

QString WriteNumber(double value, const QString& separator)
{
    if (value == 0)
        return QStringLiteral("0");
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

qint16 ToInt16(const QString& text)
{
    const QString sep = LocaleSeparator();
    if (!IsNumber(text, sep))
        throw Failure::typeMismatch();
    const double v = ReadAsNumber(text.trimmed(), sep);
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    if (r < -32768.0 || r > 32767.0)
        throw Failure::overflow();
    return static_cast<qint16>(r);
}

namespace {

QString applyOperand(const QString& Expr, QString& opernd, bool products)
{
    const QString sep = LocaleSeparator();
    if (opernd.isEmpty())
        return Expr;
    const QChar op = opernd[0];
    const bool product = op == QLatin1Char('/') || op == QLatin1Char('*');
    if (product) {
        if (!products || !IsNumber(opernd.mid(1), sep))
            return Expr;
    } else if (!IsNumber(opernd, sep)) {
        return Expr;
    }
    const double amount = ReadAsNumber(opernd.mid(1), sep);
    opernd = WriteNumber(amount, sep);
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

} // namespace

QString calc_defValue(const QString& Expr, QString& opernd) { return applyOperand(Expr, opernd, false); }

QString calc_defValueWithProducts(const QString& Expr, QString& opernd) { return applyOperand(Expr, opernd, true); }
