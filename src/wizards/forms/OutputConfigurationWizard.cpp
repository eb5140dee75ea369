/*
 * Builds the three pages of the output wizard and keeps them in step with an OutputWizardModel,
 * which decides what may be chosen. A field that loses the focus hands its text to the model, and
 * a button moves the model on; showModel then paints page, captions, lists, boxes and buttons from
 * the model's state. settingUp_ links the two directions: while showModel paints, the field
 * editors stand still, so painting does not write back. Form_Load has to open the model before the
 * dialog runs.
 */
#include "wizards/forms/OutputConfigurationWizard.h"

#include "model/Delay.h"
#include "model/ProgramState.h"
#include "platform/forms/ViewHost.h"
#include "wizards/forms/WizardLaunchers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// A lookup that throws gives an empty text, so a missing entry cannot break off the Finish step
// that asks for it.
QString textOr(const char* key)
{
    try {
        return LangText(QString::fromLatin1(key));
    } catch (const std::exception&) {
        return QString();
    }
}

// Indexed by grid row; with the column it makes a box's object name, so row 2, column 0 is
// "LoopAlarm_0".
const char* const RowArrays[AlarmRowCount] = {"Alarm1", "Alarm2", "LoopAlarm", "HHBAlarm", "LHBAlarm", "SCHBAlarm"};

// The busy pointer for one step, restored on every way out.
struct BusyPointer {
    // Qt keeps override cursors on a stack, so each instance must take off exactly the one it put
    // on; the destructor does so also when the step throws.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

WizOConfiguration1::WizOConfiguration1(QWidget* parent)
    : WizardFrame(parent, QStringLiteral("WizOConfiguration1"), QStringLiteral("WizLClabel1"),
                  QStringLiteral("lblCalibText"))
{
    // The name is also the key under which showModel looks for the label's caption, so it has to
    // match the model's caption key.
    auto newLabel = [this](const QString& name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        labels_.insert(name, l);
        return l;
    };
    // The settingUp_ test sits inside the editor, so it is made when the focus leaves, not when
    // the list is built. The closing false turns the number-key filter off, so that letters can
    // jump to an entry.
    auto newList = [this](const char* name, std::function<void(QComboBox*)> leave) {
        auto* list = new QComboBox;
        list->setObjectName(QString::fromLatin1(name));
        list->setEditable(false);
        list->setMinimumWidth(170);
        addListBox(
            list,
            [this, list, leave] {
                if (!settingUp_)
                    leave(list);
            },
            false);
        return list;
    };

    // A page of two lists, each beside its label.
    auto listPage = [&](int n, const char* label1, QComboBox* list1, const char* label2, QComboBox* list2) {
        // Pages count from 1, frames_ from 0: page 2 is frames_[1].
        frames_[n - 1] = addScreen(QStringLiteral("screen%1").arg(n));
        auto* grid = new QGridLayout(frames_[n - 1]);
        grid->addWidget(newLabel(QString::fromLatin1(label1)), 0, 0);
        grid->addWidget(list1, 0, 1, Qt::AlignLeft);
        grid->addWidget(newLabel(QString::fromLatin1(label2)), 1, 0);
        grid->addWidget(list2, 1, 1, Qt::AlignLeft);
        grid->setRowStretch(2, 1);
        grid->setContentsMargins(40, 20, 40, 8);
        grid->setHorizontalSpacing(16);
    };
    // The usage page (the type above the usage) and the loop page.
    OutputType = newList("OutputType", [this](QComboBox* l) {
        // The only list editor that paints again. The focus is already on its way to the control
        // the user went to; false keeps showModel from pulling it back to the first field.
        model_.leaveType(l->currentText());
        showModel(false);
    });
    OutputUsage = newList("OutputUsage", [this](QComboBox* l) { model_.leaveUsage(l->currentText()); });
    // The label numbers run against the rows: lbl2 stands beside the type in the upper row, and
    // showModel hides the two together.
    listPage(1, "lblscreen1lbl2", OutputType, "lblscreen1lbl1", OutputUsage);
    LoopList = newList("LoopList", [this](QComboBox* l) { model_.leaveLoop(l->currentText()); });
    OutputCycle = newList("OutputCycle", [this](QComboBox* l) { model_.leaveCycle(l->currentText()); });
    listPage(2, "lblscreen2lbl1", LoopList, "lblscreen2lbl2", OutputCycle);

    // The alarm page: a heading row "Loop 1 2 3 4", a line, six rows.
    frames_[2] = addScreen(QStringLiteral("screen3"));
    auto* grid3 = new QGridLayout(frames_[2]);
    grid3->setContentsMargins(40, 8, 40, 8);
    grid3->setHorizontalSpacing(18);
    QLabel* heading = newLabel(QStringLiteral("Label1"));
    heading->setText(QStringLiteral("Loop"));
    grid3->addWidget(heading, 0, 0);
    for (int c = 0; c < AlarmColumnCount; ++c) {
        auto* number = new QLabel(QString::number(c + 1));
        number->setAlignment(Qt::AlignCenter);
        grid3->addWidget(number, 0, c + 1);
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid3->addWidget(line, 1, 0, 1, AlarmColumnCount + 1);
    // The heading and the line take grid rows 0 and 1, so alarm row 0 lies in grid row 2; the
    // labels' names count from 1.
    for (int row = 0; row < AlarmRowCount; ++row) {
        grid3->addWidget(newLabel(QStringLiteral("lblscreen3lbl%1").arg(row + 1)), row + 2, 0);
        for (int c = 0; c < AlarmColumnCount; ++c) {
            auto* box = new QCheckBox;
            box->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(RowArrays[row])).arg(c));
            box->setEnabled(false);
            // `clicked` is not raised by setChecked, so showModel can tick boxes without storing
            // them as choices.
            connect(box, &QCheckBox::clicked, this, [this, row, c](bool on) { model_.setBox(row, c, on); });
            // Leaving any one box commits the whole grid, since leaveAlarmGrid takes neither row
            // nor column.
            addListBox(
                box,
                [this] {
                    if (!settingUp_)
                        model_.leaveAlarmGrid();
                },
                false);
            boxes_[row][c] = box;
            grid3->addWidget(box, row + 2, c + 1, Qt::AlignCenter);
        }
    }
    grid3->setColumnStretch(0, 1);
    grid3->setRowStretch(AlarmRowCount + 2, 1);
    resize(500, 440);
}

bool WizOConfiguration1::Form_Load(const QString& nodeKey)
{
    bool opened = false;
    {
        // The inner block takes the busy pointer away before the window is painted.
        BusyPointer busy;
        opened = model_.open(State().CurrentSlot, nodeKey);
    }
    if (opened)
        showModel();
    return opened;
}

void WizOConfiguration1::showModel(bool focusFirst)
{
    // The focus moves made here (the toolkit's, when a page with the focus
    // is put away, and ours) are no choice of the user: no editor runs.
    const QScopedValueRollback<bool> settingUp(settingUp_, true);
    const QHash<QString, QString>& captions = model_.captions();
    const QString title = captions.value(QStringLiteral("WizLClabel1"));
    setWindowTitle(title);
    this->title()->setText(title);
    setButtonCaptions();
    if (captions.contains(QStringLiteral("lblCalibText")))
        description()->setText(captions.value(QStringLiteral("lblCalibText")));
    // A label without a caption in the model keeps its text, as the heading "Loop" set in the
    // constructor does when the model has none for it.
    for (auto it = labels_.constBegin(); it != labels_.constEnd(); ++it)
        if (captions.contains(it.key()))
            it.value()->setText(captions.value(it.key()));

    const OutputWizardModel::Page page = model_.page();
    QWidget* frame = frames_[page == OutputWizardModel::Page::Usage  ? 0
                             : page == OutputWizardModel::Page::Loop ? 1
                                                                     : 2];
    showScreen(frame);

    auto fill = [](QComboBox* list, const OutputWizardModel::List& content) {
        // Adding entries to an emptied list makes the first one current. selectExactly replaces
        // that with the model's entry, or with no choice when `shown` is not among the entries;
        // the blocker keeps these steps silent.
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(content.entries);
        selectExactly(list, content.shown);
    };
    // Once hidden, OutputType is passed over by focusFirstField, and OutputUsage gets the focus.
    const bool typeList = model_.rule().typeList();
    OutputType->setVisible(typeList);
    labels_.value(QStringLiteral("lblscreen1lbl2"))->setVisible(typeList);
    if (page == OutputWizardModel::Page::Usage) {
        if (typeList)
            fill(OutputType, model_.typeList());
        fill(OutputUsage, model_.usageList());
    } else if (page == OutputWizardModel::Page::Loop) {
        fill(LoopList, model_.loopList());
        fill(OutputCycle, model_.cycleList());
    }
    for (int row = 0; row < AlarmRowCount; ++row)
        for (int c = 0; c < AlarmColumnCount; ++c) {
            boxes_[row][c]->setEnabled(model_.boxEnabled(row, c));
            boxes_[row][c]->setChecked(model_.box(row, c));
        }

    // The buttons must be set before the focus: on the alarm page focusFirstField picks between
    // Next and Finish by which is enabled.
    cmdCalibPrev->setEnabled(model_.backEnabled());
    cmdCalibNext->setEnabled(model_.nextEnabled());
    cmdCalibFinish->setEnabled(model_.finishEnabled());
    // onFinish turns these two off as well, so a refused Finish needs them back on here.
    cmdCalibHelp->setEnabled(true);
    cmdCalibCancel->setEnabled(true);
    // A list page's first list takes the focus; on the alarm page the
    // enabled one of Next and Finish does (never a box, whose loss of the
    // focus would build the words from boxes the user did not touch).
    if (focusFirst)
        focusFirstField(page == OutputWizardModel::Page::Usage  ? QList<QWidget*> {OutputType, OutputUsage}
                        : page == OutputWizardModel::Page::Loop ? QList<QWidget*> {LoopList, OutputCycle}
                                                                : QList<QWidget*> {});
}

void WizOConfiguration1::onNext()
{
    model_.next();
    showModel();
}

void WizOConfiguration1::onBack()
{
    model_.back();
    showModel();
}

void WizOConfiguration1::onFinish()
{
    // With Cancel off, Escape does nothing either, since the frame presses Cancel only while it is
    // enabled.
    for (QPushButton* b : {cmdCalibHelp, cmdCalibCancel, cmdCalibPrev, cmdCalibNext, cmdCalibFinish})
        b->setEnabled(false);
    description()->setText(textOr("LCWZ48"));
    bool done = false;
    {
        // The pointer is restored before the window closes or is painted again.
        BusyPointer busy;
        Delay(5);
        done = model_.finish();
        Delay(5);
    }
    if (done)
        accept();
    else
        showModel(); // refused or failed (reported): the wizard stays open
}

void ShowOutputConfigurationWizard(ViewHost& host, const QString& nodeKey)
{
    WizOConfiguration1 wizard(host.window());
    if (wizard.Form_Load(nodeKey))
        wizard.exec();
}

void InstallOutputConfigurationWizard()
{
    // Assigning to the kind's entry replaces an earlier opener, so a second call does no harm.
    Launchers().byKind[WizardKind::OutputConfiguration] = [](ViewHost& host, const QString& key) {
        ShowOutputConfigurationWizard(host, key);
    };
}
