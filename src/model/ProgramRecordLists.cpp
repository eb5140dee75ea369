/*
 * Keeps the shared record lists in the program state and turns a slot number into the block of
 * keys it owns there. The walks and the removal take the slot's range first, then address each
 * record by its number as decimal text. Renewing swaps in fresh list objects, so code still
 * holding an old pointer keeps the old list.
 */
#include "model/ProgramRecordLists.h"

#include "model/ProgramState.h"
#include "model/RecordsBitWise.h"
#include "model/RecordsRecipe.h"

namespace {
ProgramRecordLists& lists() { return State().recordLists; }

template <typename List>
List& required(const std::shared_ptr<List>& list)
{
    // A list not yet created becomes a Failure here instead of a null dereference.
    if (!list)
        throw Failure::objectRequired();
    return *list;
}
} // namespace

void CreateRecordLists()
{
    auto& l = lists();
    l.WizardMenuList = std::make_shared<coll_WIZ_Menu>();
    l.RecipeList = std::make_shared<collRecipe>();
    l.BaseParameterList = std::make_shared<coll_DAT_BaseParameter>();
}

void RenewRecipeLists()
{
    auto& l = lists();
    l.RecipeList = std::make_shared<collRecipe>();
    l.BaseParameterList = std::make_shared<coll_DAT_BaseParameter>();
}

void RenewRecipeList() { lists().RecipeList = std::make_shared<collRecipe>(); }

// Slot 2 starts at 2 * 500 - 499 = 501; with a last key of 500 its range is empty.
KeyRange RecipeKeyRange(int slot) { return KeyRange {slot * 500 - 499, lists().SlotLastRecipeKey[slot]}; }

KeyRange BaseParameterKeyRange(int slot)
{
    return KeyRange {slot * 1000 - 999, lists().SlotLastBaseParameterKey[slot]};
}

void WalkRecipeKeys(int slot, const std::function<void(const std::shared_ptr<clsRecipe>&)>& visit)
{
    const KeyRange range = RecipeKeyRange(slot);
    // The list is checked inside the loop, so an empty range succeeds even without a list.
    for (qint32 k = range.first; k <= range.last; ++k)
        visit(required(lists().RecipeList).Item(QString::number(k)));
}

void WalkBaseParameterKeys(int slot, const std::function<void(const std::shared_ptr<cls_DAT_BaseParameter>&)>& visit)
{
    const KeyRange range = BaseParameterKeyRange(slot);
    for (qint32 k = range.first; k <= range.last; ++k)
        visit(required(lists().BaseParameterList).Item(QString::number(k)));
}

void RemoveRecipeKeys(int slot)
{
    const KeyRange range = RecipeKeyRange(slot);
    for (qint32 k = range.first; k <= range.last; ++k)
        required(lists().RecipeList).Remove(QString::number(k));
}

// For slot 2 this stores 500, one below its first key 501. The old range end is lost, so a later
// removal would find nothing.
void SetRecipeKeysAfterDrop(int slot) { lists().SlotLastRecipeKey[slot] = static_cast<qint16>(slot * 500 - 500); }
