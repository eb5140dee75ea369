#include "expert/forms/ExpertView.h"

#include "platform/forms/MainHooks.h"
#include "expert/ExpertEditing.h"
#include "expert/ExpertTree.h"
#include "expert/OnlineWrite.h"
#include "editing/RecordPlaces.h"
#include "editing/ValueEdit.h"
#include "expert/forms/frmCheckBox.h"
#include "expert/forms/frmIPAddress.h"
#include "expert/forms/frmWonlineDload.h"
#include "drivers/ControlType.h"
#include "drivers/NumberText.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"
#include "platform/forms/ViewPageLayout.h"
#include "system/forms/SystemTreeImages.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace SystemTree;

namespace {

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

QString text(const char* key) { return State().LanguageTexts.value(QString::fromLatin1(key)); }

} // namespace

ExpertView& ExpertView::of(ViewHost& host)
{
    QWidget* page = host.page(ViewPage::Expert);
    if (auto* view = page->findChild<ExpertView*>(QStringLiteral("ExpertView"), Qt::FindDirectChildrenOnly))
        return *view;
    return *new ExpertView(host);
}

ExpertView::ExpertView(ViewHost& host) : QObject(host.page(ViewPage::Expert)), host_(host)
{
    setObjectName(QStringLiteral("ExpertView"));
    execDialog = [](QDialog* d) { return d->exec(); };
    buildPage();
    // Every command of the window finishes the open edit first.
    host_.setEditFinisher(ViewPage::Expert, [this] { return finishEdit(); });
}

void ExpertView::buildPage()
{
    trvExpert_ = new QTreeWidget;
    trvExpert_->setObjectName(QStringLiteral("trvExpert"));
    trvExpert_->setHeaderHidden(true);
    trvExpert_->setMinimumWidth(120);
    trvExpert_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvExpert_->setDragEnabled(false);
    // Long module names scroll rather than being cut short.
    trvExpert_->header()->setStretchLastSection(false);
    trvExpert_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    model_ = new ExpertGridModel(this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("MSFlexExpertData"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setMinimumSectionSize(20);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->setStyleSheet(QStringLiteral("QTableView { background: #FFFFFF; }"));
    grid_->setWordWrap(false);
    grid_->hide();
    // The grid's column, so the page keeps its shape while the grid is hidden.
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(grid_);
    std::tie(header_, gridHeader_) = BuildTwoColumnPage(host_.page(ViewPage::Expert), "splitExpert", "lblExpertOne",
                                                        trvExpert_, "lblExpertTwo", right);
    layoutColumns();

    txtValue_ = new QLineEdit(grid_->viewport());
    txtValue_->setObjectName(QStringLiteral("txtValue"));
    txtValue_->setMaxLength(50);
    txtValue_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; }"));
    txtValue_->hide();
    txtValue_->installEventFilter(this);
    connect(txtValue_, &QLineEdit::textEdited, this, [this] { ValueEdited = true; });

    auto* box = new QComboBox(grid_->viewport());
    box->setObjectName(QStringLiteral("cboValue"));
    box->setEditable(false);
    QPalette white = box->palette();
    white.setColor(QPalette::Button, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    box->setPalette(white);
    box->hide();
    box->installEventFilter(this);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        if (state.ComboEditArmed)
            ValueEdited = true;
    });
    // A pick (a click in the list, Return in it, a typed first letter) is
    // stored at once; the box tells of it once the entry is chosen. A pick
    // the device did not take leaves the editor open on it.
    connect(box, &QComboBox::activated, this, [this] {
        if (cboValue_->isVisible() && listChanged() && closeListEditor(true, true))
            grid_->setFocus(Qt::OtherFocusReason);
    });
    cboValue_ = box;

    grid_->viewport()->installEventFilter(this);
    // The keyboard: Return on a node shows its grid, F2 or Return on a row
    // opens its value's editor.
    grid_->installEventFilter(this);
    trvExpert_->installEventFilter(this);
    // A click in the tree finishes the open edit before it acts.
    trvExpert_->viewport()->installEventFilter(this);
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { MSFlexExpertData_Click(index.row(), index.column()); });
    connect(grid_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        // A scroll by the user moves the cells under an open editor.
        if (txtValue_->isVisible() || cboValue_->isVisible())
            closeEditors();
    });
    // The grid shows the tree's current node, however it became current (a
    // click, an arrow key, a typed letter); a click on the current node
    // shows it again.
    connect(trvExpert_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { trvExpert_CurrentChanged(now, before); });
    connect(trvExpert_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item == currentAtPress_)
            trvExpert_Click();
    });
}

// Column widths by the header's resize modes: the four shown columns share
// the width; the editors' columns are never shown; the raw value only with
// Show all.
void ExpertView::layoutColumns()
{
    QHeaderView* h = grid_->horizontalHeader();
    const QAction* all = host_.action(QStringLiteral("mnuShowAll"));
    const bool showAll = all && all->isChecked();
    for (int c = ColRecord; c <= ColMinimum; ++c)
        grid_->setColumnHidden(c, true);
    grid_->setColumnHidden(ColRaw, !showAll);
    if (showAll) {
        h->setSectionResizeMode(ColAddress, QHeaderView::ResizeToContents);
        h->setSectionResizeMode(ColName, QHeaderView::Stretch);
        h->setSectionResizeMode(ColValue, QHeaderView::Stretch);
        h->setSectionResizeMode(ColUnits, QHeaderView::ResizeToContents);
        h->setSectionResizeMode(ColRaw, QHeaderView::Stretch);
    } else {
        for (int c = ColAddress; c <= ColUnits; ++c)
            h->setSectionResizeMode(c, QHeaderView::Stretch);
    }
}

ValueEditContext ExpertView::editContext(qint16 slot)
{
    ValueEditContext context = ValueEditContext::live(slot);
    if (online())
        context.writeToDevice = [this, slot](const DeviceWrite& w) { return writeOnline(slot, w); };
    return context;
}

bool ExpertView::online() const
{
    const QAction* a = host_.action(QStringLiteral("mnuWorkOnline"));
    return a && a->isChecked();
}

bool ExpertView::writeOnline(qint16 slot, const DeviceWrite& write)
{
    writeOutcomeUnknown_ = false;
    moduleMismatch_.clear();
    if (OnlineWriteRunning())
        return false;
    if (!progress_)
        progress_ = new frmWonlineDload(host_.window());
    BusyGuard busy(host_);
    progress_->started();
    // The link state comes after the loop-back test's wait: Work Online
    // switched off meanwhile has said offline, and so it stays.
    const OnlineWriteOutcome outcome = SendExpertValue(slot, write, [this](int panel, const QString& t) {
        if (panel != 2 || online())
            host_.setStatusText(panel, t);
    });
    if (outcome == OnlineWriteOutcome::Written) {
        progress_->tmrPbar->stop();
        progress_->close();
        return true;
    }
    // A write whose outcome is unknown is told by showRefusal, which knows
    // the values.
    writeOutcomeUnknown_ = outcome == OnlineWriteOutcome::LinkClosedDuringWrite;
    if (outcome == OnlineWriteOutcome::IdentityMismatch)
        moduleMismatch_ = ModuleNotConfiguredText(slot);
    else if (outcome == OnlineWriteOutcome::AddressLookupMissing)
        moduleMismatch_ = AddressLookupMissingText();
    progress_->failed(writeOutcomeUnknown_         ? QString()
                      : !moduleMismatch_.isEmpty() ? moduleMismatch_
                                                   : text(OnlineWriteFailureKey(outcome).toLatin1().constData()));
    return false;
}

qint16 ExpertView::rowSlot(int row) const
{
    const int module = model_->cell(row, ColAddress).section(QLatin1Char('.'), 0, 0).toInt();
    return static_cast<qint16>(module == 14 ? BusSlot : module);
}

void ExpertView::showRefusal(const ValueEditResult& result)
{
    if (result.ok())
        return;
    if (result.status == ValueEditStatus::NotWritten && writeOutcomeUnknown_ && result.descriptor) {
        const QString unknown = WriteOutcomeUnknownText(result.value, result.descriptor->default_value);
        host_.setStatusText(1, unknown);
        if (progress_)
            progress_->failed(unknown);
        return;
    }
    if (result.status == ValueEditStatus::NotWritten && !moduleMismatch_.isEmpty()) {
        host_.setStatusText(1, moduleMismatch_);
        return;
    }
    host_.setStatusText(1, ValueEditMessage(result));
}

frmWonlineDload* ExpertView::progressWindow() const { return progress_; }

QTreeWidgetItem* ExpertView::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(trvExpert_); *it; ++it)
        if (KeyOf(*it) == key)
            return *it;
    return nullptr;
}

void ExpertView::selectNode(const QString& key)
{
    if (QTreeWidgetItem* n = node(key))
        trvExpert_->setCurrentItem(n);
}

// ------------------------------------------------------------------ tree and grid

namespace {

// The modules of the slots, as a tree built now shows them.
QStringList slotModules()
{
    QStringList modules;
    for (int slot = 1; slot <= 9; ++slot)
        modules << Slots().SlotModuleType[slot];
    return modules;
}

} // namespace

void ExpertView::LoadViewExpert()
{
    try {
        // The switch to the view goes back to the node the user was at: its
        // key, while its slot still holds the module the tree showed there.
        const bool inFront = host_.currentView() == ViewPage::Expert;
        QString keep;
        if (QTreeWidgetItem* at = trvExpert_->currentItem(); inFront && at) {
            const qint16 slot = ExpertNodeKey::parse(KeyOf(at)).slot;
            const QStringList now = slotModules();
            if (slot < 1 || slot > 9
                || (builtModules_.size() == now.size() && builtModules_[slot - 1] == now[slot - 1]))
                keep = KeyOf(at);
        }
        closeEditors();
        model_->clear();
        header_->setText(text("ML5"));
        gridHeader_->clear();
        const QSet<QString> expanded = ExpandedNodes(trvExpert_);
        trvExpert_->clear();
        highlight_ = nullptr;
        currentAtPress_ = nullptr;
        builtModules_ = slotModules();
        const ExpertTree tree = LoadExpertTree(host_.currentView() == ViewPage::DataAssemblies);
        QHash<QString, QTreeWidgetItem*> items;
        for (const ExpertTreeNode& n : tree.nodes) {
            QTreeWidgetItem* parent = items.value(n.parentKey);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvExpert_);
            item->setData(0, KeyRole, n.key);
            item->setText(0, n.text);
            SetImages(item, n.image, n.selectedImage);
            items.insert(n.key, item);
        }
        if (QTreeWidgetItem* root = items.value(QStringLiteral("Top")); root && tree.expandRoot)
            root->setExpanded(true);
        if (tree.expandModules)
            for (auto it = items.cbegin(); it != items.cend(); ++it)
                if (it.key().contains(QLatin1String("Mod")))
                    it.value()->setExpanded(true);
        ExpandAgain(trvExpert_, expanded);
        if (!expanded.isEmpty())
            refreshNodeImages();
        layoutColumns();
        grid_->hide();
        if (!inFront)
            return;
        // The view opens with the keys in the tree, as a click there gives
        // them (however the view was chosen: menu keys, mouse, toolbar), on
        // a current node whose grid is shown, so the next arrow key moves on
        // from there.
        QTreeWidgetItem* current = items.value(keep);
        if (!current)
            current = trvExpert_->topLevelItem(0);
        if (current) {
            trvExpert_->setCurrentItem(current);
            trvExpert_->scrollToItem(current);
        }
        if (trvExpert_->isVisible())
            trvExpert_->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception&) {
        report("ErrMainLoadViewExpertHandler");
    }
}

void ExpertView::refreshNodeImages()
{
    for (QTreeWidgetItemIterator it(trvExpert_); *it; ++it) {
        QTreeWidgetItem* n = *it;
        const QString key = KeyOf(n);
        if (key == QLatin1String("Top") || key.mid(1, 4) == QLatin1String("_Mod") || n->childCount() == 0)
            continue;
        SetImages(n, n->isExpanded() ? 3 : 2, SelectedImageOf(n));
    }
}

void ExpertView::trvExpert_CurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    if (!now || movingTreeBack_)
        return;
    // Moving the highlight is a command like a click: the open edit is
    // stored first; a refused one keeps its editor, and the highlight goes
    // back to the node the grid shows.
    if (editorOpen() && !finishEdit()) {
        movingTreeBack_ = true;
        trvExpert_->setCurrentItem(before);
        movingTreeBack_ = false;
        return;
    }
    trvExpert_Click();
}

void ExpertView::trvExpert_Click()
{
    QTreeWidgetItem* selected = trvExpert_->currentItem();
    if (!selected)
        return;
    if (selected->text(0) == QLatin1String("No Module") || ModuleNodeShowsNothing(KeyOf(selected))) {
        // A node with no grid: no other node's rows stay beside it.
        hideGrid();
        return;
    }
    // The chosen node stays marked while the grid shows it.
    if (highlight_ && highlight_ != selected)
        highlight_->setFont(0, trvExpert_->font());
    highlight_ = selected;
    QFont bold = trvExpert_->font();
    bold.setBold(true);
    selected->setFont(0, bold);
    const QString key = KeyOf(selected);
    if (key == QLatin1String("Top")) {
        hideGrid();
        return;
    }
    if (!key.contains(QLatin1String("Cls")))
        refreshNodeImages();
    layoutColumns();
    const int oldTop = grid_->rowAt(0);
    // A list that did not load shows the node with no rows.
    const GridFillOutcome outcome = FillExpertGrid(*model_, key, state);
    grid_->show();
    // A module's node whose records all sit in its classes shows no rows:
    // the user is still asked to choose a class.
    askForAClass(model_->rowCount() == 0);
    if (outcome == GridFillOutcome::Failed)
        return;
    if (model_->rowCount() > 0 && !grid_->currentIndex().isValid())
        grid_->selectionModel()->setCurrentIndex(model_->index(0, ColAddress), QItemSelectionModel::NoUpdate);
    if (oldTop > 0 && model_->rowCount() > oldTop && grid_->rowAt(0) != oldTop)
        grid_->scrollTo(model_->index(oldTop, ColAddress), QAbstractItemView::PositionAtTop);
    if (txtValue_->isVisible() && TextEditRow == 0)
        putAway(txtValue_);
    // The right-hand header names the module, class and instance shown.
    QStringList path;
    for (QTreeWidgetItem* n = selected; n && n->parent(); n = n->parent())
        path.prepend(n->text(0));
    gridHeader_->setText(path.join(QStringLiteral("  \u203a  ")));
}

void ExpertView::hideGrid()
{
    model_->clear();
    gridHeader_->clear();
    grid_->hide();
    askForAClass(true);
}

void ExpertView::askForAClass(bool noGrid)
{
    // Only the view in front speaks (a save refills the grid behind others).
    if (host_.currentView() != ViewPage::Expert)
        return;
    const QString choose = text("SBAR6");
    if (noGrid)
        host_.setStatusText(1, choose);
    else if (host_.statusText(1) == choose)
        host_.setStatusText(1, QString());
}

void ExpertView::mnuShowAll_Click()
{
    try {
        if (QAction* all = host_.action(QStringLiteral("mnuShowAll")))
            all->setChecked(!all->isChecked());
        closeEditors();
        trvExpert_Click();
        layoutColumns();
    } catch (const std::exception&) {
        report("ErrMainmnuShowAllClickHandler");
    }
}

void ExpertView::MSFlexExpertData_MouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        Flags().RightButtonDown = true;
}

void ExpertView::MSFlexExpertData_Click(int row, int column)
{
    if (Flags().RightButtonDown) {
        Flags().RightButtonDown = false;
        return;
    }
    openCell(row, column);
}

void ExpertView::openCell(int row, int column)
{
    if (ValueCommitBusy)
        return;
    try {
        closeEditors();
        if (row < 0 || row >= model_->rowCount())
            return;
        // The row is chosen with the current cell where it is put (a key
        // works on the value cell, a click on the cell clicked).
        grid_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        host_.setStatusText(1, QString());
        PresentParameterID = model_->cell(row, ColValue);
        state.GridJustFilled = false;
        if (column != ColValue)
            return;
        if (!RowEditable(model_->cell(row, ColAccess))) {
            // A read-only row opens nothing, and the status bar says why.
            host_.setStatusText(1, QStringLiteral("%1 is read-only").arg(model_->cell(row, ColName)));
            return;
        }
        SelectedValueRow = row + 1;
        switch (EditorFor(model_->cell(row, ColControl), model_->cell(row, ColValue))) {
        case ExpertEditor::AlarmMask: openAlarmEditor(row); return;
        case ExpertEditor::IpAddress: openIpEditor(row); return;
        case ExpertEditor::Text: openTextEditor(row); return;
        case ExpertEditor::List: openListEditor(row); break;
        case ExpertEditor::None: break;
        }
        layoutColumns();
    } catch (const std::exception&) {
        report("ErrMainMSFlexExpertDataClickHandler");
    }
}

void ExpertView::placeOver(QWidget* editor, int row)
{
    const QModelIndex cell = model_->index(row, ColValue);
    grid_->setCurrentIndex(cell);
    grid_->scrollTo(cell);
    QRect r = grid_->visualRect(cell);
    if (editor == cboValue_)
        r.setHeight(std::max(r.height(), cboValue_->sizeHint().height()));
    editor->setGeometry(r);
}

// ------------------------------------------------------------------ text editor

void ExpertView::openTextEditor(int row)
{
    TextEditRow = row + 1;
    placeOver(txtValue_, row);
    txtValue_->setText(model_->cell(row, ColValue));
    txtValue_->show();
    txtValue_->raise();
    txtValue_->setFocus(Qt::MouseFocusReason);
    txtValue_->selectAll();
    ValueEdited = false;
    textOpened_.start();
}

void ExpertView::txtValue_LostFocus() { commitTextEditor(false); }

bool ExpertView::commitTextEditor(bool keepOnRefusal)
{
    if (ValueCommitBusy)
        return false;
    ValueCommitBusy = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {ValueCommitBusy};
    if (TextEditRow == 0 || !ValueEdited) {
        TextEditRow = 0;
        putAway(txtValue_);
        return true;
    }
    if (!keepOnRefusal)
        putAway(txtValue_);
    const int row = TextEditRow - 1;
    const qint16 slot = rowSlot(row);
    OutsideValues outside;
    ReplacedValues replaced;
    try {
        outside = ValuesOutsideLimits(slot);
        ValueEditContext context = editContext(slot);
        const ValueEditResult result =
            EditParameterValue(context, model_->cell(row, ColRecord).toInt(), txtValue_->text());
        if (!result.ok()) {
            showRefusal(result);
            if (keepOnRefusal) {
                refuseInEditor(row, txtValue_);
                return false;
            }
            TextEditRow = 0;
            return false;
        }
        replaced = result.replaced;
        ValueEdited = false;
    } catch (const std::exception&) {
        report("ErrMaintxtValueLostFocusHandler");
    }
    TextEditRow = 0;
    putAway(txtValue_);
    ValueCommitBusy = false;
    trvExpert_Click();
    nameValuesOutside(slot, outside, replaced);
    return true;
}

void ExpertView::refuseInEditor(int row, QWidget* editor)
{
    // The status bar has the refusal's words (showRefusal); the box says
    // them with the row's name, and what happens now.
    Prompt::msgBox(model_->cell(row, ColName) + QStringLiteral(": ") + host_.statusText(1)
                       + QStringLiteral("\r\nThe value stays in its editor: change it, or press Esc to keep the "
                                        "stored value."),
                   Prompt::OKOnly | Prompt::Exclamation);
    if (editor->isVisible()) {
        // The keys go back to the editor, also from the progress window a
        // refused online write left open in front.
        editor->activateWindow();
        editor->setFocus(Qt::OtherFocusReason);
        if (editor == txtValue_)
            txtValue_->selectAll();
    }
}

void ExpertView::putAway(QWidget* editor)
{
    // The window's focus child, also while a menu or the progress window is
    // in front: the keys come back there.
    const QWidget* keys = grid_->window()->focusWidget();
    puttingAway_ = true;
    if (keys && (keys == editor || editor->isAncestorOf(keys)) && grid_->isVisible())
        grid_->setFocus(Qt::OtherFocusReason);
    editor->hide();
    puttingAway_ = false;
}

bool ExpertView::editorOpen() const { return TextEditRow != 0 || txtValue_->isVisible() || cboValue_->isVisible(); }

bool ExpertView::finishEdit()
{
    if ((TextEditRow != 0 || txtValue_->isVisible()) && !commitTextEditor(true))
        return false;
    return closeListEditor(true, true);
}

void ExpertView::leaveEditor(int step, bool toEditor)
{
    const int row = (TextEditRow != 0 ? TextEditRow : SelectedValueRow) - 1;
    if (!finishEdit())
        return;
    grid_->setFocus(Qt::OtherFocusReason);
    if (model_->rowCount() == 0)
        return;
    // On to the next row (the next that opens an editor, past read-only
    // ones, when `toEditor`); with none that way the editor's own row stays
    // current.
    int next = std::clamp(row, 0, model_->rowCount() - 1);
    for (int k = row + step; k >= 0 && k < model_->rowCount(); k += step) {
        if (!toEditor || rowOpensEditor(k)) {
            next = k;
            break;
        }
    }
    grid_->setCurrentIndex(model_->index(next, ColValue));
}

bool ExpertView::rowOpensEditor(int row) const
{
    return RowEditable(model_->cell(row, ColAccess))
           && EditorFor(model_->cell(row, ColControl), model_->cell(row, ColValue)) != ExpertEditor::None;
}

void ExpertView::nameValuesOutside(qint16 slot, const OutsideValues& before, const ReplacedValues& replaced,
                                   const KeptValues& kept)
{
    if (const QString message = EditOutcomeMessage(slot, replaced, before, kept); !message.isEmpty())
        Prompt::msgBox(message, Prompt::OKOnly | Prompt::Exclamation);
}

// ------------------------------------------------------------------ list editor

void ExpertView::openListEditor(int row)
{
    cboValue_->blockSignals(true);
    cboValue_->clear();
    for (const ValueListEntry& e : ListEditorEntries(State().CurrentSlot, model_->cell(row, ColRecord)))
        cboValue_->addItem(e.description);
    listOpenIndex_ = cboValue_->findText(PresentParameterID, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cboValue_->setCurrentIndex(listOpenIndex_);
    cboValue_->blockSignals(false);
    placeOver(cboValue_, row);
    ValueEdited = false;
    state.ComboEditArmed = true;
    cboValue_->show();
    cboValue_->raise();
    cboValue_->setFocus(Qt::MouseFocusReason);
}

bool ExpertView::listChanged() const
{
    return cboValue_->currentIndex() >= 0 && cboValue_->currentIndex() != listOpenIndex_;
}

bool ExpertView::cboValue_Commit()
{
    ValueEdited = true;
    if (!state.ComboEditArmed || SelectedValueRow == 0)
        return true;
    const int row = SelectedValueRow - 1;
    const qint16 slot = rowSlot(row);
    OutsideValues outside;
    ReplacedValues replaced;
    KeptValues kept;
    try {
        outside = ValuesOutsideLimits(slot);
        const qint32 record = model_->cell(row, ColRecord).toInt();
        ValueEditContext context = editContext(slot);
        const ValueEditResult result = EditParameterValue(context, record, cboValue_->currentText());
        if (!result.ok()) {
            showRefusal(result);
            return false;
        }
        replaced = result.replaced;
        kept = result.kept;
        ValueEdited = false;
        listOpenIndex_ = cboValue_->currentIndex();
        NoteUnitSwitch(state, slot, record);
    } catch (const std::exception&) {
        report("ErrMaincboValueClickHandler");
    }
    // The refill converts a range to new units: what lies outside is
    // named after it.
    trvExpert_Click();
    nameValuesOutside(slot, outside, replaced, kept);
    return true;
}

bool ExpertView::closeListEditor(bool commitChange, bool keepOnRefusal)
{
    if (closingList_)
        return false;
    if (!cboValue_->isVisible() && !state.ComboEditArmed)
        return true;
    closingList_ = true;
    bool stored = true;
    if (commitChange && state.ComboEditArmed && listChanged())
        stored = cboValue_Commit();
    closingList_ = false;
    if (!stored && keepOnRefusal && SelectedValueRow != 0) {
        refuseInEditor(SelectedValueRow - 1, cboValue_);
        return false;
    }
    state.GridJustFilled = false;
    state.ComboEditArmed = false;
    putAway(cboValue_);
    return stored;
}

void ExpertView::closeEditors()
{
    if (txtValue_->isVisible() || TextEditRow != 0)
        txtValue_LostFocus();
    closeListEditor(true);
}

// ------------------------------------------------------------------ dialogs

void ExpertView::openAlarmEditor(int row)
{
    bool heaterBreak = false;
    QString word = PresentParameterID;
    try {
        heaterBreak = HasHeaterBreakAlarms(Slots().SlotModuleType[State().CurrentSlot]);
    } catch (const std::exception&) {
        word.clear(); // the dialog reports its failed opening
    }
    frmCheckBox dialog(word, heaterBreak, host_.window());
    // OK with every box as it opened stores nothing, as an editor left
    // unchanged does.
    if (execDialog(&dialog) != QDialog::Accepted || !dialog.changed())
        return;
    qint16 slot = 0;
    OutsideValues outside;
    ReplacedValues replaced;
    try {
        slot = rowSlot(row);
        outside = ValuesOutsideLimits(slot);
        ValueEditContext context = editContext(slot);
        const ValueEditResult result =
            EditParameterValue(context, model_->cell(row, ColRecord).toInt(), QString::number(dialog.word()));
        showRefusal(result);
        replaced = result.replaced;
    } catch (const std::exception&) {
        report("ErrCheckBoxOKClickHandler");
    }
    model_->refresh();
    if (slot != 0)
        nameValuesOutside(slot, outside, replaced);
}

void ExpertView::openIpEditor(int row)
{
    int first = -1;
    const auto isIp = [this](int k) { return IsControlType(model_->cell(k, ColControl), QLatin1String("IP")); };
    if (!FindIpPair(row, model_->rowCount(), isIp, first)) {
        report("ErrIPAddressFormLoadHandler");
        return;
    }
    frmIPAddress dialog(model_->cell(first, ColValue), model_->cell(first + 1, ColValue), host_.window());
    if (execDialog(&dialog) != QDialog::Accepted || !dialog.changed())
        return;
    qint16 slot = 0;
    OutsideValues outside;
    ReplacedValues replaced;
    try {
        slot = rowSlot(first);
        outside = ValuesOutsideLimits(slot);
        ValueEditContext context = editContext(slot);
        ValueEditResult high = PrepareValueEdit(context, model_->cell(first, ColRecord).toInt(), dialog.firstHalf());
        ValueEditResult low =
            PrepareValueEdit(context, model_->cell(first + 1, ColRecord).toInt(), dialog.secondHalf());
        if (!high.ok() || !low.ok()) {
            showRefusal(high.ok() ? low : high);
            return;
        }
        // Both halves or neither: the second write is not sent when the
        // first one failed.
        if (!WriteValueEdit(context, high) || !WriteValueEdit(context, low)) {
            showRefusal(high.ok() ? low : high);
            return;
        }
        replaced = StoreValueEdit(context, high);
        replaced += StoreValueEdit(context, low);
    } catch (const std::exception&) {
        report("ErrIPAddressOKClickHandler");
    }
    model_->refresh();
    if (slot != 0)
        nameValuesOutside(slot, outside, replaced);
}

// ------------------------------------------------------------------ events

namespace {

// Return or Enter (of the keypad too) without Ctrl, Alt or Shift.
bool isReturn(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

// Where an open editor's key leaves for: Tab the next row that opens an
// editor, Shift+Tab the one before, past read-only rows; Down the very next
// row, Up the one before, as the grid's own arrow keys go. No step for any
// other key.
struct RowMove {
    int step = 0;
    bool toEditor = false; // past the rows that open no editor
};

RowMove rowMove(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (held != Qt::NoModifier)
        return {};
    switch (key->key()) {
    case Qt::Key_Tab: return {key->modifiers() & Qt::ShiftModifier ? -1 : 1, true};
    case Qt::Key_Backtab: return {-1, true};
    case Qt::Key_Down: return {1, false};
    case Qt::Key_Up: return {-1, false};
    default: return {};
    }
}

// An editor's focus gone to another window, a pop-up menu or the menu bar
// (Alt, or a menu's Alt+letter, gives the menu bar the focus before its menu
// opens): no leaving of the edit, which a command chosen there finishes
// first, with the refusal's box, as every other command does.
bool leftForCommand(const QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason: return true;
    default: return false;
    }
}

// F4, or Alt+Down: the keys that open a list.
bool listKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_F4 && held == Qt::NoModifier)
           || (key->key() == Qt::Key_Down && held == Qt::AltModifier);
}

// A character typed on the grid (no Ctrl, Alt or Meta): it starts an edit.
bool typedCharacter(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString t = key->text();
    return held == Qt::NoModifier && t.size() == 1 && t[0].isPrint();
}

// F6, or Shift+F6: the key that switches the keys between the panes.
bool paneKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return key->key() == Qt::Key_F6 && held == Qt::NoModifier;
}

} // namespace

bool ExpertView::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    if (watched == trvExpert_)
        used = treeEvent(event);
    else if (watched == trvExpert_->viewport())
        used = treeViewportEvent(event);
    else if (watched == grid_)
        used = gridEvent(event);
    else if (watched == grid_->viewport())
        used = gridViewportEvent(event);
    else if (watched == txtValue_)
        used = textEditorEvent(event);
    else if (watched == cboValue_)
        used = listEditorEvent(event);
    return used || QObject::eventFilter(watched, event);
}

void ExpertView::keysToTree()
{
    if (!finishEdit())
        return;
    if (QTreeWidgetItem* current = trvExpert_->currentItem())
        trvExpert_->scrollToItem(current);
    trvExpert_->setFocus(Qt::OtherFocusReason);
}

bool ExpertView::treeEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isReturn(key)) {
        trvExpert_Click();
        return true;
    }
    if (paneKey(key)) {
        // On to the grid's current cell, when the node shows a grid.
        if (grid_->isVisible())
            grid_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

bool ExpertView::treeViewportEvent(QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    // A click in the tree stores the open edit first; a refused one keeps
    // the editor and the click does nothing.
    if (editorOpen() && !finishEdit())
        return true;
    currentAtPress_ = trvExpert_->currentItem();
    return false;
}

bool ExpertView::gridViewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        MSFlexExpertData_MouseDown(static_cast<QMouseEvent*>(event)->button());
    return false;
}

bool ExpertView::gridEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key an open editor passes on (one it has no use for: PgDown in a
    // text, Left in a list) is not the grid's: the current row never moves
    // under an open editor.
    if (!grid_->hasFocus())
        return editorOpen();
    // F2, Return or Space on a row opens its value's editor, as a click on
    // the value cell does, with the same checks; a typed character opens it
    // with that character typed, as in a spreadsheet.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = grid_->currentIndex();
    const bool space = key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier;
    if ((key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) || isReturn(key) || space) {
        if (current.isValid())
            openCell(current.row(), ColValue);
        return true;
    }
    if (paneKey(key)) {
        keysToTree();
        return true;
    }
    if (listKey(key)) {
        // F4 or Alt+Down on a list row opens its editor with the list shown,
        // as in the open editor; elsewhere they are the grid's.
        if (!current.isValid()
            || EditorFor(model_->cell(current.row(), ColControl), model_->cell(current.row(), ColValue))
                   != ExpertEditor::List)
            return false;
        openCell(current.row(), ColValue);
        if (cboValue_->isVisible())
            cboValue_->showPopup();
        return true;
    }
    if (typedCharacter(key)) {
        if (!current.isValid())
            return true;
        openCell(current.row(), ColValue);
        QWidget* editor = nullptr;
        if (TextEditRow == current.row() + 1 && txtValue_->isVisible())
            editor = txtValue_;
        else if (cboValue_->isVisible())
            editor = cboValue_;
        if (editor) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(editor, &typed);
        }
        return true;
    }
    return false;
}

bool ExpertView::keyOfClosedEditor(QWidget* editor, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || editor->isVisible())
        return false;
    // A closed editor takes no keys, even when the window hands it the focus
    // back (a menu closing gives it to the widget that had it): the key is
    // the grid's, as if no editor had been open.
    grid_->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(grid_, event);
    return true;
}

bool ExpertView::leavingKey(QWidget* editor, const QKeyEvent* key)
{
    // Up and Down in the list editor are the list's own: they pick the
    // entry above or below, which is stored at once.
    if (const RowMove move = rowMove(key); move.step != 0 && (move.toEditor || editor != cboValue_)) {
        leaveEditor(move.step, move.toEditor);
        return true;
    }
    if (paneKey(key)) {
        keysToTree();
        return true;
    }
    return false;
}

bool ExpertView::textEditorEvent(QEvent* event)
{
    if (keyOfClosedEditor(txtValue_, event))
        return true;
    const bool opening = textOpened_.isValid() && textOpened_.elapsed() < QApplication::doubleClickInterval();
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && opening) {
        // The rest of the double-click that opened the editor keeps the
        // whole value chosen, so that typing replaces all of it.
        if (event->type() == QEvent::MouseButtonDblClick)
            textOpened_.invalidate();
        txtValue_->selectAll();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A refused value stays in its editor, with the box Tab gives.
            if (commitTextEditor(true))
                grid_->setFocus(Qt::OtherFocusReason); // the keyboard goes on in the grid
            return true;
        }
        if (leavingKey(txtValue_, key))
            return true;
        if (key->key() == Qt::Key_Escape) {
            // Esc leaves the cell as it was.
            TextEditRow = 0;
            ValueEdited = false;
            putAway(txtValue_);
            return true;
        }
        const QString t = key->text();
        const bool engineering = PresentParameterID.contains(QLatin1String("Engineering_Units"));
        if (t.size() == 1 && t[0].isPrint()) {
            const QChar entered =
                TextEditorKey(t[0], LocaleSeparator(), engineering, txtValue_->text(), txtValue_->selectionStart(),
                              static_cast<int>(txtValue_->selectedText().size()));
            if (entered.isNull())
                return true;
            if (entered != t[0]) {
                // The "." key in a comma locale: the separator goes in.
                txtValue_->insert(QString(entered));
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Another window in front, or a menu, leaves the edit open: a
        // command chosen there finishes it first; so does the tree's press,
        // which a refused edit stops.
        const QWidget* now = QApplication::focusWidget();
        const bool intoTree = now && (now == trvExpert_ || trvExpert_->isAncestorOf(now));
        if (TextEditRow != 0 && !puttingAway_ && !leftForCommand(static_cast<QFocusEvent*>(event)) && !intoTree)
            txtValue_LostFocus();
    }
    return false;
}

bool ExpertView::listEditorEvent(QEvent* event)
{
    if (keyOfClosedEditor(cboValue_, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (leavingKey(cboValue_, key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (closeListEditor(true, true))
                grid_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeListEditor(false);
            grid_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The list's own drop-down taking the focus is no leaving.
        const QWidget* popup = cboValue_->view()->window();
        const QWidget* now = QApplication::focusWidget();
        const bool intoList = popup->isVisible() || (now && (now == popup || popup->isAncestorOf(now)));
        if (!puttingAway_ && !leftForCommand(static_cast<QFocusEvent*>(event)) && !intoList && cboValue_->isVisible())
            closeListEditor(true);
    }
    return false;
}

void InstallExpertView()
{
    Hooks().LoadViewExpert = [](ViewHost& host) { ExpertView::of(host).LoadViewExpert(); };
    Hooks().trvExpert_Click = [](ViewHost& host) { ExpertView::of(host).trvExpert_Click(); };
    Hooks().mnuShowAll_Click = [](ViewHost& host) { ExpertView::of(host).mnuShowAll_Click(); };
}
