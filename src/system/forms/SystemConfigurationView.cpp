/*
 * Builds the system configuration page, a tree of drivers beside a tree of slots, and turns its
 * mouse, drag and key events into module commands. eventFilter passes events to the handlers, some
 * through a zero timer so that the tree or the drag finishes first. A press records the driver
 * node and module id, a move starts the drag, and both a drop and a double-click end in
 * DropOnNode, which checks, asks, fits and shows the module. Rename and delete work on
 * SystemTreeSlot, which the right-click and key handlers set before the command runs.
 */
#include "system/forms/SystemConfigurationView.h"
#include "model/AppState.h"
#include "drivers/ParameterListDocument.h"

#include "platform/forms/MainHooks.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/WholeFile.h"
#include "platform/forms/ViewHost.h"
#include "platform/forms/ViewPageLayout.h"
#include "system/ModuleCommands.h"
#include "platform/Prompt.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"
#include "system/forms/SystemTreeImages.h"

#include <tuple>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace SystemTree;

namespace {

// Marks a drag as coming from the driver tree; eventFilter looks for this format on entry and on
// drop. The drop itself takes the module from DraggedModuleId, not from the data carried under
// this format.
const char* const DragMime = "application/x-configurator-driver";

// Without a parent the node becomes a top-level node of the tree. The key stored under KeyRole is
// what the rest of the code finds and classifies nodes by.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text, int image,
                         int selectedImage)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setData(0, KeyRole, key);
    node->setText(0, text);
    SetImages(node, image, selectedImage);
    return node;
}

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

} // namespace

// Finds the page's view by object name among the page's direct children and creates it on the
// first call. The constructor makes the page the parent, which then owns the view, and sets that
// same name; without it each call would build another view.
SystemConfigurationView& SystemConfigurationView::of(ViewHost& host)
{
    QWidget* page = host.page(ViewPage::SystemConfiguration);
    if (auto* view = page->findChild<SystemConfigurationView*>(QStringLiteral("SystemConfigurationView"),
                                                               Qt::FindDirectChildrenOnly))
        return *view;
    return *new SystemConfigurationView(host);
}

SystemConfigurationView::SystemConfigurationView(ViewHost& host)
    : QObject(host.page(ViewPage::SystemConfiguration)), host_(host)
{
    setObjectName(QStringLiteral("SystemConfigurationView"));
    buildPage();
    // showPopup and runDrag are held as callables that can be replaced; their callers test them
    // for empty first.
    showPopup = [](QMenu* menu) { menu->exec(QCursor::pos()); };
    runDrag = [this] {
        auto* drag = new QDrag(trvMain_);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(DragMime), DraggedModuleId.toUtf8());
        drag->setMimeData(mime);
        if (!dragIcon_.isNull()) {
            drag->setPixmap(dragIcon_);
            drag->setHotSpot(QPoint(dragIcon_.width() / 2, dragIcon_.height() / 2));
        }
        drag->exec(Qt::CopyAction);
        // exec returns when the drag has ended, dropped or cancelled, so the highlight is taken
        // off in both cases.
        setHighlight(nullptr);
    };

    trvViewport_ = trvMain_->viewport();
    ksdViewport_ = ksdTree_->viewport();
    // Mouse and drag events arrive at a tree's viewport but key presses at the tree itself, so the
    // slot tree needs the filter on both.
    trvViewport_->installEventFilter(this);
    ksdViewport_->installEventFilter(this);
    ksdTree_->installEventFilter(this);
    ksdTree_->setAcceptDrops(true);
    ksdTree_->viewport()->setAcceptDrops(true);
    // With no edit triggers a node is edited only when mnuRename_Click calls editItem, which keeps
    // a double-click or F2 from opening an editor behind the command's back.
    ksdTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvMain_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ksdTree_->setContextMenuPolicy(Qt::NoContextMenu);

    if (QAction* rename = host_.action(QStringLiteral("mnuRename")))
        connect(rename, &QAction::triggered, this, [this] { mnuRename_Click(); });
    if (QAction* remove = host_.action(QStringLiteral("mnuDelete")))
        connect(remove, &QAction::triggered, this, [this] { mnuDelete_Click(); });
    // The delegate signals closeEditor for an accepted and for a cancelled edit alike, so
    // editEnded runs after both.
    connect(ksdTree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { editEnded(); });
}

// The page: a header over each tree, the trees side by side in the
// proportion of their design widths (3180 : 8580).
void SystemConfigurationView::buildPage()
{
    auto tree = [](const char* name) {
        auto* t = new QTreeWidget;
        t->setObjectName(QString::fromLatin1(name));
        t->setHeaderHidden(true);
        t->setMinimumWidth(120);
        return t;
    };
    trvMain_ = tree("trvMain");
    ksdTree_ = tree("ksdTree");
    std::tie(header_, slotsHeader_) = BuildTwoColumnPage(host_.page(ViewPage::SystemConfiguration), "splitSysConfig",
                                                         "lblSysConfig1", trvMain_, "lblSysConfig2", ksdTree_);
}

// ------------------------------------------------------------------ building

void SystemConfigurationView::LoadViewSystemConfiguration()
{
    // Clearing the trees deletes their nodes, so the pointers kept to them must be dropped first
    // or later events would use dead nodes.
    PressedDriverNode = nullptr;
    highlight_ = nullptr;
    renaming_ = false;
    // The rebuilt trees keep their current nodes (a renamed module's among
    // them): the keys go on from where they were.
    const QString driverKey = KeyOf(trvMain_->currentItem());
    const QString slotKey = KeyOf(ksdTree_->currentItem());
    try {
        const AppState& app = App();
        header_->setText(LangText(QStringLiteral("ML2")));
        // A language file without the slots' own heading names the system.
        const QString slotsTitle = LangTextOr(QStringLiteral("SYSCO6"));
        slotsHeader_->setText(slotsTitle.isEmpty() ? LangTextOr(QStringLiteral("MAIN40")) : slotsTitle);
        trvMain_->clear();
        QTreeWidgetItem* top =
            addNode(trvMain_, nullptr, QStringLiteral("Top"), LangText(QStringLiteral("SYSCO1")), 1, 1);
        QTreeWidgetItem* bus =
            addNode(trvMain_, top, QStringLiteral("TopBCM"), LangText(QStringLiteral("SYSCO4")), 3, 0);
        // The number in the key is the driver's place in the list, not its place in the tree: with
        // entry 2 empty the nodes are BCM1 and BCM3. The loop stops at MaxBusDrivers even when the
        // count is larger.
        for (int i = 1; i <= qMin<int>(app.BusDriverCount, MaxBusDrivers); ++i)
            if (!app.BusDriverList[i].isEmpty())
                addNode(trvMain_, bus, QStringLiteral("BCM") + QString::number(i), app.BusDriverList[i], 10, 10);
        QTreeWidgetItem* loop =
            addNode(trvMain_, top, QStringLiteral("TopLCM"), LangText(QStringLiteral("SYSCO5")), 3, 0);
        for (int i = 1; i <= qMin<int>(app.LoopDriverCount, MaxLoopDrivers); ++i)
            if (!app.LoopDriverList[i].isEmpty())
                addNode(trvMain_, loop, QStringLiteral("Mod") + QString::number(i), app.LoopDriverList[i], 11, 11);

        ksdTree_->clear();
        QTreeWidgetItem* root =
            addNode(ksdTree_, nullptr, QStringLiteral("Top"), LangText(QStringLiteral("MAIN40")), 1, 1);
        // The order matters: with the root first and the bus slot next, slotTreeNode finds the bus
        // slot at position 2 and loop slots 1 to 8 at positions 3 to 10.
        for (int slot : {9, 1, 2, 3, 4, 5, 6, 7, 8}) {
            const int image = SystemSlots::NodeImage(slot);
            addNode(ksdTree_, root, SystemSlots::NodeKey(slot), SystemSlots::NodeText(slot), image,
                    image == SystemSlots::ImageEmptySlot ? image : image);
        }
        for (QTreeWidgetItemIterator it(trvMain_); *it; ++it)
            (*it)->setExpanded(true);
        root->setExpanded(true);
        // The old nodes are gone, so the selection is found again by key. A key that is no longer
        // in the tree, such as that of a driver since removed, selects nothing.
        for (auto [tree, key] : {std::pair {trvMain_, driverKey}, std::pair {ksdTree_, slotKey}}) {
            if (key.isEmpty())
                continue;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (KeyOf(*it) == key) {
                    tree->setCurrentItem(*it);
                    break;
                }
        }
    } catch (const std::exception&) {
        report("ErrMainLoadViewConfigurationHandler");
    }
}

QTreeWidgetItem* SystemConfigurationView::driverNode(const QString& key) const
{
    for (QTreeWidgetItemIterator it(trvMain_); *it; ++it)
        if (KeyOf(*it) == key)
            return *it;
    return nullptr;
}

// Returns the k-th node from the top, counting the root as 1, or null when there are fewer. Loop
// slot n is at n + 2, so slotTreeNode(5) is loop slot 3.
QTreeWidgetItem* SystemConfigurationView::slotTreeNode(int k) const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(ksdTree_); *it; ++it)
        if (++n == k)
            return *it;
    return nullptr;
}

// ------------------------------------------------------------------ driver tree

void SystemConfigurationView::refreshGroupImages(bool fromRoot)
{
    // The walk begins at the root, so the first node is the one to leave out when fromRoot is
    // false. Nodes without children keep the image they were built with.
    bool first = true;
    for (QTreeWidgetItemIterator it(trvMain_); *it; ++it) {
        QTreeWidgetItem* node = *it;
        const bool skip = first && !fromRoot;
        first = false;
        if (skip || node->childCount() == 0)
            continue;
        SetImages(node, node->isExpanded() ? 3 : 2, SelectedImageOf(node));
    }
}

void SystemConfigurationView::loadDragIcon()
{
    // The name comes from config_gen.xml: only a picture of the Images
    // folder is read, and only a regular file. Without one the module is
    // dragged without a picture; a name that reads nothing was named at
    // start-up, so the press says nothing.
    const QString path = CoreImageFile(App().DragIconFile);
    QByteArray bytes;
    QPixmap picture;
    // The tests run in order, so nothing is decoded unless the file was read. A failure leaves a
    // null picture, which replaces the one from an earlier press and makes runDrag go without.
    if (path.isEmpty() || !WholeFile::read(path, bytes) || !picture.loadFromData(bytes))
        picture = QPixmap();
    dragIcon_ = picture;
}

// Gives the DriverKind value for a driver node from its key: "BCM3" gives 1, "Mod2" gives 0, and
// the headings "Top", "TopBCM" and "TopLCM" give -1, as they begin with T.
qint16 SystemConfigurationView::NodeType(const QTreeWidgetItem* node)
{
    qint16 result = -1;
    try {
        const QString key = KeyOf(node);
        if (key.startsWith(QLatin1Char('B')))
            result = 1;
        if (key.left(3) == QLatin1String("Mod"))
            result = 0;
    } catch (const std::exception&) {
        report("ErrMainNodeTypeHandler");
    }
    return result;
}

// Records what a drag or double-click will use. A press on empty space leaves PressedDriverNode
// null, which stops trvMain_MouseMove from starting a drag.
void SystemConfigurationView::trvMain_MouseDown(Qt::MouseButton, const QPoint& pos)
{
    try {
        loadDragIcon();
        PressedDriverNode = trvMain_->itemAt(pos);
        if (!PressedDriverNode)
            return;
        // The first three letters tell drivers from headings: "BCM3" arms the drag, while "TopBCM"
        // shortens to "Top" and disarms it.
        const QString prefix = KeyOf(PressedDriverNode).left(3);
        if (prefix == QLatin1String("Mod") || prefix == QLatin1String("BCM")) {
            DriverDragArmed = true;
            DraggedModuleId = PressedDriverNode->text(0);
        } else {
            DriverDragArmed = false;
        }
    } catch (const std::exception&) {
        report("ErrMaintrvMainMouseDownHandler");
    }
}

void SystemConfigurationView::trvMain_MouseMove(Qt::MouseButtons buttons)
{
    try {
        // The left button must be the only one held; a move with a second button down starts
        // nothing.
        if (!DriverDragArmed || buttons != Qt::LeftButton || !PressedDriverNode)
            return;
        // The kind has to be set before runDrag, because the drop that follows reads
        // DraggedNodeType and no longer looks at the driver node.
        DraggedNodeType = NodeType(PressedDriverNode);
        trvMain_->setCurrentItem(PressedDriverNode);
        if (runDrag)
            runDrag();
    } catch (const std::exception&) {
        report("ErrMaintrvMainMouseMoveHandler");
    }
}

void SystemConfigurationView::trvMain_Click() { refreshGroupImages(false); }

// Fits a driver without a drag: it picks the target slot itself and hands it to DropOnNode, so the
// same kind rules and questions apply. The module id comes from the press that eventFilter records
// before this runs.
void SystemConfigurationView::trvMain_DblClick()
{
    bool busy = false;
    try {
        refreshGroupImages(true);
        PressedDriverNode = trvMain_->currentItem();
        const QString key = KeyOf(PressedDriverNode);
        if (!PressedDriverNode || key == QLatin1String("Top") || key == QLatin1String("TopBCM")
            || key == QLatin1String("TopLCM"))
            return;
        host_.setBusy(true);
        busy = true;
        // The headings have returned by now, so a key containing "BCM" is that of a bus driver and
        // goes to the bus slot at position 2.
        if (key.contains(QLatin1String("BCM"))) {
            DraggedNodeType = DriverBus;
            DropOnNode(slotTreeNode(2));
        }
        if (key.contains(QLatin1String("Mod"))) {
            // Takes the first loop slot that reads NoModuleText, so a double-click never replaces
            // a loop module. When none is empty, nothing is fitted.
            for (int k = 3; k <= 10; ++k) {
                QTreeWidgetItem* node = slotTreeNode(k);
                if (node && node->text(0) == SystemSlots::NoModuleText) {
                    DraggedNodeType = DriverLoop;
                    DropOnNode(node);
                    break;
                }
            }
        }
        host_.setBusy(false);
    } catch (const std::exception&) {
        if (busy)
            host_.setBusy(false);
        report("ErrMaintrvDblClickHandler");
    }
}

// ------------------------------------------------------------------ drop

void SystemConfigurationView::setHighlight(QTreeWidgetItem* node)
{
    // Drag moves come in quick succession; a move within the same node changes nothing.
    if (highlight_ == node)
        return;
    // An empty value removes the node's own background, so it is drawn in the tree's normal colour
    // again.
    if (highlight_)
        highlight_->setData(0, Qt::BackgroundRole, QVariant());
    highlight_ = node;
    if (highlight_)
        highlight_->setBackground(0, ksdTree_->palette().brush(QPalette::Highlight).color().lighter(160));
}

void SystemConfigurationView::ksdTree_DragOver(const QPoint& pos)
{
    try {
        // Over empty space the last node stays highlighted; runDrag removes the highlight when the
        // drag ends.
        if (QTreeWidgetItem* node = ksdTree_->itemAt(pos))
            setHighlight(node);
    } catch (const std::exception&) {
        report("ErrMainksdTreeDragoverHandler");
    }
}

void SystemConfigurationView::ksdTree_DragDrop(const QPoint& pos) { DropOnNode(ksdTree_->itemAt(pos)); }

// Carries out a drop or a double-click in a fixed order: find the slot, check the kind, ask about
// replacing, fit, then update the node and the host. Every step before FitModule can stop the drop
// with the slot unchanged.
void SystemConfigurationView::DropOnNode(QTreeWidgetItem* node)
{
    bool busy = false;
    // Stays 0 until the node's key has been read. The handler at the end uses this to choose
    // between a general error report and a message that names the slot.
    int slot = 0;
    bool fitted = false;
    // Moves the driver tree's selection back to its root and ends the busy state if it was begun.
    auto endDrop = [&] {
        if (QTreeWidgetItem* first = trvMain_->topLevelItem(0))
            trvMain_->setCurrentItem(first);
        if (busy)
            host_.setBusy(false);
        busy = false;
    };
    try {
        if (!node) {
            DriverDragArmed = false;
            return;
        }
        slot = SystemSlots::SlotOfKey(KeyOf(node));
        if (slot == 0) {
            DriverDragArmed = false;
            return;
        }
        // The bus slot's present text goes into the check because a loop module is accepted only
        // once a bus module is fitted.
        QTreeWidgetItem* busNode = slotTreeNode(2);
        bool clearArm = false;
        if (!CheckDropKind(DraggedNodeType, slot, busNode ? busNode->text(0) : QString(), clearArm)) {
            if (clearArm)
                DriverDragArmed = false;
            return;
        }
        host_.setBusy(true);
        busy = true;
        const ReplaceAnswer answer = AskReplace(DraggedModuleId, slot, node->text(0));
        // This answer must be dealt with before the arm is cleared below: a No to the confirmation
        // leaves the drag armed, a No to the first question does not.
        if (answer == ReplaceAnswer::NoToConfirm) {
            endDrop();
            return;
        }
        DriverDragArmed = false;
        if (answer == ReplaceAnswer::No) {
            endDrop();
            return;
        }
        if (!FitModule(DraggedModuleId, slot, static_cast<DriverKind>(DraggedNodeType))) {
            host_.setBusy(false);
            return;
        }
        // From here on a failure concerns the display alone. The flag makes the message say that
        // the module is in the slot instead of that the slot kept what it held.
        fitted = true;
        // The views show a module whose parameter-list file does not load as
        // its node alone and say nothing: the drop names the file, once.
        ParameterListDocument().load(DraggedModuleId);
        if (SystemSlots::IsFitted(slot) && Slots().SlotModuleType[slot] == DraggedModuleId) {
            node->setText(0, SystemSlots::FittedText(slot));
            const int image = slot == BusSlot ? SystemSlots::ImageBusModule : SystemSlots::ImageLoopModule;
            SetImages(node, image, image);
        }
        // The configuration items and view buttons become usable when a bus module is fitted; a
        // loop module leaves them as they are.
        if (slot == BusSlot && DraggedNodeType == DriverBus) {
            host_.setConfigurationItemsEnabled(true);
            host_.enableViewButtons(true);
        }
        endDrop();
    } catch (const std::exception& e) {
        if (busy)
            host_.setBusy(false);
        // The user is told what failed and what the slot holds now.
        if (slot == 0)
            report("ErrMainksdtreeDragDropHandler");
        else
            Prompt::msgBox(DropFailedText(DraggedModuleId, slot, e, fitted), Prompt::OKOnly | Prompt::Exclamation);
    }
}

// ------------------------------------------------------------------ module commands

void SystemConfigurationView::ksdTree_MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    try {
        QTreeWidgetItem* node = ksdTree_->itemAt(pos);
        if (!node || button != Qt::RightButton)
            return;
        if (KeyOf(node) == QLatin1String("Top"))
            return;
        // The menu commands take no argument: they work on the current node and SystemTreeSlot, so
        // both must be set before the menu opens.
        ksdTree_->setCurrentItem(node);
        SystemTreeSlot = static_cast<qint16>(SystemSlots::SlotOfKey(KeyOf(node)));
        DisplayPopup();
    } catch (const std::exception&) {
        report("ErrMainksdtreeMouseDownHandler");
    }
}

void SystemConfigurationView::DisplayPopup()
{
    try {
        QTreeWidgetItem* node = ksdTree_->currentItem();
        if (!node)
            return;
        const QString text = node->text(0);
        const bool fitted = !(text == SystemSlots::NoModuleText
                              || text.compare(SystemSlots::NoBusModuleText, Qt::CaseInsensitive) == 0);
        QAction* rename = host_.action(QStringLiteral("mnuRename"));
        QAction* remove = host_.action(QStringLiteral("mnuDelete"));
        QMenu* popup = host_.menu(QStringLiteral("mnuSystemModules"));
        // A missing action or menu is raised as a failure here, before any of them is used, and
        // reported by the handler below.
        if (!rename || !remove || !popup)
            throw Failure::objectRequired();
        rename->setEnabled(fitted);
        remove->setEnabled(fitted);
        // The bus slot has its own rules, which override the two lines above: rename unless it is
        // empty, and delete only while its module is kept, not for one that is installed and
        // loaded.
        if (KeyOf(node) == QLatin1String("9_Mod")) {
            rename->setEnabled(text != SystemSlots::NoBusModuleText);
            remove->setEnabled(SystemSlots::ModuleMayBeDeleted(BusSlot));
        }
        if (showPopup)
            showPopup(popup);
        Flags().SystemChanged = true;
    } catch (const std::exception&) {
        report("ErrMainDisplayPopupHandler");
    }
}

void SystemConfigurationView::ksdTree_KeyDown(int keyCode)
{
    try {
        QTreeWidgetItem* node = ksdTree_->currentItem();
        if (!node)
            return;
        const QString key = KeyOf(node);
        const QString text = node->text(0);
        if (key == QLatin1String("Top") || text.isEmpty() || text == SystemSlots::NoModuleText)
            return;
        // For the bus slot ModuleMayBeDeleted decides, and it also refuses an empty one. Empty
        // loop slots have already returned above.
        if (keyCode == Qt::Key_Delete && (key != QLatin1String("9_Mod") || SystemSlots::ModuleMayBeDeleted(BusSlot))) {
            SystemTreeSlot = static_cast<qint16>(SystemSlots::SlotOfKey(key));
            mnuDelete_Click();
        }
        if (keyCode == Qt::Key_F2 && text != SystemSlots::NoBusModuleText) {
            SystemTreeSlot = static_cast<qint16>(SystemSlots::SlotOfKey(key));
            mnuRename_Click();
        }
        Flags().SystemChanged = true;
    } catch (const std::exception&) {
        report("ErrMainksdTreeKeyDownHandler");
    }
}

void SystemConfigurationView::mnuRename_Click()
{
    try {
        QTreeWidgetItem* node = ksdTree_->currentItem();
        if (!node || node->text(0) == SystemSlots::NoModuleText || KeyOf(node) == QLatin1String("Top"))
            return;
        // SystemTreeSlot indexes the slot names below, so a value outside FirstSlot to BusSlot is
        // turned into a failure first.
        if (SystemTreeSlot < FirstSlot || SystemTreeSlot > BusSlot)
            throw Failure::subscriptOutOfRange();
        // The node normally reads "name [ id ]". It is cut down to the bare name so that the user
        // edits just that and the id cannot end up in the new name.
        node->setText(0, Slots().SlotModuleName[SystemTreeSlot]);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        // Set before the editor opens: editEnded ignores an editor that closes without it, and
        // eventFilter leaves Delete and F2 alone while it is set.
        renaming_ = true;
        ksdTree_->editItem(node);
    } catch (const std::exception&) {
        report("ErrMainmnuRenameClickHandler");
    }
}

void SystemConfigurationView::editEnded()
{
    // Lets one rename through once, even if the editor signals its closing again.
    if (!renaming_)
        return;
    renaming_ = false;
    QTreeWidgetItem* node = ksdTree_->currentItem();
    // After a cancelled edit this is the bare name that mnuRename_Click put there, so the rename
    // below stores the same name and the rebuilt tree shows the full text again.
    const QString text = node ? node->text(0) : QString();
    if (node)
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    // The trees are rebuilt once the editor has gone.
    QTimer::singleShot(0, this, [this, text] { ksdTree_AfterLabelEdit(text); });
}

void SystemConfigurationView::ksdTree_AfterLabelEdit(const QString& newString)
{
    try {
        // The rename comes before the switch so that the page is shown from the new name.
        RenameModule(SystemTreeSlot, newString);
        host_.switchToView(ViewPage::SystemConfiguration);
    } catch (const std::exception&) {
        report("ErrMainksdtreeAfterLabelEditHandler");
    }
}

void SystemConfigurationView::mnuDelete_Click()
{
    try {
        // When DeleteModule returns false the node keeps its text and image.
        if (!DeleteModule(SystemTreeSlot))
            return;
        QTreeWidgetItem* node = ksdTree_->currentItem();
        // The current node need not be that of SystemTreeSlot, so the right one is then looked up
        // by its key; otherwise another slot's node would be shown as empty.
        if (!node || SystemSlots::SlotOfKey(KeyOf(node)) != SystemTreeSlot) {
            for (QTreeWidgetItemIterator it(ksdTree_); *it; ++it)
                if (KeyOf(*it) == SystemSlots::NodeKey(SystemTreeSlot))
                    node = *it;
        }
        if (node) {
            // Read after the deletion, so NodeText gives the text of the slot as it now is.
            node->setText(0, SystemSlots::NodeText(SystemTreeSlot));
            SetImages(node, SystemSlots::ImageEmptySlot, SystemSlots::ImageEmptySlot);
        }
    } catch (const std::exception&) {
        report("ErrMainmnuDeleteClickHandler");
    }
}

// ------------------------------------------------------------------ events

bool SystemConfigurationView::eventFilter(QObject* watched, QEvent* event)
{
    // Events of the driver tree are observed and then passed on, so the tree still selects and
    // expands by itself.
    if (watched == trvViewport_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            trvMain_MouseDown(e->button(), e->position().toPoint());
            break;
        }
        case QEvent::MouseMove: trvMain_MouseMove(static_cast<QMouseEvent*>(event)->buttons()); break;
        case QEvent::MouseButtonRelease:
            // After the tree has handled the click (expanding, selecting).
            QTimer::singleShot(0, this, [this] { trvMain_Click(); });
            break;
        // Qt sends this event in place of the second press, so the press is recorded here as well;
        // trvMain_DblClick then runs after the tree has handled the event.
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            trvMain_MouseDown(e->button(), e->position().toPoint());
            QTimer::singleShot(0, this, [this] { trvMain_DblClick(); });
            break;
        }
        default: break;
        }
        return false;
    }
    if (watched == ksdViewport_) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            // A drag from elsewhere lacks the format and is left to the tree's own handling.
            if (e->mimeData()->hasFormat(QString::fromLatin1(DragMime))) {
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            ksdTree_DragOver(e->position().toPoint());
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!e->mimeData()->hasFormat(QString::fromLatin1(DragMime)))
                break;
            e->acceptProposedAction();
            // The position is copied out because the event no longer exists when the timer fires.
            const QPoint pos = e->position().toPoint();
            // The drop may ask questions: run it once the drag has ended.
            QTimer::singleShot(0, this, [this, pos] { ksdTree_DragDrop(pos); });
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::RightButton) {
                const QPoint pos = e->position().toPoint();
                // The menu opens after this event has been handled; returning true keeps the tree
                // from acting on the right press too.
                QTimer::singleShot(0, this, [this, pos] { ksdTree_MouseDown(Qt::RightButton, pos); });
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }
    // During a rename the keys belong to the editor, where Delete must remove a character and not
    // the module.
    if (watched == ksdTree_ && event->type() == QEvent::KeyPress && !renaming_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        ksdTree_KeyDown(key);
        // Delete and F2 end here; other keys go on to the tree, so the arrow keys still move the
        // selection.
        return key == Qt::Key_Delete || key == Qt::Key_F2;
    }
    return QObject::eventFilter(watched, event);
}

// Connects the page to the main window through a hook. Nothing is built until the hook first runs,
// when of creates the view; later runs fill the same one again.
void InstallSystemConfigurationView()
{
    Hooks().LoadViewSystemConfiguration = [](ViewHost& host) {
        SystemConfigurationView::of(host).LoadViewSystemConfiguration();
    };
}
