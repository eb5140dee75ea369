#pragma once
// How the editors name a record and the values an edit's relation walk
// replaced, in the same words in the expert view and the wizards.
#include "drivers/ParameterListDocument.h"
#include "editing/ValueEdit.h"

#include <QHash>
#include <QString>

// Where the expert view shows a record: "Quench Tank, Control 1, Setpoint"
// (module name, class name and instance counted from 1, the parameter's
// screen text); the class number where the class lookup does not name it,
// and "class.instance.address" where the parameter list does not name the
// record. The module's parameter list and the class lookup are read once.
class RecordPlaces {
public:
    explicit RecordPlaces(qint16 slot);
    QString of(const clsDescriptor& d) const;

private:
    qint16 slot_;
    ParameterListDocument list_;
    QHash<QString, QString> classes_;
};

// The message that names each value an edit of the slot replaced through
// its driver's relations, with its place, the value before and the value
// now ("Furnace Zone 1, Input 1, Input Offset: was 12.5, now 0"); empty
// when there is none.
QString ReplacedValuesMessage(qint16 slot, const ReplacedValues& replaced);
