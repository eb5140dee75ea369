/*
 * Works out what the system tree shows for a slot (key, text and image) from the slot's module id,
 * its name and whether it is kept. The id "NULL" marks an empty slot. NodeText and NodeImage
 * combine the other functions; no result is stored, so a node must be given its text and image
 * again after its slot changes.
 */
#include "system/SystemSlots.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"

namespace SystemSlots {

QString NodeKey(int slot) { return QString::number(slot) + QStringLiteral("_Mod"); }

int SlotOfKey(const QString& key)
{
    if (key.isEmpty() || !key[0].isDigit())
        return 0;
    // One digit is enough, as slots run from 1 to 9: "9_Mod" gives 9.
    return key[0].digitValue();
}

bool IsFitted(int slot) { return Slots().SlotModuleType[slot] != QLatin1String("NULL"); }

QString FittedText(int slot)
{
    return Slots().SlotModuleName[slot] + QStringLiteral(" [ ") + Slots().SlotModuleType[slot] + QStringLiteral(" ]");
}

QString NotInstalledText(int slot)
{
    return (slot == BusSlot ? QStringLiteral("Bus Module Not Installed [ ") : QStringLiteral("Not Installed [ "))
           + ModuleIdForReport(Slots().SlotModuleType[slot]) + QStringLiteral(" ]");
}

QString KeptText(int slot)
{
    return (slot == BusSlot ? QStringLiteral("Bus Module Kept, Driver Files Did Not Load [ ")
                            : QStringLiteral("Kept, Driver Files Did Not Load [ "))
           + ModuleIdForReport(Slots().SlotModuleType[slot]) + QStringLiteral(" ]");
}

QString NodeText(int slot)
{
    // A module that is not installed also counts as kept, so this narrower test must come before
    // the kept one.
    if (SlotModuleNotInstalled(slot))
        return NotInstalledText(slot);
    if (SlotModuleKept(slot))
        return KeptText(slot);
    if (IsFitted(slot))
        return FittedText(slot);
    return slot == BusSlot ? NoBusModuleText : LangText(QStringLiteral("MAIN26"));
}

int NodeImage(int slot)
{
    if (!IsFitted(slot) || SlotModuleKept(slot))
        return ImageEmptySlot;
    return slot == BusSlot ? ImageBusModule : ImageLoopModule;
}

bool ModuleMayBeDeleted(int slot) { return IsFitted(slot) && (slot != BusSlot || SlotModuleKept(BusSlot)); }

bool IsEmptySlotText(int slot, const QString& text)
{
    return text == (slot == BusSlot ? NoBusModuleText : NoModuleText);
}

QString LoopModuleName(int slot)
{
    return LangText(QStringLiteral("MAIN44")) + QLatin1Char(' ') + QString::number(slot);
}

} // namespace SystemSlots
