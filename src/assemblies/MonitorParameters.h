#pragma once
// The monitor list: 128 numbered slots that each hold nothing or one
// parameter of the parameter tree, read from its module while working
// online (MonitorPoll.h). The list is program-wide state
// (State().trvReadParams): node 1 the root "Top", node 2 the folder
// "MonPar", slot n at node n + 3.
//
// Keys: a free slot n "_MonPar"; a filled slot n "_ReadParam-" followed by
// the parameter key. Texts: a free slot DIAG54 " " NNN; a filled slot
//   module name " -> " class "-" i + 1 " -> " parameter text " " MOP3
// or, with a value read,
//   module name " -> " class "-" i + 1 " -> " parameter text " [ " value " ] ".
#include "documents/EntryTexts.h"
#include "model/Descriptor.h"

#include <QString>
#include <optional>

constexpr int MonitorSlotCount = 128;
// The node position (1-based) of slot n, and the slot of a position.
inline int MonitorSlotPosition(int n) { return n + 3; }

// The list built when it has fewer than 2 nodes (the view load).
void EnsureMonitorSlots();

// The live descriptor of record r of slot s: the one at the slot's first
// position + r - the first descriptor's record number, when it lies within
// the slot's range and holds record r; none otherwise.
DescriptorPtr LiveRecord(int s, const QString& r);

struct MonitorDropOutcome {
    bool placed = false;
    // Clear the parameter tree's selection and enable Save and Save As.
    bool clearSelectionAndEnableSave = false;
};

// Drops the parameter leaf (key and text) onto the node at `position`
// (1-based; 1 the root, 2 the folder). A filled target asks MAIN19/MAIN20;
// the parameter is placed when its parameter-list record and its live
// descriptor exist. Placing marks the configuration modified. A set
// RightButtonDown is cleared and nothing is placed. Failures are reported
// with "ErrMaintrvMonParamsClickHandler".
MonitorDropOutcome DropOnMonitorList(int position, const QString& leafKey, const QString& leafText, bool workOnline);

// Frees the slot at `position` (free or filled); refused with WOLABLE5 while
// working online. Returns true when it was freed; freeing a filled slot marks
// the configuration modified.
bool FreeMonitorSlot(int position, bool workOnline);

// Every filled slot's text back to the form without a value, with the
// module names of now (RelabelEntries, which relabels the data-assembly
// entries too). A slot whose key or text cannot be read keeps it.
void RelabelMonitorList();
