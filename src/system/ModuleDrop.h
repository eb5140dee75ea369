#pragma once
// Fitting a module into a slot from its driver files: the kind rules of a
// drop, the replace question, and the descriptors built from the driver's
// records with each record's value fields worked out by the drop's rules of
// the one expression engine.
#include "drivers/ExpressionEngine.h"
#include "drivers/ValueLists.h"
#include "platform/Failure.h"

#include <QString>
#include <exception>
#include <pugixml.hpp>

// The kind of a driver node: a bus-module driver, a loop-module driver, or
// anything else.
enum DriverKind : qint16 {
    DriverLoop = 0,
    DriverBus = 1,
    DriverOther = -1
};

// The kind rules, tested in order: a bus-module driver only on the bus slot
// (SYSCO9), a loop-module driver never on the bus slot (SYS10), and a loop
// module only once a bus module is fitted (SYS17; busNodeText is the text of
// the bus slot's node). A refusal shows its message and returns false;
// clearArm then tells whether the armed drag is cleared (not for SYS17).
bool CheckDropKind(qint16 kind, int slot, const QString& busNodeText, bool& clearArm);

// The replace question for a slot whose node does not read its empty-slot
// text: one question for the bus slot, two for a loop slot.
enum class ReplaceAnswer {
    Fit,         // an empty slot, or Yes to every question
    No,          // No to the first question (the armed drag is cleared)
    NoToConfirm, // Yes, then No to the confirmation (the armed drag stays)
};
ReplaceAnswer AskReplace(const QString& moduleId, int slot, const QString& nodeText);

// Appends one descriptor per record of the module's driver file to
// LiveDescriptors as the new range of the slot, which holds the module as the
// installation names it (InstalledModuleName: a driver folder's name in
// another letter case is that module), and names the slot (WZ12 for
// the bus slot, MAIN44 and the slot for a loop slot). Marks the configuration
// modified and the system changed. A module of another type than the slot
// held (or a module in an empty slot) frees the data-assembly words and bits
// and the monitor entries that named the slot, as a delete does; a module of
// the same type keeps them.
//
// Returns false, with "Failed to load xml data from file." shown and nothing
// changed, when the driver file or the value-list file does not load. Any
// other failure is thrown, its description saying why in words a user reads
// (a driver record that cannot be read, a parameter list that would run past
// MaxDescriptorPosition); the live set, the slot's range, id and name and
// the flags are then as they were before the call.
bool FitModule(const QString& driverName, int slot, DriverKind kind);

// The box of a drop that failed: the module, the slot and the cause (the
// failure's description). Before the module was fitted (FitModule, or a step
// before it, threw) the slot keeps what it held, and the text says so;
// fitted: the module is in the slot and only showing it failed.
QString DropFailedText(const QString& moduleId, int slot, const std::exception& failure, bool fitted);

// One value field of a driver record worked out as a drop does it (the drop's
// rules of the expression engine, leftovers to the field's resolver).
EvaluationOutcome EvaluateDropField(DriverField field, const pugi::xml_node& record, const QString& moduleId, int slot,
                                    const DriverDocument& driver);

// The raw value of a "COMBO" record: the device code of the first item of the
// first value-list record numbered `recordNumber` whose description equals
// `shown`; the empty text when none does.
QString DropListCode(const ValueListIndex& valueLists, const QString& recordNumber, const QString& shown);

// The highest position a slot range can name.
constexpr qint32 MaxDescriptorPosition = 32767;

// The failure of a drop or a clone whose parameters would take the list past
// MaxDescriptorPosition: its description says so and how to go on.
Failure ParameterListFull();
