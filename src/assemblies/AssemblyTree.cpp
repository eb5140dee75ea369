/*
 * Keeps the nodes of one assembly tree in a fixed array of word slots and brackets each change
 * with calls to the observer, if one is set. Nothing exists until reset has run once; the key,
 * text and image lookups all go through exists first, so a stale or invalid reference yields an
 * empty result. The members that change a word index with at(), which throws on a bad slot before
 * anything is altered or announced.
 */
#include "assemblies/AssemblyTree.h"

#include "model/ProgramState.h"

// Pads with zeros but never cuts: 7 gives "007".
QString ThreeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

AssemblyTreesState& AssemblyTrees() { return LayerState<AssemblyTreesState>(); }

bool AssemblyTree::exists(NodeRef n) const
{
    switch (n.kind) {
    case NodeRef::Root:
    case NodeRef::AreaNode: return built_;
    case NodeRef::Word: return built_ && n.word >= 0 && n.word < WordSlots;
    case NodeRef::Bit:
        // The bound is the slot's current bit count, so a word without bits has no bit nodes at
        // all.
        return built_ && n.word >= 0 && n.word < WordSlots && n.bit >= 0 && n.bit < words_[size_t(n.word)].bits.size();
    case NodeRef::None: break;
    }
    return false;
}

QString AssemblyTree::keyOf(NodeRef n) const
{
    if (!exists(n))
        return {};
    switch (n.kind) {
    case NodeRef::Root: return QStringLiteral("Top");
    case NodeRef::AreaNode: return areaKey();
    case NodeRef::Word: return words_[size_t(n.word)].key;
    case NodeRef::Bit: return words_[size_t(n.word)].bits[n.bit].key;
    case NodeRef::None: break;
    }
    return {};
}

QString AssemblyTree::textOf(NodeRef n) const
{
    if (!exists(n))
        return {};
    switch (n.kind) {
    case NodeRef::Root: return rootText_;
    case NodeRef::AreaNode: return areaText_;
    case NodeRef::Word: return words_[size_t(n.word)].text;
    case NodeRef::Bit: return words_[size_t(n.word)].bits[n.bit].text;
    case NodeRef::None: break;
    }
    return {};
}

int AssemblyTree::imageOf(NodeRef n) const
{
    if (!exists(n))
        return 0;
    switch (n.kind) {
    case NodeRef::Root: return AssemblyImages::Root;
    case NodeRef::AreaNode: return AssemblyImages::AreaNode;
    case NodeRef::Word: return words_[size_t(n.word)].image;
    case NodeRef::Bit: return words_[size_t(n.word)].bits[n.bit].image;
    case NodeRef::None: break;
    }
    return 0;
}

void AssemblyTree::reset(const QString& rootText, const QString& areaText)
{
    // Told while the old nodes are still in place, so that the observer can let go of them first.
    if (observer_)
        observer_->treeAboutToReset(area_);
    rootText_ = rootText;
    areaText_ = areaText;
    for (int w = 0; w < WordSlots; ++w) {
        WordNode& n = words_[size_t(w)];
        n.key = QStringLiteral("FreshWord") + ThreeDigits(w);
        n.text = QStringLiteral("Word Parameter ") + ThreeDigits(w);
        n.image = AssemblyImages::FreeWord;
        n.kind = WordKind::Free;
        // Dropped without the bit notices, because the reset pair around the loop covers the whole
        // tree.
        n.bits.clear();
    }
    // Set before treeReset, so that an observer asking back already finds the nodes.
    built_ = true;
    if (observer_)
        observer_->treeReset(area_);
}

void AssemblyTree::changed(NodeRef n)
{
    if (observer_)
        observer_->nodeChanged(area_, n);
}

// Leaves the slot's bits alone whatever the kind; setBits and removeBits change those.
void AssemblyTree::setWord(int w, WordKind kind, const QString& key, const QString& text, int image)
{
    WordNode& n = words_.at(size_t(w));
    n.kind = kind;
    n.key = key;
    n.text = text;
    n.image = image;
    changed(NodeRef::wordSlot(w));
}

void AssemblyTree::setWordImage(int w, int image)
{
    WordNode& n = words_.at(size_t(w));
    // An unchanged image sends no notice, which spares the view a redraw.
    if (n.image == image)
        return;
    n.image = image;
    changed(NodeRef::wordSlot(w));
}

void AssemblyTree::setBits(int w, const QVector<BitNode>& bits)
{
    WordNode& n = words_.at(size_t(w));
    // The observer expects an insertion only into a word that has no bits, so replacing 16 bits by
    // 16 sends a full removal and then a full insertion. An empty list ends after the removal.
    removeBits(w);
    if (bits.isEmpty())
        return;
    if (observer_)
        observer_->bitsAboutToBeInserted(area_, w, int(bits.size()));
    n.bits = bits;
    if (observer_)
        observer_->bitsInserted(area_, w);
}

void AssemblyTree::removeBits(int w)
{
    WordNode& n = words_.at(size_t(w));
    if (n.bits.isEmpty())
        return;
    // The count is read before the clear, while the rows are still there.
    if (observer_)
        observer_->bitsAboutToBeRemoved(area_, w, int(n.bits.size()));
    n.bits.clear();
    if (observer_)
        observer_->bitsRemoved(area_, w);
}

void AssemblyTree::setBit(int w, int b, const BitNode& bit)
{
    WordNode& n = words_.at(size_t(w));
    // Only an existing bit can be replaced, so the number of bits stays the same and one
    // nodeChanged is enough.
    if (b < 0 || b >= n.bits.size())
        throw Failure::subscriptOutOfRange();
    n.bits[b] = bit;
    changed(NodeRef::bitNode(w, b));
}
