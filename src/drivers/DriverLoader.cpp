// Placeholder until the driver loader lands.
#include "drivers/DriverLoader.h"

bool LoadDriverValues(const QString&, qint16) { return false; }
bool ReloadDriverLimits(const QString&, qint16) { return false; }
