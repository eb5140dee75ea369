#pragma once
// The wizards' working sets: the loop wizard's (LoopWizardWorkingSet) and the
// output wizard's (OutputWizardWorkingSet) private copies of one slot's
// descriptors. A wizard edits its copy; the module's own descriptors change
// only when the wizard's Finish copies values back. Both sets live in the
// program state (State().descriptors) from one opening of their wizard to
// the next.
//
// Position rule: record number r stands in a working set at r + 1 minus the
// record number of item 1; a position the set does not hold is a failure.
//
// Every entry below that a wizard calls traps its own failures: the busy
// pointer goes back, ReportError shows "Error In " + the entry's location
// text, and the entry returns false. What it wrote before the failure stays.
// A driver or value-list file that does not load shows "Failed to load xml
// data from file." (no error report) and the entry returns false.
//
// The throwing forms (CopySlotDescriptors, BuildWorkingSetFromDriver,
// UpdateWorkingSetRelations) are for callers with a trap of their own.
#include "model/Descriptor.h"

#include <QString>
#include <QStringList>
#include <memory>

class ModuleFiles;
struct ValueEditContext;

enum class WizardSet {
    Loop,
    Output
};

// The program-wide reference of a set; null until its wizard first opened.
DescriptorCollectionPtr& WorkingSetOf(WizardSet which);

// The item of record r of a set by the position rule; a failure when the set
// holds no such position (the record number of the item is not checked).
DescriptorPtr WorkingSetItem(const coll_Descriptor& set, double recordNumber);

// ---------------------------------------------------------------------------
// Copies of the live descriptors

// Replaces `target` by a new set and appends a copy of every live descriptor
// of the slot (slotText, a slot number 1 to 9 as text), all 25 properties and
// Key. The copies share nothing with the live set or with an earlier set.
// A slot text that is no number or outside 1 to 9, or a live position the
// live set does not hold, is a failure: the new set keeps the copies made
// before it (and, for a missing live position, the blank item appended for
// it: texts " ", numbers 0).
void CopySlotDescriptors(DescriptorCollectionPtr& target, const QString& slotText);

// The loop wizard's copy (location "ErrWizLCLoadCurrentValuesHandler") and
// the output wizard's (location "ErrWizOCLoadCurrentValuesHandler"), each
// into its own set, with the busy pointer on while it runs.
bool LCLoadCurrentValues(const QString& slot);
bool OCLoadCurrentValues(const QString& slot);

// ---------------------------------------------------------------------------
// The loop wizard's set built from the driver files

// Replaces `target` by a new set built from the module's driver file, one
// descriptor per driver record in file order, for slot `slot` (the module
// field of every item; references read that slot's live descriptors).
// Decimal_Points, Default_Value, Maximum_Value and Minimum_Value are
// evaluated by the working-set build rules; a leftover goes to the
// working-set resolvers with the set being built as their fall-back; a list
// parameter's raw value is the code of its value in the value-list file.
// A Decimal_Points chain that matches nothing gives 0 decimal places.
// No value is normalised to its decimal places.
// Returns false when a file does not load (after its message; the set stays
// empty). Malformed driver data is a failure; the items built before it stay.
bool BuildWorkingSetFromDriver(DescriptorCollectionPtr& target, const QString& moduleId, qint16 slot);

// The loop wizard's build for CurrentSlot (location
// "ErrWizLCLoadDriverValuesHandler"), with the busy pointer on.
bool LCLoadDriverValues(const QString& moduleId);

// The loop wizard's opening build for CurrentSlot: every module, one loop or
// more, starts from its current values (LCLoadCurrentValues), so that each
// loop's records carry the limits of its own input type and units. (A set
// built from the driver would hold the driver's input type for every loop,
// and with it that sensor's limits.)
bool LoadLoopWizardWorkingSet();

// ---------------------------------------------------------------------------
// Relation updates

// After record `recordNumber` (a number as text) of a set changed: every
// record that its driver Relations list names ("12;13;#") is evaluated again
// inside the set, in list order, each seeing what the ones before wrote:
// decimal places, value, maximum, minimum (written through as each step
// settles; a plain text writes nothing, a chain that matches nothing keeps
// the value), then the raw value from the value just left (a list
// parameter's code, otherwise the value). Only the set is written; the live
// set is read for the decimal places a Decimal_Points reference names.
//
// The loop wizard's set (Loop) and the output wizard's (Output) differ in
// two rules: in the loop set a "<>" match of a value, maximum or minimum
// chain only holds its result (nothing written), and a leftover holding "#"
// is resolved after each clause; in the output set a "<>" match writes like
// the others, and a leftover is resolved once, after the chain. Leftovers
// go to the working-set resolvers with the set itself as fall-back.
//
// Loads the files through `files` (the driver first: when it does not load
// the value-list file is still loaded, and the update then fails). Returns
// false when the value-list file does not load (nothing written). A slot
// outside 1 to 9, malformed driver data, a relation list that does not end
// in ";#" (after the entries before the fault) or a position outside the set
// is a failure; what was written before it stays.
bool UpdateWorkingSetRelations(WizardSet which, qint16 slot, const QString& recordNumber, ModuleFiles& files);

// The limits alone: the maximum and minimum of each listed record (record
// numbers as text) are worked out again inside the set from its driver
// expressions, by the set's rules, in the order given, each seeing what the
// ones before wrote; values, raw values and decimal places stay. Loading
// and failures as in UpdateWorkingSetRelations.
bool UpdateWorkingSetLimits(WizardSet which, qint16 slot, const QStringList& recordNumbers, ModuleFiles& files);

// The loop and output wizards' updates with the slot's files loaded for the
// call. Both report under "ErrWizReLCLoadDriverValuesHandler".
bool ReLCLoadDriverValues(qint16 slot, const QString& recordNumber);
bool ReOCLoadDriverValues(qint16 slot, const QString& recordNumber);

// The one value-edit path on a wizard's set: an edit of record r of the set
// (EditParameterValue) stores value and raw value into the set and then runs
// the set's relation update on r with the edit's files; a failure of the
// update is trapped and reported as the update's own. Make one after the set
// is built: it edits the set that is current then.
ValueEditContext WorkingSetEditContext(WizardSet which, qint16 slot);
