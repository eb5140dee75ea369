#pragma once
// Loading a module's driver files into the descriptors of one slot, and the
// re-evaluation of limits once stored values are applied.
#include <QString>

// Appends one descriptor per driver record of moduleId to LiveDescriptors as
// the descriptors of slot (1 to 9), with every value expression evaluated.
// Returns false (and reports) when the driver or value-list file does not
// load; the slot then gets an empty, consistent range.
bool LoadDriverValues(const QString& moduleId, qint16 slot);

// Works out Decimal_Points, Maximum_Value and Minimum_Value of the slot's
// descriptors again against the values now held. Returns false when the
// driver file does not load (nothing changes).
bool ReloadDriverLimits(const QString& moduleId, qint16 slot);
