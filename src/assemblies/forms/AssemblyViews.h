#pragma once
// The Data Assemblies view (the parameter tree trvData, the read assembly
// trvRead and the write assembly trvWrite) and the Monitor Parameters view
// (the parameter tree trvMonParams and the monitor list trvReadParams).
// Each is one object per host, living on the host's page; the trees are
// views over the item models of AssemblyModels.h. Parameters are dragged
// from a parameter tree onto an assembly or the monitor list; the popup
// menus are the host's "mnuDADelete" and "mnuMPDelete".
#include "assemblies/AssemblyTree.h"

#include <QObject>
#include <QString>
#include <functional>

class AssemblyTreeModel;
class MonitorListModel;
class ParameterTreeModel;
class QLabel;
class QMenu;
class QModelIndex;
class QTimer;
class QTreeView;
class ViewHost;

class DataAssembliesView : public QObject {
    Q_OBJECT
public:
    static DataAssembliesView& of(ViewHost& host);

    // The parameter tree, both trees from the tables, the captions.
    void LoadViewDataAssembly();

    // A parameter dropped on a node of an assembly tree (what a drop of the
    // mouse does): placed by the rules, then the captions and the
    // device-description command follow.
    void dropOn(Area area, NodeRef node, const QString& parameterKey);
    // The Delete key on the tree's current node.
    void deleteKey(Area area);
    // A mouse press on a node (right button: the popup on a used node).
    void mouseDown(Area area, Qt::MouseButton button, NodeRef node);

    QTreeView* tree(Area area) const { return area == Area::Read ? trvRead : trvWrite; }
    AssemblyTreeModel* model(Area area) const { return area == Area::Read ? readModel : writeModel; }

    QTreeView *trvData, *trvRead, *trvWrite;
    QLabel *lblDAssembly1, *lblDAssembly2, *lblDAssembly3;
    ParameterTreeModel* parameterModel;
    AssemblyTreeModel *readModel, *writeModel;
    // How the popup is shown (tests replace it); the default shows it at the
    // pointer and returns when it closes.
    std::function<void(QMenu*)> showPopup;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DataAssembliesView(ViewHost& host);
    void refreshCaptions();
    ViewHost& host_;
    Area popupArea_ = Area::Read;
    NodeRef popupNode_;
};

class MonitorParametersView : public QObject {
    Q_OBJECT
public:
    static MonitorParametersView& of(ViewHost& host);

    // Builds the monitor list when it is empty; rebuilds the parameter tree.
    void LoadViewMonitorParams();

    // A parameter (key and text) dropped on a node position of the list.
    void dropOn(int position, const QString& key, const QString& text);
    // A mouse press on a node position (right button on a slot: the popup).
    void mouseDown(Qt::MouseButton button, int position);
    // The popup's "Delete Parameter" on the selected slot.
    void mnuDeleteMPar_Click();

    bool workOnline() const;

    QTreeView *trvMonParams, *trvReadParams;
    QLabel *lblMonitor1, *lblMonitor2;
    ParameterTreeModel* parameterModel;
    MonitorListModel* listModel;
    std::function<void(QMenu*)> showPopup;

private:
    explicit MonitorParametersView(ViewHost& host);
    ViewHost& host_;
};

// The monitor timer of the host's window ("tmrMonParameters"), or null.
QTimer* MonitorTimer(ViewHost& host);

// Installs the view loaders, the monitor relabelling and the monitor poll
// into the main window's hooks.
void InstallDataAssemblyViews();
