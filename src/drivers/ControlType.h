#pragma once
// The control type of a driver record ("TEXT", "COMBO", "CHECK", "IP",
// "HEX", "VER") tells how its value is edited, sent, read back and shown;
// its data type ("WORD", "BIT") whether it is a register or a coil; its
// access words ("RW", "RO", "WO", "NA"), attribute and storage location who
// may read and write it and whether it is sent. Drivers do not all write
// these words in capitals: every path asks the predicates below, which match
// them without regard to case, so a record is edited, sent, read back, shown
// and mapped as one kind whatever the driver's spelling.
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <optional>

// True when controlType names the control type `name` (given in capitals).
bool IsControlType(QStringView controlType, QLatin1String name);

// True when a record's data type names a bit ("BIT" in any case): its value
// is a coil, written, read, polled and mapped as a bit.
bool IsBitDataType(QStringView dataType);

// The access words of a record's Attribute and of its expert-view,
// configuration-wizard and data-assembly access: "RO" read only, "WO" write
// only, "NA" no access.
bool IsReadOnlyAccess(QStringView access);
bool IsWriteOnlyAccess(QStringView access);
bool IsNoAccess(QStringView access);
// True when an access word grants reading ("R" in it: "RO", "RW") or
// writing ("W" in it: "RW", "WO"), in any case.
bool AccessGrantsRead(QStringView access);
bool AccessGrantsWrite(QStringView access);

// True when a record's storage location holds "VOLATILE" (in any case): its
// value lives only while the module runs and is neither sent nor kept.
bool IsVolatileStorage(QStringView storageLocation);

// True when a record's Module_Name names the module id, in any case (as the
// installation's folder names are matched).
bool IsModuleName(QStringView moduleName, QStringView moduleId);

// The text of a version record ("VER") for its register, on every path that
// shows one (the read-back, the monitor): each hexadecimal digit one
// component, joined by "." whatever the locale (a version is no number); a
// leading 0 digit is left out (0x0103 is 1.0.3). Without a word (the two
// stand-in bytes of a record that is not read) "0".
QString VersionText(std::optional<quint16> word);
