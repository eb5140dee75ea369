#pragma once
// The System Configuration view: the installed-driver tree (trvMain) and the
// slot tree (ksdTree), dragging or double-clicking a driver onto a slot, and
// the popup, Del and F2 commands on a fitted module. One view object belongs
// to each host; it lives on the host's System Configuration page, builds its
// trees there and uses the host's popup menu "mnuSystemModules".
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class ViewHost;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class SystemConfigurationView : public QObject {
    Q_OBJECT
public:
    // The view of a host, made on first use.
    static SystemConfigurationView& of(ViewHost& host);

    // The two trees on the page.
    QTreeWidget* trvMain() const { return trvMain_; }
    QTreeWidget* ksdTree() const { return ksdTree_; }

    // Empties and rebuilds both trees from the driver inventory and the slots;
    // a node that was current and is there again stays current.
    void LoadViewSystemConfiguration();

    // ---- the driver tree (positions in the tree's viewport)
    void trvMain_MouseDown(Qt::MouseButton button, const QPoint& pos);
    void trvMain_MouseMove(Qt::MouseButtons buttons);
    void trvMain_Click();
    void trvMain_DblClick();

    // ---- the slot tree
    void ksdTree_DragOver(const QPoint& pos);
    void ksdTree_DragDrop(const QPoint& pos);
    // The drop onto a given node (none: nothing is dropped).
    void DropOnNode(QTreeWidgetItem* node);
    void ksdTree_MouseDown(Qt::MouseButton button, const QPoint& pos);
    void ksdTree_KeyDown(int keyCode);
    void ksdTree_AfterLabelEdit(const QString& newString);
    void DisplayPopup();
    void mnuRename_Click();
    void mnuDelete_Click();

    // Nodes by key; node k (1-based, in tree order) of ksdTree.
    QTreeWidgetItem* driverNode(const QString& key) const;
    QTreeWidgetItem* slotTreeNode(int k) const;
    // The node that shows the drop highlight of ksdTree, or none.
    QTreeWidgetItem* dropHighlight() const { return highlight_; }

    // Form-level state.
    QTreeWidgetItem* PressedDriverNode = nullptr;
    bool DriverDragArmed = false;
    QString DraggedModuleId;
    qint16 DraggedNodeType = -1;
    qint16 SystemTreeSlot = 0;

    // How the popup is shown (tests replace it); the default shows it at the
    // pointer and returns when it closes.
    std::function<void(QMenu*)> showPopup;
    // How a drag is carried out once it starts (tests replace it).
    std::function<void()> runDrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SystemConfigurationView(ViewHost& host);
    void buildPage();
    static qint16 NodeType(const QTreeWidgetItem* node);
    void refreshGroupImages(bool fromRoot);
    void loadDragIcon();
    void setHighlight(QTreeWidgetItem* node);
    void editEnded();

    ViewHost& host_;
    QLabel* header_ = nullptr;      // over the installed drivers
    QLabel* slotsHeader_ = nullptr; // over the system's slots
    QTreeWidget* trvMain_ = nullptr;
    QTreeWidget* ksdTree_ = nullptr;
    // The trees' viewports, as the event filter tells them apart: it may see
    // events while a tree is being destroyed, when the tree can no longer be
    // asked for its viewport.
    QPointer<QWidget> trvViewport_;
    QPointer<QWidget> ksdViewport_;
    QTreeWidgetItem* highlight_ = nullptr;
    QPixmap dragIcon_;
    bool renaming_ = false;
};

// Installs the view loader into the main window's hooks.
void InstallSystemConfigurationView();
