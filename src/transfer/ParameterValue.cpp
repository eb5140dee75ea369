/*
 * Turns a descriptor's stored text into the number a send writes, or into the reason why it cannot
 * be sent. WordValue chooses the reading by control type and CoilValue accepts only a bit; both
 * answer through gives or fails, so a result has either a value or a problem. Neither asks
 * IsSentParameter or IsBitParameter, so that choice is the caller's.
 */
#include "transfer/ParameterValue.h"

#include "drivers/ControlType.h"
#include "drivers/NumberText.h"
#include "drivers/StoredValues.h"

#include <QRegularExpression>

namespace {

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

bool IsSentParameter(const clsDescriptor& d)
{
    return !IsReadOnlyAccess(d.configuration_wizard_access) && !IsNoAccess(d.configuration_wizard_access)
           && !IsVolatileStorage(d.storage_location);
}

bool IsBitParameter(const clsDescriptor& d) { return IsBitDataType(d.data_type); }

SendValue WordValue(const clsDescriptor& d, const QString& separator)
{
    const QStringView t = TrimmedBlanks(StoredNumberText(d));
    if (IsControlType(d.control_type, QLatin1String("IP"))) {
        // The point is fixed, whatever the locale's separator. At most three digits a field means
        // toInt cannot overflow: "192.168" gives 192 * 256 + 168 = 49320.
        static const QRegularExpression half(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const QRegularExpressionMatch m = half.match(t);
        if (!m.hasMatch())
            return fails(QStringLiteral("the address part %1 is not two whole numbers joined by \".\"").arg(quoted(t)));
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        if (a > 255 || b > 255)
            return fails(QStringLiteral("a field of the address part %1 is above 255").arg(quoted(t)));
        return gives(a * 256 + b);
    }
    if (IsControlType(d.control_type, QLatin1String("HEX"))) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
        if (!hex.match(t).hasMatch())
            return fails(
                QStringLiteral("the value %1 is not a hexadecimal number of one to four digits").arg(quoted(t)));
        // The pattern has already limited the text to four digits, so the conversion cannot fail
        // or pass 65535: "1F4" gives 500.
        return gives(t.toString().toLongLong(nullptr, 16));
    }
    int scale = 0;
    if (IsListControl(d.control_type)) {
        // A list entry's device code goes out as it is, whatever the
        // record's decimal places.
        if (!separator.isEmpty() && t.contains(separator))
            return fails(QStringLiteral("the list code %1 is not a whole number").arg(quoted(t)));
    } else {
        scale = SentScale(t, d.decimal_points, separator);
    }
    // A number is read as the open and the send's check read it; one
    // beyond what the scaling holds does not fit the register either.
    if (!IsNumber(t, separator))
        return fails(QStringLiteral("the value %1 is not a number").arg(quoted(t)));
    qint64 value = 0;
    // When scaling gives no number, value is still 0, which would look like a fitting one; the
    // empty optional tells RegisterFitProblem the difference.
    const bool scaled = ScaledWholeNumber(t, separator, scale, &value);
    if (const QString problem =
            RegisterFitProblem(t, d, scale, separator, scaled ? std::optional<qint64>(value) : std::nullopt);
        !problem.isEmpty())
        return fails(problem);
    return gives(value);
}

SendValue CoilValue(const clsDescriptor& d, const QString& separator)
{
    // Read to fifteen decimal places: only a text that is exactly 0 or 1
    // ("1", "1.0", "+0") is a bit.
    constexpr qint64 One = 1000000000000000;
    const QStringView t = TrimmedBlanks(StoredNumberText(d));
    qint64 exact = -1;
    // "1.0" scales to exactly One and passes; "0.5" gives 500000000000000 and is refused.
    if (!ScaledWholeNumber(t, separator, 15, &exact) || (exact != 0 && exact != One))
        return fails(QStringLiteral("the bit value %1 is neither 0 nor 1").arg(quoted(t)));
    // These are the two values Modbus defines for writing a single coil.
    return gives(exact == 0 ? 0x0000 : 0xFF00);
}
