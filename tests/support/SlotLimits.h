#pragma once
// What every record of a fitted module holds that the module's other
// records are worked out from: decimal places, limits, and the number a
// send puts on the device. Two such pictures are compared line by line.
#include "drivers/NumberText.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "transfer/ParameterValue.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

// Every record of a slot, one line each: "#35 dp1 -200..400 sends 9000".
inline QStringList SlotLimits(int slot)
{
    QStringList out;
    const QString& sep = LocaleSeparator();
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        QString sent = QStringLiteral("-");
        if (IsSentParameter(d) && !IsBitParameter(d)) {
            const SendValue v = WordValue(d, sep);
            sent = v.ok ? QString::number(v.value) : QStringLiteral("unsendable");
        }
        out << QStringLiteral("#%1 dp%2 %3..%4 sends %5")
                   .arg(d.Record_number)
                   .arg(d.decimal_points)
                   .arg(d.minimum_value, d.maximum_value, sent);
    }
    return out;
}

// The records of a slot whose stored value the send leaves out: outside
// the record's limits, or more than its register carries. Their limits
// are compared, their values are not (the device keeps what it held).
inline QSet<qint32> ValuesLeftOut(int slot)
{
    QSet<qint32> out;
    const QString& sep = LocaleSeparator();
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        if (ValueOutsideLimits(d) || (IsSentParameter(d) && !IsBitParameter(d) && !WordValue(d, sep).ok))
            out << d.Record_number;
    }
    return out;
}

// The lines of two pictures of a slot that differ ("expected / where:
// found"); the value of a record in `valuesNotCompared` is not compared.
inline QStringList SlotLimitsDiffer(const QStringList& expected, const QStringList& found, const QString& where,
                                    const QSet<qint32>& valuesNotCompared = {})
{
    auto withoutValue = [&](const QString& line) {
        const qint32 record = line.section(' ', 0, 0).mid(1).toInt();
        return valuesNotCompared.contains(record) ? line.section(QStringLiteral(" sends "), 0, 0) : line;
    };
    QStringList differ;
    for (qsizetype k = 0; k < std::max(expected.size(), found.size()); ++k)
        if (withoutValue(expected.value(k)) != withoutValue(found.value(k)))
            differ << expected.value(k) + " / " + where + ": " + found.value(k);
    return differ;
}
