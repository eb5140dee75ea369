#include "assemblies/RegisterMaps.h"

#include "assemblies/AssemblyTree.h"
#include "assemblies/DataAssemblies.h"
#include "drivers/EntryKey.h"
#include "model/Conversions.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <algorithm>

namespace {

constexpr qint32 FreeEntry = 0xFFFF;
constexpr qint32 BitWordBase = 0xAA00;
constexpr int BuiltEntries = 255;

// Tree order from the assembly node: word slot 1, its bits, word slot 2, ...
template <typename WordList, typename BitList>
void walk(const AssemblyTree& tree, WordList& words, qint16& wordCount, BitList& bits, qint16& bitCount)
{
    for (int w = 0; w < AssemblyTree::WordSlots; ++w) {
        const WordNode& n = tree.word(w);
        words[++wordCount] = n.key;
        for (const BitNode& b : n.bits) {
            if (bitCount >= BitList::upper)
                throw Failure::subscriptOutOfRange();
            bits[++bitCount] = b.key;
        }
    }
}

// The walk of one tree: a list that runs full ends the walk of that tree,
// reported, and what was collected stays.
template <typename WordList, typename BitList>
void walkReported(const AssemblyTree& tree, WordList& words, qint16& wordCount, BitList& bits, qint16& bitCount,
                  const char* location)
{
    try {
        walk(tree, words, wordCount, bits, bitCount);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location));
    }
}

// A word the tables hold whose key is neither a word's nor a bit-populated
// word's (in any letter case) has no place in the trees, so it would go out
// as a free word: the build refuses it rather than send a map without it.
template <typename WordTable>
void refuseUnreadableWords(const WordTable& sources, const WordTable& values, const char* name)
{
    for (int n = 1; n <= AssemblyTree::WordSlots; ++n)
        if (ClassifyWordKey(sources[n]) == WordEntry::Unknown)
            throw Failure(Failure::TypeMismatch, QStringLiteral("%1 word %2 \"%3\" names no parameter (\"%4\")")
                                                     .arg(QLatin1String(name))
                                                     .arg(n)
                                                     .arg(values[n], sources[n]));
}

// A bit the tables hold where no tree shows it (a bit of a word that holds
// no bits, or no bit 00 to 15 of a word 1 to 255) would not go out: the
// build refuses it rather than send a map without it.
template <typename WordTable, typename BitTable>
void refuseUnplacedBits(const WordTable& sources, const BitTable& keys, const BitTable& values, const char* name)
{
    const int first = std::max(BitTable::lower, std::min(keys.firstReached(), values.firstReached()));
    const int last = std::min(BitTable::upper, std::max(keys.lastReached(), values.lastReached()));
    for (int e = first; e <= last; ++e) {
        if (keys[e].isEmpty() && values[e].isEmpty())
            continue;
        if (!IsShownBitPlace(e))
            throw Failure(Failure::SubscriptOutOfRange,
                          QStringLiteral("%1 bit entry %2 \"%3\" is no bit from 00 to 15 of a word from 1 to %4")
                              .arg(QLatin1String(name))
                              .arg(e)
                              .arg(values[e])
                              .arg(AssemblyWords));
        if (ClassifyWordKey(sources[e / 100]) != WordEntry::BitWord)
            throw Failure(Failure::TypeMismatch,
                          QStringLiteral("%1 word %2 bit %3 \"%4\" stands in a word that holds no "
                                         "bits")
                              .arg(QLatin1String(name))
                              .arg(e / 100)
                              .arg(e % 100, 2, 10, QLatin1Char('0'))
                              .arg(values[e]));
    }
}

class MapBuild {
public:
    // The descriptor of record r of slot s, for the word or bit `where`
    // ("read word 2", "write word 1 bit 03") that holds `text`. A slot
    // without a module is never mapped: its range may still name the
    // descriptors of a module that was there.
    static const clsDescriptor& descriptor(int s, int r, const QString& where, const QString& text)
    {
        const SlotTables& t = Slots();
        const QString& id = t.SlotModuleType[s];
        if (id.isEmpty() || id == QLatin1String("NULL"))
            throw Failure(Failure::SubscriptOutOfRange,
                          QStringLiteral("%1 \"%2\" names slot %3, which holds no module").arg(where, text).arg(s));
        const qint32 first = t.SlotFirstDescriptor[s];
        const qint32 last = t.SlotLastDescriptor[s];
        coll_Descriptor& live = LiveDescriptors();
        if (first < 1 || first > last || last > live.Count())
            throw Failure(Failure::SubscriptOutOfRange,
                          QStringLiteral("%1 \"%2\": slot %3 has no parameters").arg(where, text).arg(s));
        const qint32 p = first + r - live.Item(first)->Record_number;
        if (p < first || p > last || live.Item(p)->Record_number != r)
            throw Failure(Failure::SubscriptOutOfRange,
                          QStringLiteral("%1 \"%2\": slot %3 has no record %4").arg(where, text).arg(s).arg(r));
        return *live.Item(p);
    }

    // The module slot and record of a word or bit key; a slot outside 1 to
    // 9 (slot 0, 10) names no module.
    static void slotAndRecord(const QString& key, bool bit, const QString& where, const QString& text, int& s, int& r)
    {
        if (!KeySlotAndRecord(key, bit, s, r))
            throw Failure(
                Failure::TypeMismatch,
                QStringLiteral("%1 \"%2\" names no slot from 1 to 9 and record (\"%3\")").arg(where, text, key));
    }

    explicit MapBuild(QVector<FreedMapEntry>& keptFree) : keptFree_(keptFree) {}

    qint32 wordRegister(const WordNode& n, const QString& where)
    {
        int s = 0, r = 0;
        slotAndRecord(n.key, false, where, n.text, s, r);
        // A module kept as the file stored it is not sent: its words stay
        // free on the device.
        if (SlotModuleKept(s))
            return keptFree(s, where, n.text);
        const clsDescriptor& d = descriptor(s, r, where, n.text);
        return Calc_Address(d.Class, d.Instance, d.parameter_address, s);
    }

    qint32 coil(const BitNode& n, const QString& where)
    {
        int s = 0, r = 0;
        slotAndRecord(n.key, true, where, n.text, s, r);
        if (SlotModuleKept(s))
            return keptFree(s, where, n.text);
        const clsDescriptor& d = descriptor(s, r, where, n.text);
        const qint32 position = d.parameter_address < 16 ? d.bit_offset : d.bit_offset + 16;
        return Calc_Address(d.Class, d.Instance, position, s);
    }

    // `name` is "read" or "write".
    void area(const AssemblyTree& tree, int length, int firstEntry, const char* name)
    {
        DataAssemblyTables& a = Assemblies();
        for (int j = 1; j <= length; ++j) {
            const WordNode& n = tree.word(j - 1);
            const int e = firstEntry + j - 1;
            if (e > BuiltEntries)
                throw Failure(Failure::SubscriptOutOfRange, QStringLiteral("more than %1 words").arg(BuiltEntries));
            const QString where = QStringLiteral("%1 word %2").arg(QLatin1String(name)).arg(j);
            switch (n.kind) {
            case WordKind::Free: a.DAWordMap[e] = FreeEntry; break;
            case WordKind::Word: a.DAWordMap[e] = wordRegister(n, where); break;
            case WordKind::BitWord:
                a.DAWordMap[e] = BitWordBase + bitWords_;
                for (int b = 0; b < n.bits.size(); ++b) {
                    const int be = bitWords_ * AssemblyTree::BitsPerWord + b + 1;
                    if (be > BuiltEntries)
                        throw Failure(Failure::SubscriptOutOfRange,
                                      QStringLiteral("more bits than the bit map holds (%1)").arg(BuiltEntries));
                    a.DABitMap[be] =
                        n.bits[b].used
                            ? coil(n.bits[b], where + QStringLiteral(" bit %1").arg(b, 2, 10, QLatin1Char('0')))
                            : FreeEntry;
                }
                ++bitWords_;
                break;
            }
        }
    }

private:
    qint32 keptFree(int s, const QString& where, const QString& text)
    {
        keptFree_.push_back({s, where, text});
        return FreeEntry;
    }

    QVector<FreedMapEntry>& keptFree_;
    int bitWords_ = 0;
};

} // namespace

void TraverseAssemblyTrees()
{
    DataAssemblyTables& a = Assemblies();
    const AssemblyTreesState& t = AssemblyTrees();
    walkReported(t.read, a.ReadTreeWords, a.CurrentDAGReadWord, a.ReadTreeBits, a.CurrentDAGReadBit,
                 "ErrMainTRaverseReadTreeHandler");
    walkReported(t.write, a.WriteTreeWords, a.CurrentDAGWriteWord, a.WriteTreeBits, a.CurrentDAGWriteBit,
                 "ErrMainTRaverseWriteTreeHandler");
}

RegisterMapResult SaveDataAssemblies()
{
    RegisterMapResult result;
    DataAssemblyTables& a = Assemblies();
    try {
        a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
        const DataAssemblyTables& tables = a;
        refuseUnreadableWords(tables.ReadWordSource, tables.ReadWordValue, "read");
        refuseUnreadableWords(tables.WriteWordSource, tables.WriteWordValue, "write");
        refuseUnplacedBits(tables.ReadWordSource, tables.ReadBitKey, tables.ReadBitValue, "read");
        refuseUnplacedBits(tables.WriteWordSource, tables.WriteBitKey, tables.WriteBitValue, "write");
        // The trees as the tables hold them now, apart from the view's.
        AssemblyTree read(Area::Read), write(Area::Write);
        LoadReadWriteTree(read, write);
        RefreshDataAssemblyTrees(read, write);
        if (a.RDALength != 0 || a.WDALength != 0) {
            walkReported(read, a.ReadTreeWords, a.CurrentDAGReadWord, a.ReadTreeBits, a.CurrentDAGReadBit,
                         "ErrMainTRaverseReadTreeHandler");
            walkReported(write, a.WriteTreeWords, a.CurrentDAGWriteWord, a.WriteTreeBits, a.CurrentDAGWriteBit,
                         "ErrMainTRaverseWriteTreeHandler");
        }
        for (int e = 1; e <= BuiltEntries; ++e)
            a.DAWordMap[e] = a.DABitMap[e] = FreeEntry;
        a.DAMapReadWords = a.RDALength;
        a.DAMapWriteWords = a.WDALength;
        MapBuild build(result.keptFree);
        build.area(read, a.RDALength, 1, "read");
        build.area(write, a.WDALength, a.RDALength + 1, "write");
        a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
    } catch (const Failure& f) {
        result.ok = false;
        result.failure = f.description();
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainSaveAssembliesHandler"));
    } catch (const std::exception& e) {
        result.ok = false;
        result.failure = QString::fromUtf8(e.what());
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainSaveAssembliesHandler"));
    }
    return result;
}

quint16 AssemblyHeaderWordValue()
{
    const DataAssemblyTables& a = Assemblies();
    return quint16((a.DAMapReadWords * 256 + a.DAMapReadWords + a.DAMapWriteWords) & 0xFFFF);
}
