#pragma once
// What an edit of a slot left outside its limits, in the same words in the
// expert view and the wizards: a change of sensor, resolution or units keeps
// the setpoints and alarm values as they are, and a change of output type
// keeps the cycle time's entry, whose code the new type may not take.
#include "editing/ValueEdit.h"

#include <QHash>
#include <QString>

// The values of a slot that lie outside their limits (ValueOutsideLimits),
// by record number, each with the limits it lies outside ("limits -200 to
// 400"; a list entry with its code, "code 200, limits 1 to 10"), and those
// with decimal places their records do not take (WordOfPlacesTheRecordLacks:
// "no decimal places").
using OutsideValues = QHash<qint32, QString>;
OutsideValues ValuesOutsideLimits(qint16 slot);

// After an edit of the slot: the one message that names each value lying
// outside its limits now that did not before, or did within other limits
// (a change of sensor, resolution or units keeps the values as they are),
// by module, class and instance, parameter, value and limits, and each value
// that now has decimal places its record does not take; empty when there is
// none.
QString OutsideLimitsMessage(qint16 slot, const OutsideValues& before);

// The one box after an edit of the slot: the values its relations replaced
// and the temperatures a units switch kept (EditedValuesMessage), then those
// it left outside their limits (OutsideLimitsMessage against `before`, taken
// before the edit); empty when there is none.
QString EditOutcomeMessage(qint16 slot, const ReplacedValues& replaced, const OutsideValues& before,
                           const KeptValues& kept = {});
