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

// The message that names each temperature a switch of its loop's units kept
// as a number (TemperaturesKeptBySwitch), with its place and value ("Tunnel
// Kiln, Control 1, Setpoint: kept as 200, now read in degrees Fahrenheit");
// empty when there is none.
QString KeptValuesMessage(qint16 slot, const KeptValues& kept);

// The one text that names what an edit of the slot replaced and what it
// kept (each message above, the replaced values first); empty when there is
// neither.
QString EditedValuesMessage(qint16 slot, const ReplacedValues& replaced, const KeptValues& kept);
