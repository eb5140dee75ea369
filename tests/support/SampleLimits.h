#pragma once
// Whether the values of the fitted modules lie within their records' limits
// as the open works them out: a number between its minimum and maximum, a
// list value one of its list's entries with that entry's device code. A
// value outside would come back unchanged from every editor and go out to
// the device with the next send.
#include "drivers/NumberText.h"
#include "drivers/ValueLists.h"
#include "model/ProgramState.h"

#include <QStringList>

// What is wrong with the value of one descriptor of a fitted module; the
// empty text when nothing is.
inline QString LimitFault(const QString& moduleId, const clsDescriptor& d)
{
    const QString value = d.default_value;
    if (d.control_type == QLatin1String("COMBO")) {
        const auto list = ValueListIndex::open(moduleId)->entries(QString::number(d.Record_number));
        for (const ValueListEntry& e : list)
            if (e.description == value)
                return e.code == d.raw_Value ? QString() : QStringLiteral("code %1 for %2").arg(d.raw_Value, e.code);
        return QStringLiteral("not in its list");
    }
    // Records without numeric limits (versions, serial numbers, addresses)
    // hold text.
    if (!IsNumber(d.maximum_value) || !IsNumber(d.minimum_value))
        return {};
    if (!IsNumber(value))
        return QStringLiteral("not a number");
    const double v = ToDouble(value), low = ToDouble(d.minimum_value), high = ToDouble(d.maximum_value);
    if (v < low || v > high)
        return QStringLiteral("outside %1 to %2").arg(d.minimum_value, d.maximum_value);
    return {};
}

// Every live descriptor of every fitted module whose value is at fault, one
// line each ("Quench Tank record 12 (0.1.2) 1000: outside -200 to 400");
// `checked` counts the descriptors looked at.
inline QStringList LimitFaults(int* checked = nullptr)
{
    QStringList faults;
    for (int slot = 1; slot <= 9; ++slot) {
        const QString id = Slots().SlotModuleType[slot];
        if (id == QLatin1String("NULL"))
            continue;
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n) {
            const DescriptorPtr d = LiveDescriptors().Item(n);
            const QString why = LimitFault(id, *d);
            if (!why.isEmpty())
                faults << QStringLiteral("%1 record %2 (%3.%4.%5) %6: %7")
                              .arg(Slots().SlotModuleName[slot])
                              .arg(d->Record_number)
                              .arg(d->Class)
                              .arg(d->Instance)
                              .arg(d->parameter_address)
                              .arg(d->default_value, why);
            if (checked)
                ++*checked;
        }
    }
    return faults;
}
