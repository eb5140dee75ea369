#pragma once
// The control type of a driver record ("TEXT", "COMBO", "CHECK", "IP",
// "HEX", "VER") tells how its value is edited, sent, read back and shown;
// its data type ("WORD", "BIT") whether it is a register or a coil.
// Drivers do not all write these words in capitals, and the expert view's
// choice of editor never minded: every path matches them without regard to
// case, so a record is edited, sent, read back, shown and mapped as one kind.
#include <QLatin1String>
#include <QStringView>

// True when controlType names the control type `name` (given in capitals).
bool IsControlType(QStringView controlType, QLatin1String name);

// True when a record's data type names a bit ("BIT" in any case): its value
// is a coil, written, read, polled and mapped as a bit.
bool IsBitDataType(QStringView dataType);
