#pragma once
// The program-wide record lists and the key ranges of each slot in them.
//
// RecipeList (by key: slot s owns the decimal texts of s*500-499 up to
// SlotLastRecipeKey[s]), BaseParameterList (slot s owns s*1000-999 up to
// SlotLastBaseParameterKey[s]) and WizardMenuList (by position) are created
// empty at start-up and never filled; BitWiseList is never given a list.
// Every key range is empty (its last key lies below its first), so the walks
// below visit nothing; they still take each key's record when a range holds
// keys.
#include "model/IndexedArray.h"

#include <QString>
#include <functional>
#include <memory>

class collRecipe;
class coll_DAT_BaseParameter;
class coll_WIZ_Menu;
class coll_DAT_BitWise;
class clsRecipe;
class cls_DAT_BaseParameter;

struct ProgramRecordLists {
    std::shared_ptr<collRecipe> RecipeList;
    std::shared_ptr<coll_DAT_BaseParameter> BaseParameterList;
    std::shared_ptr<coll_WIZ_Menu> WizardMenuList;
    std::shared_ptr<coll_DAT_BitWise> BitWiseList; // nothing assigns it

    // The last key number of each slot's range: entries 1 to 13 (slots 1 to
    // 9 used), 0 until a module is first dropped onto the slot.
    IndexedArray<qint16, 1, 13> SlotLastRecipeKey;
    // Nothing writes it: every entry stays 0.
    IndexedArray<qint16, 1, 9> SlotLastBaseParameterKey;
};

// Start-up: creates WizardMenuList, RecipeList and BaseParameterList empty.
void CreateRecordLists();

// Replaces RecipeList and BaseParameterList by new empty lists (the old ones
// are released). Called after File > Open has opened a file, by the start
// dialog when it carries out the user's choice, and by ReloadChangedRecipe.
void RenewRecipeLists();

// Replaces RecipeList alone by a new empty list (the Recipe menu's and the
// toolbar's New after the user answers Yes).
void RenewRecipeList();

// A slot's key numbers, first to last; empty when last < first.
struct KeyRange {
    qint32 first = 0;
    qint32 last = 0;
    bool empty() const { return last < first; }
};
KeyRange RecipeKeyRange(int slot);        // s*500-499 .. SlotLastRecipeKey[s]
KeyRange BaseParameterKeyRange(int slot); // s*1000-999 .. SlotLastBaseParameterKey[s]

// Calls visit with the record under the decimal text of each key number of
// the slot's range, in ascending order. A key the list lacks fails.
void WalkRecipeKeys(int slot, const std::function<void(const std::shared_ptr<clsRecipe>&)>& visit);
void WalkBaseParameterKeys(int slot, const std::function<void(const std::shared_ptr<cls_DAT_BaseParameter>&)>& visit);

// Module removal, and a drop onto an occupied slot: removes the slot's key
// range from RecipeList.
void RemoveRecipeKeys(int slot);

// A module dropped onto slot s: SlotLastRecipeKey[s] = s*500-500 (4000 for
// the bus slot). Call after RemoveRecipeKeys when the slot was occupied.
void SetRecipeKeysAfterDrop(int slot);
