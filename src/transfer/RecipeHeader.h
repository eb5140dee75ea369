#pragma once
// The module header tables: before every send, the registers and values of
// a few instance-0 parameters of each fitted module are gathered from the
// live descriptors: class 15 parameter 9 (the module identity), class 15
// parameter 10, and parameter 31 of every class. The header step of the send
// writes them ahead of the module's classes (SendHeader, link/Modbus.h).
//
// HeaderParam31Table gives each slot a block of 20 entries, (slot - 1) × 20
// + class. A value is the parameter's value as the user sees it taken to the
// nearest whole number (halves to the even neighbour), never scaled by its
// decimal places; a list record's value is its device code.
#include "link/Modbus.h"

#include <QString>

struct HeaderGathering {
    bool ok = true;
    // What stopped the gathering (slot, record, why), for the send's report.
    QString failure;
};

// Empties the three tables, then fills them from LiveDescriptors for every
// slot whose module id is neither "NULL" nor empty; a later matching
// descriptor overwrites an earlier one. A value that is not a number, or a
// header parameter whose register cannot be formed (a class beyond 15),
// stops the gathering: it is shown as "Error In
// SendRecipeCalculateRecipeHeaderHandler" (while error messages are on) and
// returned; the entries gathered before it stay.
HeaderGathering CalculateRecipeHeader(RecipeHeaderTables& tables);
