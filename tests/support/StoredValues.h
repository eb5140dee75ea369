#pragma once
// The stored values of the configuration, to compare before and after a
// step that should store nothing (a wizard walked without an edit), and
// the records of a slot, to compare two ways of making one change.
#include "model/ProgramState.h"

#include <QStringList>

// Every live descriptor's stored value and raw value, one line each.
inline QStringList StoredValues()
{
    QStringList values;
    const coll_Descriptor& live = LiveDescriptors();
    for (qint32 n = 1; n <= live.Count(); ++n) {
        const DescriptorPtr d = live.Item(n);
        values << QStringLiteral("%1 #%2 %3/%4").arg(n).arg(d->Record_number).arg(d->default_value, d->raw_Value);
    }
    return values;
}

// Every record of a slot: value, raw value and limits, one line each.
inline QStringList SlotRecords(int slot)
{
    QStringList out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        out << QStringLiteral("#%1 %2/%3 %4..%5")
                   .arg(d.Record_number)
                   .arg(d.default_value, d.raw_Value, d.maximum_value, d.minimum_value);
    }
    return out;
}

// The stored values that differ from `before` ("before -> now"); empty
// when none changed.
inline QStringList ChangedValues(const QStringList& before)
{
    const QStringList now = StoredValues();
    QStringList changed;
    for (qsizetype k = 0; k < qMax(before.size(), now.size()); ++k)
        if (before.value(k) != now.value(k))
            changed << before.value(k) + QStringLiteral(" -> ") + now.value(k);
    return changed;
}
