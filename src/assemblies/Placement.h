#pragma once
// Placing a parameter of the parameter tree into the read or the write data
// assembly: a word parameter onto a word slot, a bit parameter onto a bit or
// onto a word slot (which becomes bit-populated), with the questions, the
// limits and their messages. Tree and tables change together.
#include "assemblies/AssemblyTree.h"

#include <QString>

struct DropOutcome {
    // The drop reached no node, the root or an unavailable slot: nothing
    // happened at all (no message, no flag).
    bool ignored = true;
    // The device-description command is to be enabled by
    // DeviceDescriptionAvailable() (every drop that was not ignored).
    bool deviceDescriptionChecked = false;
    // Something was placed or converted.
    bool placed = false;
};

// Drops the parameter whose parameter-tree key is `parameterKey` onto node
// `target` of the area's tree. Messages and questions go through the prompt
// seam; a failure is reported with "ErrMaintrvReadDragDropHandler" or
// "ErrMaintrvWriteDragDropHandler" and what changed before it stays.
//
// Departures from the letter of the rules, on purpose:
// - replacing a word parameter at the 255-word limit is allowed (the count
//   of used words does not change);
// - a parameter key that cannot be read places nothing.
DropOutcome DropOnAssembly(Area area, NodeRef target, const QString& parameterKey);
