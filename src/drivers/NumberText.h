#pragma once
// The three readings of text as numbers that driver values use, and the
// operand arithmetic shared by every evaluator of driver value expressions.
//
//  - IsNumber: the whole text is a number in the locale's notation (a plain
//    decimal as ScanDecimal reads it, blanks around allowed).
//  - ReadAsNumber: the longest leading number of the text (blanks skipped),
//    written with the given decimal mark; the rest is ignored; 0 when the
//    text does not begin with a number.
//  - WriteNumber: at most 15 significant digits, the locale separator, no
//    digit grouping, shortest form.
#include "model/Conversions.h"

#include <QString>
#include <QStringView>
#include <optional>

// A plain decimal number at the start of a text: an optional sign, digits
// and an optional decimal part after the mark, at least one digit in all.
// The device's numbers are plain decimals: an exponent ("1e3"), digit
// grouping or a hexadecimal form is no part of a number. Every reader of a
// number text (IsNumber, ReadNumber, ReadAsNumber, ToDouble, ToInt16 and
// the scaled reading of drivers/ScaledNumber.h) reads what this finds, so
// the open, the editors, the send and the read-back read a text alike.
struct DecimalDigits {
    int length = 0; // the characters the number takes; 0 when there is none
    bool negative = false;
    QStringView whole;    // the digits before the mark
    QStringView fraction; // the digits after it
};
DecimalDigits ScanDecimal(QStringView text, QStringView mark);

// A whole number written plainly: one sign or none, then 1 to maxDigits
// ASCII digits (at most 18) and nothing else. The fast path of the readers
// above, which read such a text the same way.
struct PlainWhole {
    bool negative = false;
    qint64 magnitude = 0;
};
inline std::optional<PlainWhole> ReadPlainWhole(QStringView text, qsizetype maxDigits)
{
    PlainWhole w;
    const bool hasSign = !text.isEmpty() && (text.front() == u'-' || text.front() == u'+');
    w.negative = hasSign && text.front() == u'-';
    const QStringView digits = hasSign ? text.sliced(1) : text;
    if (digits.size() > maxDigits || !ReadPlainDigits(digits, w.magnitude))
        return std::nullopt;
    return w;
}

// The locale's decimal separator ("." when none has been set).
const QString& LocaleSeparator();

bool IsNumber(QStringView text, QStringView separator);
inline bool IsNumber(QStringView text) { return IsNumber(text, LocaleSeparator()); }

double ReadAsNumber(QStringView text, QStringView decimalMark);

// IsNumber and ReadAsNumber in one pass: false when the text is no number
// by the rules of IsNumber; otherwise its value (0 beyond a double's range).
bool ReadNumber(QStringView text, QStringView separator, double& value);
// With "." as the decimal mark (positions and record numbers).
inline double ReadAsNumber(QStringView text) { return ReadAsNumber(text, u"."); }

QString WriteNumber(double value, const QString& separator);

inline QString WriteNumber(double value) { return WriteNumber(value, LocaleSeparator()); }

// A text read as a number by the locale's rules (IsNumber); any other text,
// the empty one included, is a type-mismatch failure.
double ToDouble(const QString& text);

// A text converted to a 16-bit signed integer by the locale's number
// reading: a fraction rounds to the nearest integer, halves to even. A text
// that is not a number is a type-mismatch failure, one outside -32768..32767
// an overflow failure.
qint16 ToInt16(const QString& text);

// Applies an operand ("+" or "-" followed by a number) to a value text.
// Both are read with the locale separator, so a comma locale computes
// 12,5 + 1 = 13,5. An empty operand, or one that is not a number (every
// operand that begins with "/" or "*" among them), leaves the value unchanged
// and the operand as it was. Otherwise the operand is rewritten to its bare
// number, and an operand without "+" or "-" in front (a bare 5) gives the
// empty text.
QString calc_defValue(const QString& Expr, QString& opernd);

// An operand read once, for evaluators that apply it to many values: its
// sign or product character and its amount, read with the locale separator
// in force when it was read.
struct Operand {
    QChar op;            // '+', '-', '/', '*'; null for an empty operand
    bool number = false; // the operand is a number ("+n", "-n"; "/n" and "*n": n is)
    double amount = 0;   // n
};
Operand ReadOperand(const QString& opernd);
// calc_defValue (products false) or calc_defValueWithProducts (true) with
// an operand read before.
QString ApplyOperand(const QString& Expr, const Operand& operand, bool products);

// The same, for evaluators that also divide and multiply: "/n" and "*n"
// apply when n is a number; "/0" is a division-by-zero failure.
QString calc_defValueWithProducts(const QString& Expr, QString& opernd);
