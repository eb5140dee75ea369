/*
 * Shows the wizards as a tree beside a summary of the chosen node's slot, and opens the wizard a
 * node stands for. A click or a keyboard move ends in trvWizards_Click, which sets CurrentSlot and
 * fills the summary; a double click or Enter ends in trvWizards_DblClick, which sets the slot
 * again and runs an opener from Launchers() or a main-window hook. RightButtonDown and mouseDown_
 * carry what the mouse did from one event to the next. Openers and hooks have to be installed
 * beforehand, as a node without one opens nothing.
 */
#include "wizards/forms/WizardsView.h"

#include "documents/DocumentState.h"
#include "platform/forms/MainHooks.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"
#include "system/forms/SystemTreeImages.h"
#include "system/forms/wizCloneModule.h"
#include "wizards/WizardState.h"
#include "wizards/WizardsTree.h"
#include "wizards/forms/HeaterCurrentWizard.h"
#include "wizards/forms/LoopCalibrationWizard.h"
#include "wizards/forms/WizardLaunchers.h"

#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace SystemTree;

WizardLaunchers& Launchers() { return LayerState<WizardLaunchers>(); }

namespace {

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

QLabel* headerLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setFixedHeight(25);
    label->setStyleSheet(QStringLiteral("QLabel { background: #1d3f6e; color: white; padding-left: 6px; }"));
    return label;
}

// Gives an empty text when the lookup throws, so that one missing caption does not stop the page
// from loading.
QString textOr(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

// There is one view per page: it is searched for by name among the page's direct children and made
// on the first call. The constructor makes the page its parent, so the page owns the new object
// and the reference lasts as long as the page does.
WizardsView& WizardsView::of(ViewHost& host)
{
    QWidget* page = host.page(ViewPage::ConfigurationWizards);
    if (auto* view = page->findChild<WizardsView*>(QStringLiteral("WizardsView"), Qt::FindDirectChildrenOnly))
        return *view;
    return *new WizardsView(host);
}

WizardsView::WizardsView(ViewHost& host) : QObject(host.page(ViewPage::ConfigurationWizards)), host_(host)
{
    // `of` finds the view by this name; with another one, each call would build a second page.
    setObjectName(QStringLiteral("WizardsView"));
    buildPage();
    // Mouse events reach the tree's viewport while key events reach the tree itself, so both need
    // the filter. buildPage must have run, as it creates the tree.
    trvWizards_->viewport()->installEventFilter(this);
    trvWizards_->installEventFilter(this);
    trvWizards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click opens the wizard, so it must not fold or unfold the node too.
    trvWizards_->setExpandsOnDoubleClick(false);
    connect(trvWizards_, &QTreeWidget::itemClicked, this, [this] { trvWizards_Click(); });
    // A choice made with the keyboard counts as a click (a mouse choice is
    // handled by the click that follows the press).
    connect(trvWizards_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A null item means that the tree lost its current node, which is no choice and leaves
        // CurrentSlot alone.
        if (current && !mouseDown_)
            trvWizards_Click();
    });
}

// The page: the tree beside the summary, in the proportion 1 : 2.
void WizardsView::buildPage()
{
    QWidget* page = host_.page(ViewPage::ConfigurationWizards);
    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("splitConfigurationWizards"));
    split->setChildrenCollapsible(false);

    auto* left = new QWidget(split);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(2);
    header1_ = headerLabel(left, "lblConfigurationWizards1");
    trvWizards_ = new QTreeWidget(left);
    trvWizards_->setObjectName(QStringLiteral("trvWizards"));
    trvWizards_->setHeaderHidden(true);
    trvWizards_->setMinimumWidth(160);
    // Long wizard names scroll rather than being cut short.
    trvWizards_->header()->setStretchLastSection(false);
    trvWizards_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lv->addWidget(header1_);
    lv->addWidget(trvWizards_, 1);

    auto* right = new QWidget(split);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);
    header2_ = headerLabel(right, "lblConfigurationWizards2");
    auto* summary = new QWidget(right);
    summary->setObjectName(QStringLiteral("SSTabConfiguration"));
    summary->setStyleSheet(QStringLiteral("#SSTabConfiguration { background: white; border: 1px solid #9aa5b4; }"));
    auto* sv = new QVBoxLayout(summary);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(16);
    // The label pointers are taken by reference, so each call fills two of the view's members.
    auto row = [&](QLabel*& caption, QLabel*& value, const char* captionName, const char* valueName) {
        caption = new QLabel(summary);
        caption->setObjectName(QString::fromLatin1(captionName));
        value = new QLabel(summary);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, value);
    };
    row(lblModuleName_, lblZoneName_, "lblModuleName", "lblZoneName");
    row(lblModuleType_, lblZoneType_, "lblModuleType", "lblZoneType");
    row(lblModuleVersion_, lblZoneVersion_, "lblModuleVersion", "lblZoneVersion");
    sv->addLayout(form);
    sv->addStretch(1);
    rv->addWidget(header2_);
    rv->addWidget(summary, 1);

    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    // These are shares, not pixels: the splitter scales them to its width, so 900 pixels become
    // about 300 and 600. The stretch factors keep the proportion when the window is resized.
    split->setSizes({3000, 6000});
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    // A page filled while it is in front (the view's first switch) shows
    // its tree now, so that the keys can be given to it at once.
    split->show();
}

void WizardsView::setTexts()
{
    header1_->setText(textOr("ML3"));
    header2_->setText(textOr("WZ2"));
    lblModuleName_->setText(textOr("MAIN23"));
    lblModuleType_->setText(textOr("MAIN24"));
    lblModuleVersion_->setText(textOr("MAIN25"));
}

void WizardsView::clearSummary()
{
    lblZoneName_->clear();
    lblZoneType_->clear();
    lblZoneVersion_->clear();
}

// Walks the whole tree from the top and answers with the first node that has the key, or null when
// there is none.
QTreeWidgetItem* WizardsView::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(trvWizards_); *it; ++it)
        if (KeyOf(*it) == key)
            return *it;
    return nullptr;
}

void WizardsView::LoadViewWizards()
{
    setTexts();
    clearSummary();
    // Loaded while another view is in front, the page shows the product variant as the name until
    // the next choice or load clears it.
    if (host_.currentView() != ViewPage::ConfigurationWizards)
        lblZoneName_->setText(Documents().ProductVariant);
    // Clearing the tree and setting its current item would raise currentItemChanged, which counts
    // as a keyboard choice and would change CurrentSlot.
    const QSignalBlocker block(trvWizards_);
    // Has to be read before clear(), which deletes the items; the open nodes are put back by
    // ExpandAgain.
    const QSet<QString> expanded = ExpandedNodes(trvWizards_);
    trvWizards_->clear();
    // Declared outside the try, so that the catch can still show what was built before a failure.
    QVector<WizardNode> nodes;
    const auto show = [&] {
        QVector<QTreeWidgetItem*> items;
        for (const WizardNode& n : nodes) {
            // `parent` is an index into `nodes`, and a negative one makes a top node. A parent
            // must stand before its children: with parent 0 the node hangs under items[0], which
            // has to exist by then.
            auto* item = n.parent < 0 ? new QTreeWidgetItem(trvWizards_) : new QTreeWidgetItem(items[n.parent]);
            item->setData(0, KeyRole, n.key);
            item->setText(0, n.text);
            SetImages(item, n.picture, n.picture);
            items.append(item);
        }
        if (!items.isEmpty())
            items.first()->setExpanded(true);
        ExpandAgain(trvWizards_, expanded);
        // Away from the front no node stays current, so nothing counts as chosen.
        trvWizards_->setCurrentItem(nullptr);
        // In front (the switch to the view) the keys are the tree's, on the
        // top node, current but not chosen (the summary stays empty): the
        // next arrow key chooses the node it moves to.
        if (host_.currentView() == ViewPage::ConfigurationWizards && !items.isEmpty()) {
            trvWizards_->setCurrentItem(items.first(), 0, QItemSelectionModel::NoUpdate);
            if (trvWizards_->isVisible())
                trvWizards_->setFocus(Qt::OtherFocusReason);
        }
    };
    try {
        BuildWizardNodes(nodes);
        show();
    } catch (const std::exception&) {
        show(); // the nodes added before the failure stay
        report("ErrMainLoadViewWizardsHandler");
    }
}

void WizardsView::trvWizards_MouseDown(Qt::MouseButton button)
{
    // The mark stays until the next trvWizards_Click, which uses it up and does nothing else.
    if (button == Qt::RightButton)
        RightButtonDown = true;
}

void WizardsView::trvWizards_Click()
{
    // Returns before the summary is cleared, so a right click changes neither the summary nor
    // CurrentSlot.
    if (RightButtonDown) {
        RightButtonDown = false;
        return;
    }
    clearSummary();
    QTreeWidgetItem* item = trvWizards_->currentItem();
    // Without a current node the slot falls back to 0 and the summary stays empty.
    if (!item) {
        State().CurrentSlot = 0;
        return;
    }
    // The slot is worked out from the node's key together with its parent's; a top node passes an
    // empty parent key.
    const int slot = SlotOfNode(KeyOf(item), item->parent() ? KeyOf(item->parent()) : QString());
    State().CurrentSlot = static_cast<qint16>(slot);
    Wizards().SelectedModuleText = item->text(0);
    try {
        const ModuleSummary summary = SummaryOfSlot(slot, Wizards().SelectedModuleText);
        lblZoneName_->setText(summary.name);
        lblZoneType_->setText(summary.type);
        lblZoneVersion_->setText(summary.version);
    } catch (const std::exception&) {
        // Takes away a half-filled summary. CurrentSlot was set before the try and keeps the
        // node's slot.
        clearSummary(); // a failing step is skipped; nothing is reported
    }
}

void WizardsView::trvWizards_DblClick()
{
    try {
        host_.setStatusText(1, LangText(QStringLiteral("SBAR5")));
        QTreeWidgetItem* item = trvWizards_->currentItem();
        // The throw ends in the catch below, so opening without a current node is reported like
        // any other failure.
        if (!item)
            throw std::runtime_error("no node selected");
        const QString key = KeyOf(item);
        const WizardKind kind = WizardKindOfKey(key);
        // A node that stands for no wizard is left without a message.
        if (kind == WizardKind::None)
            return;
        // The wizard works on the slot of the node it was opened from, however
        // that node was chosen.
        State().CurrentSlot = static_cast<qint16>(SlotOfNode(key, item->parent() ? KeyOf(item->parent()) : QString()));
        // Reads CurrentSlot, so the slot must be set first. A text that is not empty is shown to
        // the user in place of the wizard.
        if (const QString kept = KeptModuleWizardText(kind, State().CurrentSlot); !kept.isEmpty()) {
            Prompt::msgBox(kept, Prompt::OKOnly | Prompt::Exclamation);
            return;
        }
        const WizardLaunchers& launchers = Launchers();
        // Stays empty when the map has no entry for the kind, and the test further down then opens
        // nothing.
        WizardOpener opener;
        switch (kind) {
        case WizardKind::BusSettings:
            // The form depends on the module in BusSlot, not on the node's slot: its type gives a
            // form name through the driver lookup, and the name gives the key into busSettings.
            opener = launchers.busSettings.value(BusSettingsWizardOf(
                Load_Driver_Lookup(Slots().SlotModuleType[BusSlot], QStringLiteral("Wizard_FileName"))));
            break;
        case WizardKind::SendRecipe:
            // The three hook cases return here, so they run without the busy hook and without
            // keysBackTo.
            if (Hooks().ShowSendRecipe)
                Hooks().ShowSendRecipe(host_);
            return;
        case WizardKind::ReadRecipe:
            if (Hooks().ShowReadRecipe)
                Hooks().ShowReadRecipe(host_);
            return;
        case WizardKind::PLCDetails:
            if (Hooks().ShowPLCDetails)
                Hooks().ShowPLCDetails(host_);
            return;
        default: opener = launchers.byKind.value(kind); break;
        }
        if (opener) {
            // While the wizard is open its logic (the working-set builds)
            // shows the busy pointer through this view's host.
            struct BusyHook {
                explicit BusyHook(ViewHost& host)
                {
                    // The lambda holds a reference to the host, so it must not outlive this call.
                    // The destructor removes it also when the opener throws.
                    Wizards().setBusyPointer = [&host](bool on) { host.setBusy(on); };
                }
                ~BusyHook() { Wizards().setBusyPointer = nullptr; }
            } hook(host_);
            opener(host_, key);
            // The key, not the item, is handed on: a wizard may have rebuilt the tree, and the old
            // item pointer would then be dangling.
            keysBackTo(key);
        }
    } catch (const std::exception&) {
        report("ErrMaintrvWizardsdblClickHandler");
    }
}

void WizardsView::keysBackTo(const QString& key)
{
    // A wizard that rebuilt the tree (the clone's Finish) left its top node
    // current; every other leaves the node as it was.
    QTreeWidgetItem* current = trvWizards_->currentItem();
    if (current && KeyOf(current) == key)
        return;
    QTreeWidgetItem* again = node(key);
    // The rebuilt tree may no longer hold the node; the tree's own current node then stays.
    if (!again)
        return;
    // Opens every ancestor, since a node under a closed parent would be out of sight.
    for (QTreeWidgetItem* p = again->parent(); p; p = p->parent())
        p->setExpanded(true);
    {
        // Without the blocker, currentItemChanged could run trvWizards_Click here and the call
        // below would run it a second time. The explicit call does not depend on mouseDown_.
        const QSignalBlocker block(trvWizards_);
        trvWizards_->setCurrentItem(again);
    }
    trvWizards_->scrollToItem(again);
    trvWizards_Click();
    if (trvWizards_->isVisible())
        trvWizards_->setFocus(Qt::OtherFocusReason);
}

bool WizardsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvWizards_->viewport()) {
        // The cast holds only for mouse events, so for other types the button is not read and
        // stays NoButton.
        const auto button = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                                    || event->type() == QEvent::MouseButtonDblClick
                                ? static_cast<QMouseEvent*>(event)->button()
                                : Qt::NoButton;
        if (event->type() == QEvent::MouseButtonPress) {
            // Set for any button, before the tree handles the press and moves its current item;
            // that move is then not taken for a keyboard choice.
            mouseDown_ = true;
            trvWizards_MouseDown(button);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            mouseDown_ = false;
            // The click that follows a right-button press: it only clears the
            // mark (the view reports no click of the right button itself).
            if (button == Qt::RightButton)
                trvWizards_Click();
        } else if (event->type() == QEvent::MouseButtonDblClick && button == Qt::LeftButton) {
            // The first click of the pair chose the node; the second opens it.
            trvWizards_DblClick();
            // Ends the event here, so the tree does not run its own double-click handling after
            // the wizard has closed.
            return true;
        }
    } else if (watched == trvWizards_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Other keys go on to the tree,
        // whose arrow keys move the current node.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            trvWizards_DblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InstallWizardsView()
{
    Hooks().LoadViewWizards = [](ViewHost& host) { WizardsView::of(host).LoadViewWizards(); };
    // A reference, not a copy: openers written into a copy would be lost on return.
    WizardLaunchers& l = Launchers();
    l.byKind[WizardKind::HeaterCurrent] = [](ViewHost& host, const QString&) { ShowHeaterCurrentWizard(host); };
    l.byKind[WizardKind::LoopCalibration] = [](ViewHost& host, const QString& key) {
        ShowLoopCalibrationWizard(host, key);
    };
    l.byKind[WizardKind::CloneModule] = [](ViewHost& host, const QString&) { ShowCloneModuleWizard(host); };
}
