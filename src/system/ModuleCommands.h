#pragma once
// The commands on fitted modules: rename, delete (with the data-assembly
// words and bits and the monitor entries of the deleted module freed) and
// the clone of a loop module into another loop slot.
#include "model/Conversions.h"

#include <QString>
#include <QVector>

// Stores a slot's new name exactly as given (an empty name included) and
// marks the configuration modified. A name holding a character XML does not
// allow (a control character other than a tab or a line end) is refused
// with a message that names it, the old name kept. A slot outside 1 to 9 is
// a failure (the configuration is then already marked modified).
void RenameModule(int slot, const QString& newName);

// Asks MAIN53 (Yes/No). On Yes empties the slot: its id and name become
// "NULL", the data-assembly words and bits and the monitor entries that
// belong to it are freed, its record keys are removed, and the configuration
// is marked modified and the system changed. The slot's descriptors stay in
// the live set and its range is kept. Returns true when the slot was emptied.
// The language texts it needs are looked up before anything changes, so a
// missing one changes nothing.
bool DeleteModule(int slot);

// Frees, in both data areas, what belongs to the slot's module: every word
// holding one of its word parameters, and every bit of a bit-populated word
// holding one of its bit parameters; a bit-populated word itself is freed
// only when none of its bits stays taken. DAWordsUsed and DABitWordCount go
// down by the words freed (never below 0). The area lengths stay.
void FreeDataAssemblyEntries(int slot);

// Frees every used monitor entry whose key names the slot (m "_ReadParam-"
// s ...): key m "_MonPar", text `diag54Text` " " and m in three digits.
void FreeMonitorEntries(int slot, const QString& diag54Text);

// True when a module of `moduleId` taking the slot replaces what the slot's
// entries name: the slot holds a module of another type, or none. The
// data-assembly words and bits and the monitor entries that name the slot
// then name parameters the new module does not have (the same register can
// be another parameter), so they go; a module of the same type keeps them.
bool ReplacesModuleType(int slot, const QString& moduleId);

// Frees the slot's data-assembly words and bits and its monitor entries, as
// a delete does (FreeDataAssemblyEntries, FreeMonitorEntries).
void FreeSlotEntries(int slot, const QString& diag54Text);

// The loop slots a module of `source` can be cloned into: every slot 1 to 8
// other than the source that is empty ("NULL" or the empty text) or holds a
// module of the same type, ascending; none for a module kept without its
// driver files (SlotModuleKept), which has no values to copy.
QVector<int> CloneTargets(int source);

// Copies the source slot's descriptors (current values) to the end of the
// live set as the target slot's new range; a "HEX" parameter arrives with
// " " as its value and raw value. The target gets the source's module id and
// the name MAIN44 & " " & target. Marks the configuration modified and the
// system changed. A failure leaves the live set, the target's range, id and
// name and the flags as they were, its description saying why (a source kept
// without its driver files, a list that would run past MaxDescriptorPosition).
void CloneModule(int source, int target);
