/*
 * Turns the flat word and bit tables of the read and write assemblies into the two trees that show
 * them, and derives the lengths and use counts on the way. The source key of a word decides
 * through ClassifyWordKey whether it appears as a word, as a bit-populated word or not at all. A
 * rebuild has a fixed order: reset the trees, count the lengths, grey the slots taken by the
 * opposite assembly, then fill in the used words. The tables are program-wide state, also for the
 * overloads that are handed their trees.
 */
#include "assemblies/DataAssemblies.h"

#include "drivers/EntryKey.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "system/ModuleCommands.h"

// The loops below index the word tables up to WordSlots, so both counts have to agree.
static_assert(AssemblyTree::WordSlots == AssemblyWords);

namespace {

// Words classified as Free or Unknown are not touched, so the tree has to come in freshly reset or
// old nodes would remain. The kind is told from the source key, while the key and text shown come
// from the other two tables.
template <typename WordTable, typename BitTable>
void fillTree(AssemblyTree& tree, WordTable& keys, WordTable& values, WordTable& sources, BitTable& bitKeys,
              BitTable& bitValues)
{
    for (int n = 1; n <= AssemblyTree::WordSlots; ++n) {
        const int w = n - 1;
        const QString nnn = ThreeDigits(w);
        switch (ClassifyWordKey(sources[n])) {
        case WordEntry::BitWord: {
            QVector<BitNode> bits(AssemblyTree::BitsPerWord);
            // Only a key that reads as the free bit 00 form makes bit 00 free; one that cannot be
            // read at all is still shown as used.
            const QString zeroKey = keys[n];
            const std::optional<AssemblyKeyParts> zero = ReadAssemblyKey(zeroKey);
            if (zero && zero->freeBitZero())
                bits[0] = {QStringLiteral("FreshBit") + nnn + QStringLiteral(" 00"), QStringLiteral("BitParameter 00"),
                           AssemblyImages::Bit, false};
            else
                bits[0] = {zeroKey, values[n], AssemblyImages::Bit, true};
            // A bit is taken as its table holds it, as a word is: one that
            // names a slot without a module stays, so the map build refuses
            // it and names it rather than sending the map with a hole.
            for (int b = 1; b < AssemblyTree::BitsPerWord; ++b) {
                // Bit 3 of word n = 5 is entry 503 and appears under word slot 004.
                const int e = n * 100 + b;
                if (!bitKeys[e].isEmpty())
                    bits[b] = {bitKeys[e], bitValues[e], AssemblyImages::Bit, true};
                else
                    bits[b] = {QStringLiteral("FreshBit") + nnn + QLatin1Char(' ') + TwoDigits(b),
                               QStringLiteral("BitParameter ") + TwoDigits(b), AssemblyImages::Bit, false};
            }
            tree.setWord(w, WordKind::BitWord, QStringLiteral("BitWord ") + nnn, QStringLiteral("Bit Populated Word"),
                         AssemblyImages::BitWord);
            tree.setBits(w, bits);
            break;
        }
        case WordEntry::Word: tree.setWord(w, WordKind::Word, keys[n], values[n], AssemblyImages::Word); break;
        case WordEntry::Free:
        case WordEntry::Unknown: break;
        }
    }
}

// The length is the highest used n, not a count: with words 1 and 4 used it is 4, while used grows
// by 2. Both counters are added to, not set, so the caller has to start them at 0.
template <typename WordTable>
qint16 lengthOf(const WordTable& sources, qint16& used, qint16& bitWords)
{
    qint16 length = 0;
    for (int n = 1; n <= AssemblyTree::WordSlots; ++n) {
        const WordEntry e = ClassifyWordKey(sources[n]);
        if (e == WordEntry::Word || e == WordEntry::BitWord) {
            length = qint16(n);
            ++used;
        }
        if (e == WordEntry::BitWord)
            ++bitWords;
    }
    return length;
}

} // namespace

WordEntry ClassifyWordKey(const QString& key)
{
    if (key.isEmpty())
        return WordEntry::Free;
    // The parameter form is tried before the free form. A key that fits neither becomes Unknown,
    // which is neither counted in the lengths nor shown in the trees.
    if (const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key))
        return parts->bit ? WordEntry::BitWord : WordEntry::Word;
    if (IsFreeWordKey(key))
        return WordEntry::Free;
    return WordEntry::Unknown;
}

bool IsBitParameterKey(const QString& key)
{
    const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
    // The bit flag alone is not enough: the key also has to carry a three-character word part.
    return parts && parts->bit && parts->word.size() == 3;
}

bool KeySlotAndRecord(const QString& key, bool bitKey, int& slot, int& record)
{
    const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
    if (!parts || parts->bit != bitKey)
        return false;
    // Both outputs are written before the range check, so after a false return they may hold
    // numbers out of range and must not be used.
    slot = parts->slotNumber();
    record = parts->recordNumber();
    return record >= 0 && slot >= FirstSlot && slot <= BusSlot;
}

void LoadReadWriteTree() { LoadReadWriteTree(AssemblyTrees().read, AssemblyTrees().write); }

void LoadReadWriteTree(AssemblyTree& read, AssemblyTree& write)
{
    const QString root = Slots().SlotModuleType[BusSlot] + QLatin1Char(' ') + LangText(QStringLiteral("MAIN22"));
    read.reset(root, LangText(QStringLiteral("DIAG51")));
    write.reset(root, LangText(QStringLiteral("DIAG52")));
}

void RefreshDataAssemblyTrees() { RefreshDataAssemblyTrees(AssemblyTrees().read, AssemblyTrees().write); }

// Whichever trees are passed in, the lengths, high-water marks and counts go to the program-wide
// tables.
void RefreshDataAssemblyTrees(AssemblyTree& read, AssemblyTree& write)
{
    DataAssemblyTables& a = Assemblies();
    struct {
        AssemblyTree& read;
        AssemblyTree& write;
    } t {read, write};
    qint16 used = 0, bitWords = 0;
    // The same two counters run through both calls, so DAWordsUsed and DABitWordCount cover the
    // read and write assemblies together.
    a.RDALength = a.RDAHighWater = lengthOf(a.ReadWordSource, used, bitWords);
    a.WDALength = a.WDAHighWater = lengthOf(a.WriteWordSource, used, bitWords);
    a.DAWordsUsed = used;
    a.DABitWordCount = bitWords;
    // Each assembly blocks slots from the far end of the other: an RDALength of 10 greys write
    // slots 254 down to 245. The filling comes afterwards, so a used word within that range is
    // given its own image again.
    for (int i = 1; i <= a.RDALength; ++i)
        t.write.setWordImage(AssemblyTree::WordSlots - i, AssemblyImages::Unavailable);
    for (int i = 1; i <= a.WDALength; ++i)
        t.read.setWordImage(AssemblyTree::WordSlots - i, AssemblyImages::Unavailable);
    fillTree(t.read, a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.ReadBitKey, a.ReadBitValue);
    fillTree(t.write, a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WriteBitKey, a.WriteBitValue);
}

void BuildDataAssemblyTrees()
{
    // The reset has to come before the refresh, which writes only greyed and used slots and would
    // leave earlier words standing.
    LoadReadWriteTree();
    DataAssemblyTables& a = Assemblies();
    for (int n = 1; n <= 255; ++n)
        a.ReadTreeWords[n] = a.ReadTreeBits[n] = a.WriteTreeWords[n] = a.WriteTreeBits[n] = QStringLiteral("65535");
    a.DAWordSlots = AssemblyTree::WordSlots;
    RefreshDataAssemblyTrees();
}

QString LengthCaption(Area area)
{
    const DataAssemblyTables& a = Assemblies();
    return area == Area::Read
               ? LangText(QStringLiteral("DA03")) + QLatin1Char(' ') + QString::number(a.RDALength) + QLatin1Char(')')
               : LangText(QStringLiteral("DA04")) + QLatin1Char(' ') + QString::number(a.WDALength) + QLatin1Char(')');
}

void GreyUnavailableSlots()
{
    const DataAssemblyTables& a = Assemblies();
    AssemblyTreesState& t = AssemblyTrees();
    // The second condition keeps the slot index from falling below 0: a length of 255 ends exactly
    // at slot 000.
    for (int i = 1; i <= a.RDALength && i <= AssemblyTree::WordSlots; ++i)
        t.write.setWordImage(AssemblyTree::WordSlots - i, AssemblyImages::Unavailable);
    for (int i = 1; i <= a.WDALength && i <= AssemblyTree::WordSlots; ++i)
        t.read.setWordImage(AssemblyTree::WordSlots - i, AssemblyImages::Unavailable);
}

bool DeviceDescriptionAvailable()
{
    return !Load_Driver_Lookup(Slots().SlotModuleType[BusSlot], QStringLiteral("File_Type")).isEmpty();
}
