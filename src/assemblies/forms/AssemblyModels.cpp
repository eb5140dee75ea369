/*
 * Presents three data sources as Qt item models: a parameter tree owned here, and an assembly tree
 * and a monitor list that are watched from outside. A dragged parameter leaf leaves the first
 * model as a key-and-text payload and enters the other two through dropMimeData, which passes it
 * to dropParameter and on to the view's dropped callback. A drop changes nothing in the model
 * itself; the change comes back through the observer calls or the list's changed callback and is
 * turned into Qt signals. After the program state has been replaced, observe() has to run again,
 * or the models keep following the old objects.
 */
#include "assemblies/forms/AssemblyModels.h"

#include "model/MonitorList.h"
#include "model/ProgramState.h"
#include "system/forms/SystemTreeImages.h"

#include <QMimeData>

const char* const ParameterMimeType = "application/x-configurator-parameter";

// Splits the payload at its first line break, so "K\nA\nB" gives key "K" and text "A\nB". Without
// a line break the whole payload is the key and the text is empty. When the format is missing,
// both outputs stay as they were.
bool ParameterFromMime(const QMimeData* data, QString& key, QString& text)
{
    if (!data || !data->hasFormat(QString::fromLatin1(ParameterMimeType)))
        return false;
    const QString all = QString::fromUtf8(data->data(QString::fromLatin1(ParameterMimeType)));
    const int nl = all.indexOf(QLatin1Char('\n'));
    key = nl < 0 ? all : all.left(nl);
    text = nl < 0 ? QString() : all.mid(nl + 1);
    return !key.isEmpty();
}

namespace {

// Answers the roles for all three trees. An image index of 0 or less gives no picture, though
// ImageRole still returns the number.
QVariant nodeData(const QString& key, const QString& text, int image, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return text;
    case Qt::DecorationRole: return image > 0 ? QVariant(SystemTree::Image(image)) : QVariant();
    case AssemblyModelRoles::KeyRole: return key;
    case AssemblyModelRoles::ImageRole: return image;
    default: return {};
    }
}

} // namespace

// ------------------------------------------------------------------ parameter tree

ParameterTreeModel::ParameterTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The old tree is destroyed between the two reset calls, because model indexes hold bare node
// pointers into it. Pointers got from node() before this call must not be used afterwards, and the
// view has to expand its nodes again.
void ParameterTreeModel::setTree(std::unique_ptr<TreeNode> root)
{
    beginResetModel();
    root_ = std::move(root);
    endResetModel();
}

TreeNode* ParameterTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

// The row comes from the node's own place under its parent. The node has to belong to the tree
// held here; this is not checked.
QModelIndex ParameterTreeModel::indexOf(const TreeNode* n) const
{
    if (!n)
        return {};
    return createIndex(n->row(), 0, const_cast<TreeNode*>(n));
}

QModelIndex ParameterTreeModel::indexOfKey(const QString& key) const
{
    return root_ ? indexOf(root_->find(key)) : QModelIndex();
}

// An unchanged image emits nothing, which spares the view a repaint. Both roles that depend on the
// image are named in the signal.
void ParameterTreeModel::setImage(const QModelIndex& index, int image)
{
    TreeNode* n = node(index);
    if (!n || n->image == image)
        return;
    n->image = image;
    emit dataChanged(index, index, {Qt::DecorationRole, AssemblyModelRoles::ImageRole});
}

// The tree's root is itself a visible row: an invalid parent with row 0 gives the root, and row 2
// under the root's index gives its third child. parent() mirrors this by returning an invalid
// index for the root.
QModelIndex ParameterTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return root_ && row == 0 ? createIndex(0, 0, root_.get()) : QModelIndex();
    TreeNode* p = node(parent);
    if (!p || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex ParameterTreeModel::parent(const QModelIndex& child) const
{
    TreeNode* n = node(child);
    return n && n->parent ? indexOf(n->parent) : QModelIndex();
}

int ParameterTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return root_ ? 1 : 0;
    TreeNode* p = node(parent);
    return p ? int(p->children.size()) : 0;
}

int ParameterTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ParameterTreeModel::data(const QModelIndex& index, int role) const
{
    const TreeNode* n = node(index);
    return n ? nodeData(n->key, n->text, n->image, role) : QVariant();
}

// Groups can be selected but not dragged; dragging needs a key that IsParameterNodeKey accepts.
Qt::ItemFlags ParameterTreeModel::flags(const QModelIndex& index) const
{
    const TreeNode* n = node(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsParameterNodeKey(n->key))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList ParameterTreeModel::mimeTypes() const { return {QString::fromLatin1(ParameterMimeType)}; }

// Packs the first parameter node among the indexes and ignores the rest. The caller owns the
// returned object. Null, when no parameter is among them, keeps the view from starting a drag. The
// layout must match what ParameterFromMime splits, so a key must not contain a line break.
QMimeData* ParameterTreeModel::mimeData(const QModelIndexList& indexes) const
{
    for (const QModelIndex& i : indexes) {
        const TreeNode* n = node(i);
        if (n && IsParameterNodeKey(n->key)) {
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(ParameterMimeType), (n->key + QLatin1Char('\n') + n->text).toUtf8());
            return data;
        }
    }
    return nullptr;
}

Qt::DropActions ParameterTreeModel::supportedDragActions() const { return Qt::CopyAction; }

// ------------------------------------------------------------------ drop targets

Qt::ItemFlags ParameterDropModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QStringList ParameterDropModel::mimeTypes() const { return {QString::fromLatin1(ParameterMimeType)}; }

Qt::DropActions ParameterDropModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

// Looks at the format alone, whatever the place or action. A payload with an empty key passes here
// and is turned down in dropMimeData.
bool ParameterDropModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data && data->hasFormat(QString::fromLatin1(ParameterMimeType));
}

bool ParameterDropModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    QString key, text;
    if (!ParameterFromMime(data, key, text))
        return false;
    // Qt gives row -1 for a drop onto a node, with that node as parent, and the row of the
    // following child for a drop between nodes. A drop above the fourth child thus arrives as row
    // 3 and counts for that child. Below the root, row 1 at the top level has no index, so the
    // target arrives as no node.
    dropParameter(row >= 0 ? index(row, 0, parent) : parent, key, text);
    return false; // the drag source removes nothing
}

// ------------------------------------------------------------------ assembly tree

namespace {
// An index carries a number instead of a pointer, so it cannot dangle when the tree changes. Word
// index w has id 3 + w, which must stay below 1000 to be told from a bit. With 16 bits to a word,
// bit 3 of word index 2 has id 1000 + 2 * 16 + 3 = 1035, and nodeOf divides 35 back into 2 and 3.
constexpr quintptr RootId = 1, AreaId = 2, FirstWordId = 3, FirstBitId = 1000;
} // namespace

AssemblyTreeModel::AssemblyTreeModel(Area area, QObject* parent) : ParameterDropModel(parent), area_(area)
{
    observe();
}

AssemblyTreeModel::~AssemblyTreeModel()
{
    // The address comparison comes first because the observed tree may have gone with an earlier
    // program state; it is dereferenced after it proves to be the present one. The observer check
    // leaves another model's registration alone.
    if (observed_ && &tree() == observed_ && observed_->observer() == this)
        observed_->setObserver(nullptr);
}

// The tree observed before is not touched, as it may no longer exist. The reset makes the view
// read the new tree from its root.
void AssemblyTreeModel::observe()
{
    beginResetModel();
    observed_ = &tree();
    observed_->setObserver(this);
    endResetModel();
}

// The comparisons rely on the id ranges rising in this order. Whether the node still exists is not
// checked here; indexOf and data do that.
NodeRef AssemblyTreeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const quintptr id = index.internalId();
    if (id == RootId)
        return NodeRef::root();
    if (id == AreaId)
        return NodeRef::areaNode();
    if (id < FirstBitId)
        return NodeRef::wordSlot(int(id - FirstWordId));
    const int n = int(id - FirstBitId);
    return NodeRef::bitNode(n / AssemblyTree::BitsPerWord, n % AssemblyTree::BitsPerWord);
}

// The inverse of nodeOf. A node the tree does not have, such as a bit of a word without bits,
// gives an invalid index, and index() relies on this to reject rows out of range.
QModelIndex AssemblyTreeModel::indexOf(NodeRef n) const
{
    if (!tree().exists(n))
        return {};
    switch (n.kind) {
    case NodeRef::Root: return createIndex(0, 0, RootId);
    case NodeRef::AreaNode: return createIndex(0, 0, AreaId);
    case NodeRef::Word: return createIndex(n.word, 0, FirstWordId + quintptr(n.word));
    case NodeRef::Bit: return createIndex(n.bit, 0, FirstBitId + quintptr(n.word * AssemblyTree::BitsPerWord + n.bit));
    case NodeRef::None: break;
    }
    return {};
}

QModelIndex AssemblyTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || !tree().built())
        return {};
    const NodeRef p = nodeOf(parent);
    switch (p.kind) {
    case NodeRef::None: return row == 0 ? indexOf(NodeRef::root()) : QModelIndex();
    case NodeRef::Root: return row == 0 ? indexOf(NodeRef::areaNode()) : QModelIndex();
    case NodeRef::AreaNode: return indexOf(NodeRef::wordSlot(row));
    case NodeRef::Word: return indexOf(NodeRef::bitNode(p.word, row));
    case NodeRef::Bit: break;
    }
    return {};
}

QModelIndex AssemblyTreeModel::parent(const QModelIndex& child) const
{
    const NodeRef n = nodeOf(child);
    switch (n.kind) {
    case NodeRef::AreaNode: return indexOf(NodeRef::root());
    case NodeRef::Word: return indexOf(NodeRef::areaNode());
    case NodeRef::Bit: return indexOf(NodeRef::wordSlot(n.word));
    default: return {};
    }
}

// A word has as many rows as it holds bits, so one without bits is a leaf. An unbuilt tree shows
// nothing, not even its root.
int AssemblyTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!tree().built())
        return 0;
    const NodeRef p = nodeOf(parent);
    switch (p.kind) {
    case NodeRef::None:
    case NodeRef::Root: return 1;
    case NodeRef::AreaNode: return AssemblyTree::WordSlots;
    case NodeRef::Word: return int(tree().word(p.word).bits.size());
    case NodeRef::Bit: break;
    }
    return 0;
}

int AssemblyTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant AssemblyTreeModel::data(const QModelIndex& index, int role) const
{
    const NodeRef n = nodeOf(index);
    const AssemblyTree& t = tree();
    // The existence check keeps an index from before a change from reaching a node that is gone.
    return t.exists(n) ? nodeData(t.keyOf(n), t.textOf(n), t.imageOf(n), role) : QVariant();
}

// The key alone identifies the parameter here, so the text is dropped. Without a callback the drop
// has no effect.
void AssemblyTreeModel::dropParameter(const QModelIndex& target, const QString& key, const QString&)
{
    if (dropped)
        dropped(nodeOf(target), key);
}

void AssemblyTreeModel::nodeChanged(Area, NodeRef n)
{
    const QModelIndex i = indexOf(n);
    if (i.isValid())
        emit dataChanged(i, i);
}

// Has to be called while the tree still holds the bits, and bitsRemoved after they are gone; Qt
// needs the two as a pair around the change. A count of 16 announces rows 0 to 15. The count must
// be at least 1, since Qt does not accept a last row below the first.
void AssemblyTreeModel::bitsAboutToBeRemoved(Area, int word, int count)
{
    beginRemoveRows(indexOf(NodeRef::wordSlot(word)), 0, count - 1);
}

void AssemblyTreeModel::bitsRemoved(Area, int) { endRemoveRows(); }

// Must come before the bits are added, with bitsInserted following once they are there.
void AssemblyTreeModel::bitsAboutToBeInserted(Area, int word, int count)
{
    beginInsertRows(indexOf(NodeRef::wordSlot(word)), 0, count - 1);
}

void AssemblyTreeModel::bitsInserted(Area, int) { endInsertRows(); }

void AssemblyTreeModel::treeAboutToReset(Area) { beginResetModel(); }

void AssemblyTreeModel::treeReset(Area) { endResetModel(); }

// ------------------------------------------------------------------ monitor list

MonitorListModel::MonitorListModel(QObject* parent) : ParameterDropModel(parent) { observe(); }

// The callback captures this model, while the shared list can outlive it, so the callback has to
// be cleared.
MonitorListModel::~MonitorListModel()
{
    if (observed_)
        observed_->changed = nullptr;
}

void MonitorListModel::observe()
{
    beginResetModel();
    // Unhooks the old list first, so that a replaced list that is still held elsewhere no longer
    // reports to this model.
    if (observed_)
        observed_->changed = nullptr;
    observed_ = State().trvReadParams;
    if (observed_)
        observed_->changed = [this] { listChanged(); };
    shownCount_ = count();
    endResetModel();
}

int MonitorListModel::count() const { return observed_ ? observed_->count() : 0; }

void MonitorListModel::listChanged()
{
    // The list tells that it changed, not what: the same number of nodes is
    // a change of keys or texts, any other number a new list.
    if (count() != shownCount_) {
        // The view works with shownCount_, so it changes inside the reset and not before it.
        beginResetModel();
        shownCount_ = count();
        endResetModel();
        return;
    }
    // One dataChanged covers nodes under a single parent, hence a signal for each of the three
    // levels. With 10 nodes the last one spans positions 3 to 10, which are rows 0 to 7 of the
    // folder.
    if (shownCount_ >= 1)
        emit dataChanged(indexAt(1), indexAt(1));
    if (shownCount_ >= 2)
        emit dataChanged(indexAt(2), indexAt(2));
    if (shownCount_ >= 3)
        emit dataChanged(indexAt(3), indexAt(shownCount_));
}

int MonitorListModel::positionOf(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : 0;
}

// Positions 1 and 2 stand alone on their levels and have row 0; position 5 is row 2 of the folder.
// The position travels as the index's id, where 0 is left for no node. The limit is the count last
// told to the view, not the list's present one.
QModelIndex MonitorListModel::indexAt(int position) const
{
    if (position < 1 || position > shownCount_)
        return {};
    const int row = position <= 2 ? 0 : position - 3;
    return createIndex(row, 0, quintptr(position));
}

QModelIndex MonitorListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const int p = positionOf(parent);
    if (p == 0)
        return row == 0 ? indexAt(1) : QModelIndex();
    if (p == 1)
        return row == 0 ? indexAt(2) : QModelIndex();
    if (p == 2)
        return indexAt(row + 3);
    return {};
}

QModelIndex MonitorListModel::parent(const QModelIndex& child) const
{
    const int p = positionOf(child);
    if (p == 2)
        return indexAt(1);
    if (p >= 3)
        return indexAt(2);
    return {};
}

// The folder's rows are the nodes after the first two: 10 nodes give 8 rows, and 2 nodes give
// none.
int MonitorListModel::rowCount(const QModelIndex& parent) const
{
    const int p = positionOf(parent);
    if (p == 0)
        return shownCount_ >= 1 ? 1 : 0;
    if (p == 1)
        return shownCount_ >= 2 ? 1 : 0;
    if (p == 2)
        return qMax(0, shownCount_ - 2);
    return 0;
}

int MonitorListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant MonitorListModel::data(const QModelIndex& index, int role) const
{
    const int p = positionOf(index);
    // Checked against the list's present count, since the list can shrink before the model hears
    // of it. Positions start at 1 and the entries at 0.
    if (p < 1 || p > count())
        return {};
    const MonitorEntry& e = observed_->nodes()[p - 1];
    const int image = p == 1 ? AssemblyImages::Root : p == 2 ? AssemblyImages::AreaNode : AssemblyImages::FreeWord;
    return nodeData(e.key, e.text, image, role);
}

void MonitorListModel::dropParameter(const QModelIndex& target, const QString& key, const QString& text)
{
    if (dropped)
        dropped(positionOf(target), key, text);
}
