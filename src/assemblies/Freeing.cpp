/*
 * Takes a word, a whole bit-populated word or a single bit out of an assembly tree and clears its
 * table entries in the same step. DeleteParameter picks the tree and tables of the area and
 * freeNode makes the change. The lengths are then read back from the trees, and only after that
 * are greyed slots of the opposite tree released, because the new lengths decide which of them are
 * available again.
 */
#include "assemblies/Freeing.h"

#include "assemblies/DataAssemblies.h"
#include "assemblies/RegisterMaps.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"

namespace {

template <typename WordTable, typename BitTable>
void freeNode(AssemblyTree& tree, NodeRef n, WordTable& keys, WordTable& values, WordTable& sources, BitTable& bitKeys,
              BitTable& bitValues)
{
    DataAssemblyTables& a = Assemblies();
    const int w = n.word;
    const QString nnn = ThreeDigits(w);
    // Tree slots count from 0 and table words from 1, hence w + 1: slot 004 is table entry 5. The
    // check on the counter keeps it from going negative.
    auto freeWord = [&] {
        tree.setWord(w, WordKind::Free, QStringLiteral("FreshWord") + nnn, QStringLiteral("Word Parameter ") + nnn,
                     AssemblyImages::FreeWord);
        keys[w + 1].clear();
        values[w + 1].clear();
        sources[w + 1].clear();
        if (a.DAWordsUsed > 0)
            --a.DAWordsUsed;
    };
    if (n.kind == NodeRef::Word && tree.word(w).kind == WordKind::Word) {
        // The branches exclude each other, so the word kind is judged before freeWord changes it.
        // A node that fits none of them, such as bit 00, is left as it is.
        freeWord();
    } else if (n.kind == NodeRef::Bit && n.bit > 0 && tree.word(w).bits[n.bit].used) {
        const QString bb = TwoDigits(n.bit);
        tree.setBit(w, n.bit,
                    {QStringLiteral("FreshBit") + nnn + QLatin1Char(' ') + bb, QStringLiteral("BitParameter ") + bb,
                     AssemblyImages::Bit, false});
        // Bit 3 of slot 004 is entry 503. The word stays bit-populated and the counters do not
        // move, even when this was its last used bit.
        bitKeys[(w + 1) * 100 + n.bit].clear();
        bitValues[(w + 1) * 100 + n.bit].clear();
    } else if (n.kind == NodeRef::Word && tree.word(w).kind == WordKind::BitWord) {
        tree.removeBits(w);
        for (int b = 0; b < AssemblyTree::BitsPerWord; ++b) {
            bitKeys[(w + 1) * 100 + b].clear();
            bitValues[(w + 1) * 100 + b].clear();
        }
        if (a.DABitWordCount > 0)
            --a.DABitWordCount;
        // A bit-populated word counts in both totals, so DAWordsUsed goes down here as well as
        // DABitWordCount.
        freeWord();
    }
}

qint16 usedLength(const AssemblyTree& tree)
{
    // Searching from the top gives the highest taken slot plus one: with slot 009 the last one in
    // use the length is 10, and gaps below it still count. An empty tree gives 0.
    for (int w = AssemblyTree::WordSlots - 1; w >= 0; --w)
        if (tree.word(w).kind != WordKind::Free)
            return qint16(w + 1);
    return 0;
}

int imageFor(const WordNode& n)
{
    switch (n.kind) {
    case WordKind::Word: return AssemblyImages::Word;
    case WordKind::BitWord: return AssemblyImages::BitWord;
    case WordKind::Free: break;
    }
    return AssemblyImages::FreeWord;
}

// Word slots 000 to 254 - otherLength that show image 4 get their own image back.
void giveBack(AssemblyTree& tree, int otherLength)
{
    // With an otherLength of 10 the loop ends at slot 244, so 245 to 254 stay greyed. At 255 it
    // does not run at all.
    for (int w = 0; w <= AssemblyTree::WordSlots - 1 - otherLength; ++w)
        if (tree.word(w).image == AssemblyImages::Unavailable)
            tree.setWordImage(w, imageFor(tree.word(w)));
}

} // namespace

bool IsFreeable(Area area, NodeRef node)
{
    const AssemblyTree& tree = AssemblyTrees().tree(area);
    // This check comes first because the word and bit numbers are used as indexes below.
    if (!tree.exists(node))
        return false;
    if (node.kind == NodeRef::Word)
        return tree.word(node.word).kind != WordKind::Free;
    if (node.kind == NodeRef::Bit)
        return tree.word(node.word).bits[node.bit].used;
    return false;
}

void DeleteParameter(Area area, NodeRef node)
{
    try {
        DataAssemblyTables& a = Assemblies();
        AssemblyTreesState& t = AssemblyTrees();
        // The current positions are cleared even when the node turns out not to be freeable.
        a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
        if (IsFreeable(area, node)) {
            if (area == Area::Read)
                freeNode(t.read, node, a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, a.ReadBitKey, a.ReadBitValue);
            else
                freeNode(t.write, node, a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, a.WriteBitKey,
                         a.WriteBitValue);
        }
        TraverseAssemblyTrees();
        a.RDALength = a.RDAHighWater = usedLength(t.read);
        a.WDALength = a.WDAHighWater = usedLength(t.write);
        // The lengths act crosswise: the read length limits the write tree, and the write length
        // the read tree.
        giveBack(t.write, a.RDALength);
        giveBack(t.read, a.WDALength);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuDeleteParClickHandler"));
    }
}

void DeleteKeyOnAssembly(Area area, NodeRef selected)
{
    if (!IsFreeable(area, selected))
        return;
    // The active area is set only while DeleteParameter runs. A failure reported there does not
    // leave this function early, so the area is cleared afterwards all the same.
    AssemblyTrees().DAActiveArea = area == Area::Read ? QStringLiteral("Read") : QStringLiteral("Write");
    DeleteParameter(area, selected);
    AssemblyTrees().DAActiveArea.clear();
    Flags().ConfigurationModified = true;
}
