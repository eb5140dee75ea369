#pragma once
// The item models of the Data Assemblies and Monitor Parameters views: the
// parameter tree (a built TreeNode tree, owned here), the read or write
// assembly tree (over the program-wide AssemblyTrees(), told of every
// change) and the monitor list (over State().trvReadParams). Every model
// gives the node's key (KeyRole), its image index (ImageRole) and its
// picture from the picture list the main window's trees share.
#include "assemblies/AssemblyTree.h"
#include "assemblies/ParameterTree.h"

#include <QAbstractItemModel>
#include <functional>
#include <memory>

namespace AssemblyModelRoles {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;
} // namespace AssemblyModelRoles

// The mime type of a dragged parameter leaf: its key, a line break, its text.
extern const char* const ParameterMimeType;

class ParameterTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ParameterTreeModel(QObject* parent = nullptr);
    void setTree(std::unique_ptr<TreeNode> root);
    TreeNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;
    QModelIndex indexOfKey(const QString& key) const;
    // Sets a node's image (the view's folder pictures).
    void setImage(const QModelIndex& index, int image);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    std::unique_ptr<TreeNode> root_;
};

// A model whose nodes take a dropped parameter leaf: every node is a drop
// target; a drop between nodes counts for the node below the pointer.
class ParameterDropModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

protected:
    virtual void dropParameter(const QModelIndex& target, const QString& key, const QString& text) = 0;
};

class AssemblyTreeModel : public ParameterDropModel, public AssemblyTreeObserver {
    Q_OBJECT
public:
    AssemblyTreeModel(Area area, QObject* parent = nullptr);
    ~AssemblyTreeModel() override;
    Area area() const { return area_; }
    AssemblyTree& tree() const { return AssemblyTrees().tree(area_); }
    // Observes the program-wide tree of now (after the program state was reset).
    void observe();

    NodeRef nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(NodeRef node) const;

    // A parameter dropped on a node; set by the view.
    std::function<void(NodeRef, const QString& key)> dropped;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // AssemblyTreeObserver
    void nodeChanged(Area area, NodeRef node) override;
    void bitsAboutToBeRemoved(Area area, int word, int count) override;
    void bitsRemoved(Area area, int word) override;
    void bitsAboutToBeInserted(Area area, int word, int count) override;
    void bitsInserted(Area area, int word) override;
    void treeAboutToReset(Area area) override;
    void treeReset(Area area) override;

protected:
    void dropParameter(const QModelIndex& target, const QString& key, const QString& text) override;

private:
    Area area_;
    AssemblyTree* observed_ = nullptr;
};

// The monitor list: the root (node 1), the folder (node 2) and the slots.
class MonitorListModel : public ParameterDropModel {
    Q_OBJECT
public:
    explicit MonitorListModel(QObject* parent = nullptr);
    ~MonitorListModel() override;
    // Follows the program-wide list of now.
    void observe();

    // The node position (1-based) of an index, 0 for none; the index of a position.
    int positionOf(const QModelIndex& index) const;
    QModelIndex indexAt(int position) const;

    // A parameter (key, text) dropped on a node position; set by the view.
    std::function<void(int position, const QString& key, const QString& text)> dropped;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    void dropParameter(const QModelIndex& target, const QString& key, const QString& text) override;

private:
    void listChanged();
    int count() const;
    int shownCount_ = 0;
    std::shared_ptr<class MonitorList> observed_;
};

// The key and text of a dragged parameter; false when the data holds none.
bool ParameterFromMime(const QMimeData* data, QString& key, QString& text);
