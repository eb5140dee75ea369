/*
 * Renames, deletes and clones modules by editing the slot tables, the live descriptor list and the
 * data-assembly and monitor entries that refer to a slot. Delete and clone fetch their language
 * texts before the first change, so a failed lookup leaves nothing half done; a clone that fails
 * while copying is rolled back. Both then store the slot's new type and name, release entries
 * through FreeSlotEntries where needed, and relabel last, when the tables already hold their final
 * contents.
 */
#include "system/ModuleCommands.h"

#include "documents/EntryTexts.h"
#include "drivers/ControlType.h"
#include "drivers/EntryKey.h"
#include "model/ProgramRecordLists.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"

void RenameModule(int slot, const QString& newName)
{
    // No file can hold such a character: the save could only drop it.
    if (const std::optional<char32_t> c = Xml::firstNonXmlCharacter(newName);
        c && slot >= FirstSlot && slot <= BusSlot) {
        Prompt::msgBox(QStringLiteral("The name holds %1; the module keeps its name \"%2\".")
                           .arg(Xml::unsavableCharacterText(*c), QuotedForReport(Slots().SlotModuleName[slot])),
                       Prompt::OKOnly);
        return;
    }
    // Set ahead of the range check, so an out-of-range slot throws with the configuration already
    // marked modified, while a refused name returns above without marking it.
    Flags().ConfigurationModified = true;
    if (slot < FirstSlot || slot > BusSlot)
        throw Failure::subscriptOutOfRange();
    Slots().SlotModuleName[slot] = newName;
    RelabelEntries(slot);
}

bool DeleteModule(int slot)
{
    if (slot < FirstSlot || slot > BusSlot)
        throw Failure::subscriptOutOfRange();
    const QString question = LangText(QStringLiteral("MAIN53"));
    // Enter keeps the module: No is the default button.
    if (Prompt::msgBox(question, Prompt::YesNo | Prompt::DefaultButton2) != Prompt::Yes)
        return false;
    const QString diag54 = LangText(QStringLiteral("DIAG54"));
    LangText(QStringLiteral("MAIN26")); // the node's text afterwards

    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    // The lists of a bus module kept as the file stores it kept their texts.
    const bool listsWereKept = slot == BusSlot && SlotModuleKept(BusSlot);
    Slots().SlotModuleType[slot] = QStringLiteral("NULL");
    Slots().SlotModuleName[slot] = QStringLiteral("NULL");
    // Whether the bus module was kept has to be read before this call, which is why listsWereKept
    // is worked out above.
    ForgetKeptModule(slot);
    FreeSlotEntries(slot, diag54);
    // Lists left as the file stored them need every slot's texts redone, not just those of the
    // emptied slot.
    if (listsWereKept)
        RelabelEntries();
    else if (slot == BusSlot)
        RelabelEntries(BusSlot); // the monitor list's top
    RemoveRecipeKeys(slot);
    return true;
}

namespace {

QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// The slot a word or bit key names; -1 when it names none.
int owner(const QString& key)
{
    const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
    return parts ? parts->slotNumber() : -1;
}

// Frees one area, read or write, in a single pass over words 1 to 255. A word holding a word
// parameter goes when its key names the slot; a bit-populated word is first cleared bit by bit and
// goes only if nothing in it remains taken. Both areas lower the same two counters.
template <typename WordTable, typename BitTable>
void freeArea(int slot, WordTable& keys, WordTable& values, WordTable& sources, BitTable& bitKeys, BitTable& bitValues)
{
    DataAssemblyTables& a = Assemblies();
    auto lower = [](qint16& counter) {
        if (counter > 0)
            --counter;
    };
    for (int n = 1; n <= 255; ++n) {
        // A word with an empty key is judged by its source instead, so it can still be matched to
        // its slot.
        const QString key = keys[n].isEmpty() ? sources[n] : keys[n];
        auto freeWord = [&] {
            keys[n].clear();
            values[n].clear();
            sources[n].clear();
            lower(a.DAWordsUsed);
        };
        const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
        if (parts && parts->bit) {
            // A bit-populated word: bit 00 lives in the word tables, bits 01
            // to 15 (and a copy of bit 00) in the bit tables.
            bool bitZeroFreed = false;
            // Counts the bits that stay taken by other slots. With bit 00 held by slot 3 and bit
            // 05 by slot 5, freeing slot 3 leaves taken at 1 and the word stays.
            int taken = 0;
            if (IsTakenBitKey(key)) {
                if (parts->slotNumber() == slot)
                    bitZeroFreed = true;
                else
                    ++taken;
            }
            for (int b = 0; b <= 15; ++b) {
                // Bit tables are indexed by word times 100 plus bit: word 12, bit 3 is entry 1203.
                const int e = n * 100 + b;
                if (!IsTakenBitKey(bitKeys[e]))
                    continue;
                if (owner(bitKeys[e]) == slot) {
                    bitKeys[e].clear();
                    // Bit 00 was already counted from the word's key; counting its copy here would
                    // count it twice.
                    bitValues[e].clear();
                } else if (b > 0) {
                    ++taken;
                }
            }
            // Also reached when no bit was taken to begin with, so such a word is released
            // whichever slot is being freed.
            if (taken == 0) {
                for (int b = 0; b <= 15; ++b) {
                    bitKeys[n * 100 + b].clear();
                    bitValues[n * 100 + b].clear();
                }
                lower(a.DABitWordCount);
                freeWord();
            } else if (bitZeroFreed) {
                // Other bits still need the word, so bit 00 gets the free marker rather than an
                // empty key, and the counters stay as they are.
                keys[n] = sources[n] = FreeBitZeroKey(n);
                values[n] = FreeBitZeroText();
            }
        } else if (parts && parts->slotNumber() == slot) {
            freeWord();
        }
    }
}

} // namespace

void FreeDataAssemblyEntries(int slot)
{
    DataAssemblyTables& a = Assemblies();
    freeArea(slot, a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.ReadBitKey, a.ReadBitValue);
    freeArea(slot, a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WriteBitKey, a.WriteBitValue);
}

void FreeMonitorEntries(int slot, const QString& diag54Text)
{
    auto& list = State().trvReadParams;
    if (!list)
        return;
    // A copy of the list, so the entries replaced in the loop do not affect the nodes being read.
    const QVector<MonitorEntry> nodes = list->nodes();
    for (int m = 0; m <= 127; ++m) {
        // The first two nodes are not entries: monitor entry 5 is at index 7 and, once freed, has
        // the key "5_MonPar" and a text ending in "005".
        const int i = m + 2; // node m + 3, counted from 1
        if (i >= nodes.size())
            break;
        const std::optional<MonitorEntryKey> key = ReadMonitorKey(nodes[i].key);
        if (key && key->slot == slot)
            list->set(i,
                      {QString::number(m) + QStringLiteral("_MonPar"), diag54Text + QLatin1Char(' ') + threeDigits(m)});
    }
}

bool ReplacesModuleType(int slot, const QString& moduleId) { return Slots().SlotModuleType[slot] != moduleId; }

void FreeSlotEntries(int slot, const QString& diag54Text)
{
    FreeDataAssemblyEntries(slot);
    FreeMonitorEntries(slot, diag54Text);
}

QVector<int> CloneTargets(int source)
{
    QVector<int> out;
    const SlotTables& t = Slots();
    // A source outside the slot range has no type to look up, so the text stays empty and matches
    // only empty slots.
    const QString type = source >= FirstSlot && source <= BusSlot ? t.SlotModuleType[source] : QString();
    // A module kept without its driver files has no values to copy.
    if (SlotModuleKept(source))
        return out;
    for (int s = FirstSlot; s <= LastLoopSlot; ++s) {
        if (s == source)
            continue;
        const QString& other = t.SlotModuleType[s];
        if (other.isEmpty() || other == QLatin1String("NULL") || other == type)
            out << s;
    }
    return out;
}

void CloneModule(int source, int target)
{
    if (source < FirstSlot || source > BusSlot || target < FirstSlot || target > LastLoopSlot)
        throw Failure::subscriptOutOfRange();
    if (SlotModuleKept(source))
        throw Failure(Failure::InvalidProcedureCall,
                      QStringLiteral("Slot %1's driver files did not load: it has no values to clone").arg(source));
    const QString name = SystemSlots::LoopModuleName(target);
    // Compared now because the target's type is overwritten further down; asked later, the two
    // types would always be equal and no entries would be freed.
    const bool replaces = ReplacesModuleType(target, Slots().SlotModuleType[source]);
    const QString diag54 = replaces ? LangText(QStringLiteral("DIAG54")) : QString();

    coll_Descriptor& live = LiveDescriptors();
    SlotTables& t = Slots();
    const qint32 before = live.Count();
    if (before + 1 > MaxDescriptorPosition)
        throw ParameterListFull();
    // Read before the target's start is overwritten below, so a slot cloned onto itself still
    // copies its own range.
    const qint32 first = t.SlotFirstDescriptor[source];
    const qint32 last = t.SlotLastDescriptor[source];
    const qint16 previousFirst = t.SlotFirstDescriptor[target];
    // Removes copies from the end, so the positions of earlier descriptors, which the other slots'
    // ranges rely on, do not shift. Only the target's start needs restoring, since its end is
    // written after the copying succeeds.
    auto restore = [&] {
        while (live.Count() > before)
            live.Remove(live.Count());
        t.SlotFirstDescriptor[target] = previousFirst;
    };
    t.SlotFirstDescriptor[target] = static_cast<qint16>(before + 1);
    try {
        // The source range must end within the descriptors that existed at the start; otherwise
        // the loop would read its own copies.
        if (last > before)
            throw Failure::subscriptOutOfRange();
        // Checks the whole range before copying: source positions 11 to 30 with 100 descriptors
        // present would end at 120.
        if (last - first + 1 + before > MaxDescriptorPosition)
            throw ParameterListFull();
        for (qint32 p = first; p <= last; ++p) {
            const DescriptorPtr d = live.Item(p);
            const DescriptorPtr copy = live.AddCopy(*d);
            copy->Key.clear();
            copy->Module = static_cast<qint16>(target);
            if (IsControlType(d->control_type, QLatin1String("HEX"))) {
                copy->default_value = QStringLiteral(" ");
                copy->raw_Value = QStringLiteral(" ");
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    // A source with an empty range gives the target an empty one too, its end one below its start.
    t.SlotLastDescriptor[target] = static_cast<qint16>(live.Count());
    Flags().ConfigurationModified = true;
    Flags().SystemChanged = true;
    t.SlotModuleName[target] = name;
    t.SlotModuleType[target] = t.SlotModuleType[source];
    ForgetKeptModule(target);
    if (replaces)
        FreeSlotEntries(target, diag54);
    RelabelEntries(target);
}
