/*
 * Builds the Data Assemblies and Monitor Parameters pages and ties their trees to the code that
 * places and frees parameters. A view object is created at first use as a child of its page and
 * found again there by its object name. Loading fills the models; drops, the Delete key and the
 * popup menus then pass a node to functions such as DropOnAssembly or FreeMonitorSlot, and the
 * trees follow through their models. InstallDataAssemblyViews sets the hooks that lead here,
 * including the monitor poll, so it has to run before those hooks are called.
 */
#include "assemblies/forms/AssemblyViews.h"

#include "platform/forms/MainHooks.h"
#include "assemblies/DataAssemblies.h"
#include "assemblies/Freeing.h"
#include "assemblies/MonitorParameters.h"
#include "assemblies/MonitorPoll.h"
#include "assemblies/ParameterTree.h"
#include "assemblies/Placement.h"
#include "assemblies/forms/AssemblyModels.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/forms/ViewHost.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel* headerLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // A fixed height lets the trees of neighbouring columns start at the same level.
    label->setFixedHeight(25);
    label->setStyleSheet(QStringLiteral("QLabel { background: #1d3f6e; color: white; padding-left: 6px; }"));
    return label;
}

QTreeView* treeView(QWidget* parent, const char* name)
{
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(120);
    // Qt measures one row and uses its height for the others, so the models must not supply rows
    // of differing height.
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The hidden header still sets the column width. Sized to its contents and not stretched, the
    // column can grow wider than the tree, which then scrolls sideways instead of cutting long
    // texts short.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    return tree;
}

// Columns of labelled trees side by side on a page.
QSplitter* columns(QWidget* page, const char* name)
{
    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QString::fromLatin1(name));
    // A column cannot be dragged shut; it stops at its minimum width.
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    return split;
}

// Columns stand from left to right in the order of the calls. The stretch factor gives the tree
// the height the label leaves over.
std::pair<QLabel*, QTreeView*> column(QSplitter* split, const char* labelName, const char* treeName)
{
    auto* col = new QWidget(split);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    QLabel* label = headerLabel(col, labelName);
    QTreeView* tree = treeView(col, treeName);
    v->addWidget(label);
    v->addWidget(tree, 1);
    split->addWidget(col);
    return {label, tree};
}

void dragSource(QTreeView* tree)
{
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setDefaultDropAction(Qt::CopyAction);
}

void dropTarget(QTreeView* tree)
{
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
    // In overwrite mode Qt takes a pointer over a row as a drop onto that node rather than between
    // two nodes.
    tree->setDragDropOverwriteMode(true);
    tree->setDropIndicatorShown(true);
    tree->setDefaultDropAction(Qt::CopyAction);
    // Makes a right click emit customContextMenuRequested, to which both views connect their popup
    // menus.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The group pictures of a parameter tree: a group below the root shows open
// while expanded and closed while collapsed.
void followGroupImages(QTreeView* tree, ParameterTreeModel* model)
{
    // The root, slot nodes and nodes without children keep the picture they were built with.
    auto update = [model](const QModelIndex& index, bool expanded) {
        const TreeNode* n = model->node(index);
        if (n && n->parent && !n->children.empty() && !IsSlotNodeKey(n->key))
            model->setImage(index, expanded ? ParameterTreeImages::GroupExpanded : ParameterTreeImages::Group);
    };
    // The model is the context object of both connections, so they end with it and the captured
    // pointer is not used after its destruction.
    QObject::connect(tree, &QTreeView::expanded, model, [update](const QModelIndex& i) { update(i, true); });
    QObject::connect(tree, &QTreeView::collapsed, model, [update](const QModelIndex& i) { update(i, false); });
}

// exec returns once the menu is closed, after the chosen action has run.
// DataAssembliesView::mouseDown depends on this.
void popupAtPointer(QMenu* menu) { menu->exec(QCursor::pos()); }

} // namespace

// ================================================================== Data Assemblies

DataAssembliesView& DataAssembliesView::of(ViewHost& host)
{
    QWidget* page = host.page(ViewPage::DataAssemblies);
    if (auto* view =
            page->findChild<DataAssembliesView*>(QStringLiteral("DataAssembliesView"), Qt::FindDirectChildrenOnly))
        return *view;
    // The constructor makes the page the parent, so Qt deletes the view with its page, and it
    // takes the name that the search above looks for.
    return *new DataAssembliesView(host);
}

DataAssembliesView::DataAssembliesView(ViewHost& host) : QObject(host.page(ViewPage::DataAssemblies)), host_(host)
{
    setObjectName(QStringLiteral("DataAssembliesView"));
    showPopup = popupAtPointer;
    QSplitter* split = columns(host.page(ViewPage::DataAssemblies), "splitDataAssemblies");
    std::tie(lblDAssembly1, trvData) = column(split, "lblDAssembly1", "trvData");
    std::tie(lblDAssembly2, trvRead) = column(split, "lblDAssembly2", "trvRead");
    std::tie(lblDAssembly3, trvWrite) = column(split, "lblDAssembly3", "trvWrite");
    // The splitter shares out its width in proportion to these numbers, so equal ones give equal
    // columns.
    split->setSizes({1, 1, 1});

    parameterModel = new ParameterTreeModel(this);
    readModel = new AssemblyTreeModel(Area::Read, this);
    writeModel = new AssemblyTreeModel(Area::Write, this);
    trvData->setModel(parameterModel);
    dragSource(trvData);
    followGroupImages(trvData, parameterModel);
    // Runs after the trees and models are created, since it looks them up by area. The area is
    // captured by value because the handlers outlive the loop.
    for (Area area : {Area::Read, Area::Write}) {
        QTreeView* t = tree(area);
        t->setModel(model(area));
        dropTarget(t);
        t->installEventFilter(this);
        model(area)->dropped = [this, area](NodeRef n, const QString& key) { dropOn(area, n, key); };
        connect(t, &QTreeView::customContextMenuRequested, this, [this, area](const QPoint& pos) {
            // The position is in viewport coordinates, as indexAt expects. A click on the empty
            // area gives no node, which mouseDown ignores.
            mouseDown(area, Qt::RightButton, model(area)->nodeOf(tree(area)->indexAt(pos)));
        });
    }
    if (QAction* del = host.action(QStringLiteral("mnuDeletePar")))
        connect(del, &QAction::triggered, this, [this] {
            // mouseDown sets the active area while its popup is open and clears it afterwards. The
            // check keeps the action, if triggered at another time, from freeing the node
            // remembered from an earlier popup.
            if (!AssemblyTrees().DAActiveArea.isEmpty())
                DeleteParameter(popupArea_, popupNode_);
            refreshCaptions();
        });
}

// No model signal drives the length captions, so loading, dropping and both ways of deleting call
// this themselves.
void DataAssembliesView::refreshCaptions()
{
    lblDAssembly2->setText(LengthCaption(Area::Read));
    lblDAssembly3->setText(LengthCaption(Area::Write));
}

void DataAssembliesView::LoadViewDataAssembly()
{
    try {
        // Lives inside the try block, so it is gone before the handler below reports an error.
        BusyGuard busy(host_);
        lblDAssembly1->setText(LangText(QStringLiteral("ML4")));
        parameterModel->setTree(LoadParameterTree());
        trvData->expand(parameterModel->index(0, 0));
        // The models follow the program-wide trees of now.
        for (Area area : {Area::Read, Area::Write})
            model(area)->observe();
        // Runs once the models observe the present trees, so that its changes reach the views.
        // Expanding and setting the current node come after it, because a model reset discards
        // both.
        BuildDataAssemblyTrees();
        for (Area area : {Area::Read, Area::Write}) {
            tree(area)->expandAll();
            tree(area)->setCurrentIndex(model(area)->indexOf(NodeRef::root()));
        }
        refreshCaptions();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainLoadViewDataAssemblyHandler"));
    }
}

void DataAssembliesView::dropOn(Area area, NodeRef node, const QString& parameterKey)
{
    // An ignored drop leaves button, expansion and captions as they are. The node reference names
    // a place and not an object, so it can still be turned into an index after the drop has
    // changed the tree.
    const DropOutcome out = DropOnAssembly(area, node, parameterKey);
    if (out.ignored)
        return;
    // The button follows the availability of a device description just when the drop has looked
    // for one, and may be switched off as well as on.
    if (out.deviceDescriptionChecked)
        if (QAction* button = host_.action(QStringLiteral("Toolbar1_15")))
            button->setEnabled(DeviceDescriptionAvailable());
    // A word turned bit-populated shows its bits.
    if (node.kind == NodeRef::Word)
        tree(area)->expand(model(area)->indexOf(node));
    refreshCaptions();
}

// Works on the current node, which may be none; judging whether it can be freed is left to
// DeleteKeyOnAssembly.
void DataAssembliesView::deleteKey(Area area)
{
    DeleteKeyOnAssembly(area, model(area)->nodeOf(tree(area)->currentIndex()));
    refreshCaptions();
}

void DataAssembliesView::mouseDown(Area area, Qt::MouseButton button, NodeRef node)
{
    if (node.kind == NodeRef::None || button != Qt::RightButton)
        return;
    // The clicked node becomes current even if it cannot be freed and no menu follows.
    tree(area)->setCurrentIndex(model(area)->indexOf(node));
    if (!IsFreeable(area, node))
        return;
    QMenu* menu = host_.menu(QStringLiteral("mnuDADelete"));
    if (!menu)
        return;
    // The delete action runs inside showPopup and reads these values, so they are set before it
    // and the active area is cleared after it. A replacement for showPopup has to block until the
    // choice is made; if it returned at once, the action would find the area empty and delete
    // nothing.
    popupArea_ = area;
    popupNode_ = node;
    AssemblyTrees().DAActiveArea = area == Area::Read ? QStringLiteral("Read") : QStringLiteral("Write");
    showPopup(menu);
    AssemblyTrees().DAActiveArea.clear();
    Flags().ConfigurationModified = true;
}

// Installed on both assembly trees. Returning true keeps the Delete key from the tree's own
// handling; other events go on to it unchanged.
bool DataAssembliesView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == trvRead || watched == trvWrite) {
            deleteKey(watched == trvRead ? Area::Read : Area::Write);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ================================================================== Monitor Parameters

MonitorParametersView& MonitorParametersView::of(ViewHost& host)
{
    QWidget* page = host.page(ViewPage::MonitorParameters);
    if (auto* view = page->findChild<MonitorParametersView*>(QStringLiteral("MonitorParametersView"),
                                                             Qt::FindDirectChildrenOnly))
        return *view;
    return *new MonitorParametersView(host);
}

MonitorParametersView::MonitorParametersView(ViewHost& host)
    : QObject(host.page(ViewPage::MonitorParameters)), host_(host)
{
    setObjectName(QStringLiteral("MonitorParametersView"));
    showPopup = popupAtPointer;
    QSplitter* split = columns(host.page(ViewPage::MonitorParameters), "splitMonitorParameters");
    std::tie(lblMonitor1, trvMonParams) = column(split, "lblMonitor1", "trvMonParams");
    std::tie(lblMonitor2, trvReadParams) = column(split, "lblMonitor2", "trvReadParams");
    // Equal numbers halve the width.
    split->setSizes({1, 1});

    parameterModel = new ParameterTreeModel(this);
    listModel = new MonitorListModel(this);
    trvMonParams->setModel(parameterModel);
    dragSource(trvMonParams);
    followGroupImages(trvMonParams, parameterModel);
    trvReadParams->setModel(listModel);
    dropTarget(trvReadParams);
    listModel->dropped = [this](int position, const QString& key, const QString& text) { dropOn(position, key, text); };
    connect(trvReadParams, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        mouseDown(Qt::RightButton, listModel->positionOf(trvReadParams->indexAt(pos)));
    });
    if (QAction* del = host.action(QStringLiteral("mnuDeleteMPar")))
        connect(del, &QAction::triggered, this, [this] { mnuDeleteMPar_Click(); });
}

// A host without this action counts as offline.
bool MonitorParametersView::workOnline() const
{
    const QAction* online = host_.action(QStringLiteral("mnuWorkOnline"));
    return online && online->isChecked();
}

void MonitorParametersView::LoadViewMonitorParams()
{
    try {
        lblMonitor1->setText(LangText(QStringLiteral("ML8")));
        lblMonitor2->setText(LangText(QStringLiteral("DIAG53")));
        // The slots have to be there before observe() takes up the list and expandAll opens its
        // nodes. If the parameter tree then fails to load, the list on the right is already shown.
        EnsureMonitorSlots();
        listModel->observe();
        trvReadParams->expandAll();
        BusyGuard busy(host_);
        parameterModel->setTree(LoadParameterTree());
        trvMonParams->expand(parameterModel->index(0, 0));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoadViewMonitorParams"));
    }
}

void MonitorParametersView::dropOn(int position, const QString& key, const QString& text)
{
    const MonitorDropOutcome out = DropOnMonitorList(position, key, text, workOnline());
    if (!out.clearSelectionAndEnableSave)
        return;
    // Clearing the selection leaves the current node in place, so that is reset separately.
    trvMonParams->clearSelection();
    trvMonParams->setCurrentIndex({});
    for (const char* name : {"mnuSave", "mnuSaveAs"})
        if (QAction* a = host_.action(QString::fromLatin1(name)))
            a->setEnabled(true);
}

void MonitorParametersView::mouseDown(Qt::MouseButton button, int position)
{
    if (position < 1)
        return;
    // The node is made current before the menu opens because mnuDeleteMPar_Click reads the current
    // node rather than a stored position. Positions 1 and 2, the root and the folder, can be
    // selected but get no menu.
    trvReadParams->setCurrentIndex(listModel->indexAt(position));
    if (button != Qt::RightButton || position < 3)
        return;
    if (QMenu* menu = host_.menu(QStringLiteral("mnuMPDelete")))
        showPopup(menu);
}

// With no current node the position passed on is 0. Exceptions are caught here because Qt does not
// support them leaving a slot.
void MonitorParametersView::mnuDeleteMPar_Click()
{
    try {
        FreeMonitorSlot(listModel->positionOf(trvReadParams->currentIndex()), workOnline());
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuDeleteMParClickHandler"));
    }
}

// ================================================================== hooks

QTimer* MonitorTimer(ViewHost& host)
{
    // The search covers all levels below the window and goes by object name. The result is null
    // without a window or a timer of that name.
    QWidget* w = host.window();
    return w ? w->findChild<QTimer*>(QStringLiteral("tmrMonParameters")) : nullptr;
}

namespace {

// The host's window and timer as the poll sees them.
class HostPoll : public MonitorPollHost {
public:
    // Looks the timer up once and keeps a bare pointer, so an object of this class should not
    // outlive the poll it is made for. Without a timer the three timer calls do nothing.
    explicit HostPoll(ViewHost& host) : host_(host), timer_(MonitorTimer(host)) {}
    bool workOnline() const override
    {
        const QAction* online = host_.action(QStringLiteral("mnuWorkOnline"));
        return online && online->isChecked();
    }
    bool monitorViewShown() const override { return host_.currentView() == ViewPage::MonitorParameters; }
    void setLinkStatus(const QString& text) override { host_.setStatusText(2, text); }
    void stopTimer() override
    {
        if (timer_)
            timer_->stop();
    }
    // Starting a timer that is already running begins its interval anew.
    void startTimer() override
    {
        if (timer_)
            timer_->start();
    }
    void setTimerInterval(int ms) override
    {
        if (timer_)
            timer_->setInterval(ms);
    }

private:
    ViewHost& host_;
    QTimer* timer_;
};

} // namespace

void InstallDataAssemblyViews()
{
    // The lambdas hold no view pointer; of() finds or creates the view on each call, so a hook
    // still works after a page has been rebuilt.
    Hooks().LoadViewDataAssembly = [](ViewHost& host) { DataAssembliesView::of(host).LoadViewDataAssembly(); };
    Hooks().LoadViewMonitorParams = [](ViewHost& host) { MonitorParametersView::of(host).LoadViewMonitorParams(); };
    Hooks().RelabelMonitorList = [](ViewHost&) {
        // Called when Work Online is switched: the messages of the last
        // online session may show again.
        MonitorPolling().unreadableLists.clear();
        RelabelMonitorList();
    };
    Hooks().MonitorPoll = [](ViewHost& host) {
        // Made afresh for each poll, so a timer that appeared or went since the last one is taken
        // into account.
        HostPoll poll(host);
        PollMonitorParameters(poll);
    };
}
