#pragma once
// The control type of a driver record ("TEXT", "COMBO", "CHECK", "IP",
// "HEX", "VER") tells how its value is edited, sent, read back and shown.
// Drivers do not all write it in capitals, and the expert view's choice of
// editor never minded: every path matches the name without regard to case,
// so a record is edited, sent and read back as one kind.
#include <QLatin1String>
#include <QStringView>

// True when controlType names the control type `name` (given in capitals).
bool IsControlType(QStringView controlType, QLatin1String name);
