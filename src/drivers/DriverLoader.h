#pragma once
// Loading a module's driver files into the descriptors of one slot, and the
// re-evaluation of limits once stored values are applied.
#include "drivers/LoadMemo.h"
#include "drivers/RecordNumberSet.h"

#include <QString>

// Appends one descriptor per driver record of moduleId to LiveDescriptors as
// the descriptors of slot (1 to 9), with every value expression evaluated.
// Returns false (and reports) when the driver or value-list file does not
// load; the slot then gets an empty, consistent range. With inputs, keeps
// what the limits were worked out from for ReloadDriverLimits. Within an
// operation (an open FileScope), a further slot of a module already loaded
// gets copies of that load's descriptors, which are what evaluating its
// records again would give (the load read nothing outside its own slot):
// LoadMemo keeps all this.
bool LoadDriverValues(const QString& moduleId, qint16 slot, SlotLimitInputs* inputs = nullptr);

// Works out Decimal_Points, Maximum_Value and Minimum_Value of the slot's
// descriptors again against the values now held. Returns false when the
// driver file does not load (nothing changes). With the inputs kept by the
// slot's load (in the same operation), a record whose decimal places and
// limits can come out no other way than at the load (nothing it read has
// changed) keeps them without being worked out again; the result is the
// same as working out every record (LimitsMemo).
//
// With valuesGiven (the numbers of the records an open found a value for),
// every other record also gets its value worked out again, each right after its decimal
// places and limits, in the driver's order. A default that is an expression
// gives the value the driver gives for the values now held (an "=" test
// reads the tested record's value, so a range follows the stored sensor),
// finished as a load finishes a value (one decimal added where the record
// has decimal places, a list record's code looked up) and kept within its
// register; a plain default, and a chain no clause of which holds, keep the
// value the load gave. A Fahrenheit loop's range gets it in Fahrenheit.
bool ReloadDriverLimits(const QString& moduleId, qint16 slot, const SlotLimitInputs* inputs = nullptr,
                        const RecordNumberSet* valuesGiven = nullptr);
