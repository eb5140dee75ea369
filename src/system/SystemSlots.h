#pragma once
// The slots as the system tree shows them: node keys, node texts and
// images, and the texts by which an empty slot is recognised.
#include <QString>

namespace SystemSlots {

// An empty loop slot reads this (the text of MAIN26 must be exactly this);
// an empty bus slot reads NoBusModuleText.
inline const QString NoModuleText = QStringLiteral("No Module");
inline const QString NoBusModuleText = QStringLiteral("No Bus Module");

// Images of the system tree's image list.
enum Image : int {
    ImageRoot = 1,
    ImageGroupCollapsed = 2,
    ImageGroupExpanded = 3,
    ImageEmptySlot = 4,
    ImageBusModule = 10,
    ImageLoopModule = 11,
};

// "<slot>_Mod"; slot 9 is the bus slot.
QString NodeKey(int slot);
// The numeric value of the key's first character; 0 for "Top" (or any key
// that does not begin with a digit).
int SlotOfKey(const QString& key);

// A slot is fitted when its module id is not "NULL".
bool IsFitted(int slot);
// name & " [ " & id & " ]"
QString FittedText(int slot);
// The text of a slot whose module the installation does not hold, kept as
// the file stored it (SlotModuleNotInstalled): "Bus Module Not Installed
// [ GWX ]", the id as the open's report names it (a blank one quoted:
// "Bus Module Not Installed [ "" ]").
QString NotInstalledText(int slot);
// The text of a slot whose module is kept as the file stored it because its
// driver files did not load (SlotModuleKept, not SlotModuleNotInstalled):
// "Kept, Driver Files Did Not Load [ TCMSGL100000 ]" ("Bus Module Kept, ..."
// in the bus slot). Nothing of the module can be shown or sent.
QString KeptText(int slot);
// The node text: the fitted text, the not-installed or the kept text, or "No
// Bus Module" / the text of MAIN26.
QString NodeText(int slot);
// A module that is kept as the file stored it (not installed, or its driver
// files did not load) shows the empty-slot image.
int NodeImage(int slot);

// Delete Module takes a loop slot's module, and the bus slot's only while it
// is kept as the file stores it (SlotModuleKept: not installed, or its driver
// files did not load), which nothing can show or send; an installed bus
// module is replaced by dropping another.
bool ModuleMayBeDeleted(int slot);

// True when a node text is the empty-slot text of its slot.
bool IsEmptySlotText(int slot, const QString& text);

// The name a loop module gets when it is fitted or cloned: MAIN44 & " " & slot.
QString LoopModuleName(int slot);

} // namespace SystemSlots
