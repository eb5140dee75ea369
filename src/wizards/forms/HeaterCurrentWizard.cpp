/*
 * Builds the wizard's screens from the table HeaterCurrentItems and keeps their controls in step
 * with a HeaterCurrentModel. User input goes into the model through the signal handlers, and
 * ScreenChange and showFields bring the model's state back: the first sets captions, frame,
 * buttons and focus, the second the field contents. Form_Load must succeed before the window is
 * run. Exceptions from the model's opening, filling, stepping and finishing are caught here and
 * reported, so they do not reach the event loop.
 */
#include "wizards/forms/HeaterCurrentWizard.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

// A text that cannot be looked up becomes an empty caption, so a failed lookup does not break off
// a screen change halfway.
QString textOr(const QString& key)
{
    try {
        return LangText(key);
    } catch (const std::exception&) {
        return QString();
    }
}

// The busy pointer for one step, restored on every way out.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

wizHCConfiguration::wizHCConfiguration(QWidget* parent)
    : WizardFrame(parent, QStringLiteral("wizHCConfiguration"), QStringLiteral("WizHCClabel1"),
                  QStringLiteral("lblDesc"))
{
    QHash<int, QGridLayout*> grids;
    QHash<int, int> rows;
    for (int n = 1; n <= 6; ++n) {
        QWidget* frame = addScreen(QStringLiteral("Screen%1").arg(n));
        frames_.insert(n, frame);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(8, 12, 8, 8);
        grid->setHorizontalSpacing(16);
        grid->setColumnStretch(1, 1);
        grids.insert(n, grid);
    }
    for (const HeaterCurrentItem& item : HeaterCurrentItems()) {
        const QString id = QString::fromLatin1(item.id);
        // Rows are counted per frame from 0 while label names count from 1: the first item of
        // frame 3 sits in grid row 0 and is labelled lblscreen3lbl1. ScreenChange rebuilds these
        // names by walking the same table, so both loops must count alike.
        const int row = rows[item.frame]++;
        auto* label = new QLabel;
        const QString labelName = QStringLiteral("lblscreen%1lbl%2").arg(item.frame).arg(row + 1);
        label->setObjectName(labelName);
        labels_.insert(labelName, label);
        grids[item.frame]->addWidget(label, row, 0);
        QWidget* field = nullptr;
        switch (item.kind) {
        case HeaterCurrentItem::List: {
            // There is one HCInputRange pointer, so the item table may hold only one List item; a
            // second would replace the first here.
            HCInputRange = new QComboBox;
            HCInputRange->setEditable(false);
            onListChange(HCInputRange, [this, id](const QString& chosen) { model_.field(id).text = chosen; });
            field = HCInputRange;
            break;
        }
        case HeaterCurrentItem::Number: {
            auto* box = new QLineEdit;
            box->setFixedWidth(140);
            // textEdited fires for typing but not for setText, so values written by showFields or
            // leave are not sent back to the model. The id is captured by value because the
            // handler outlives this loop pass.
            connect(box, &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { model_.field(id).text = text; });
            addNumberBox(box, [this, id] { leave(id); });
            boxes_.insert(id, box);
            field = box;
            break;
        }
        case HeaterCurrentItem::Check: {
            auto* check = new QCheckBox;
            connect(check, &QCheckBox::clicked, this, [this, id](bool on) { model_.field(id).checked = on; });
            checks_.insert(id, check);
            checkLabels_.insert(id, label);
            field = check;
            break;
        }
        }
        field->setObjectName(QString::fromLatin1(item.field));
        grids[item.frame]->addWidget(field, row, 1, Qt::AlignLeft);
    }
    // By now rows holds each frame's item count, which is also the index of the first free row;
    // stretching that row pushes the fields to the top.
    for (auto it = grids.begin(); it != grids.end(); ++it)
        it.value()->setRowStretch(rows[it.key()], 1);
}

// The two traps differ: a failed open ends the wizard, while a failed fillScreen is reported and
// the window still opens with whatever the model holds.
bool wizHCConfiguration::Form_Load()
{
    try {
        BusyPointer busy;
        model_.open(State().CurrentSlot);
    } catch (const std::exception&) {
        report("ErrwizHCConfigurationWizardFormLoad");
        return false;
    }
    ScreenChange();
    try {
        model_.fillScreen();
    } catch (const std::exception&) {
        report("ErrHCConfigurationWizardsScreenChangeHandler");
    }
    showFields();
    return true;
}

void wizHCConfiguration::ScreenChange()
{
    const QString title = textOr(QStringLiteral("HCCWZ2"));
    setWindowTitle(title);
    this->title()->setText(title);
    setButtonCaptions();
    // An empty description key leaves the previous screen's description standing.
    const HeaterCurrentScreen s = model_.screen();
    if (!s.descriptionKey.isEmpty())
        description()->setText(textOr(s.descriptionKey));
    showScreen(frames_.value(s.frame));
    int row = 0;
    for (const HeaterCurrentItem& item : HeaterCurrentItems())
        if (item.frame == s.frame)
            labels_.value(QStringLiteral("lblscreen%1lbl%2").arg(s.frame).arg(++row))
                ->setText(textOr(QString::fromLatin1(item.labelKey)));
    cmdCalibPrev->setEnabled(s.back);
    cmdCalibNext->setEnabled(s.next);
    cmdCalibFinish->setEnabled(s.finish);
    // The screen's first field takes the focus.
    QList<QWidget*> fields;
    for (const HeaterCurrentItem& item : HeaterCurrentItems())
        if (item.frame == s.frame)
            fields << (item.kind == HeaterCurrentItem::List ? static_cast<QWidget*>(HCInputRange)
                       : item.kind == HeaterCurrentItem::Number
                           ? static_cast<QWidget*>(boxes_.value(QString::fromLatin1(item.id)))
                           : static_cast<QWidget*>(checks_.value(QString::fromLatin1(item.id))));
    focusFirstField(fields);
}

// Puts the model's fields into the controls.
void wizHCConfiguration::showFields()
{
    for (const HeaterCurrentItem& item : HeaterCurrentItems()) {
        const QString id = QString::fromLatin1(item.id);
        const HeaterCurrentModel::Field f = model_.field(id);
        switch (item.kind) {
        case HeaterCurrentItem::List: {
            // Signals are held back during the refill so that clearing and filling the list is not
            // taken for a choice and written into the model. The copy f keeps the text to select.
            const QSignalBlocker block(HCInputRange);
            HCInputRange->clear();
            HCInputRange->addItems(f.entries);
            selectExactly(HCInputRange, f.text);
            break;
        }
        case HeaterCurrentItem::Number:
            if (boxes_[id]->text() != f.text)
                boxes_[id]->setText(f.text);
            break;
        case HeaterCurrentItem::Check:
            // The handler listens to clicked, which setChecked does not emit, so nothing returns
            // to the model from here.
            checks_[id]->setChecked(f.checked);
            checks_[id]->setVisible(f.visible);
            checkLabels_[id]->setVisible(f.visible);
            break;
        }
    }
}

void wizHCConfiguration::leave(const QString& itemId)
{
    // The counter is read before the model handles the entry, because that call can itself change
    // the screen; comparing afterwards shows whether a full redraw is needed. The model returns
    // the text the box has to show, which differs from the typed text when the entry was altered
    // or put back.
    const int counter = model_.screenCounter();
    QLineEdit* box = boxes_.value(itemId);
    const QString typed = box->text();
    const QString shown = model_.leave(itemId, typed);
    if (typed != shown)
        box->setText(shown);
    // The heater period put back shows screen 6 again.
    if (model_.screenCounter() != counter || (itemId == QLatin1String("WizHC12") && typed != shown)) {
        ScreenChange();
        showFields();
    }
}

// A failure is only remembered at first. The window is redrawn from the state the model was left
// in, and the message comes after that, so the user reads it over the matching screen.
void wizHCConfiguration::onNext()
{
    bool failed = false;
    try {
        model_.next();
    } catch (const std::exception&) {
        failed = true;
    }
    ScreenChange();
    showFields();
    if (failed)
        report("ErrHCConfigurationWizardsScreenChangeHandler");
}

// Follows the same order as onNext: step, redraw, then report.
void wizHCConfiguration::onBack()
{
    bool failed = false;
    try {
        model_.back();
    } catch (const std::exception&) {
        failed = true;
    }
    ScreenChange();
    showFields();
    if (failed)
        report("ErrHCConfigurationWizardsScreenChangeHandler");
}

// Only an empty refusal closes the window as accepted; an exception or a refusal text leaves it
// open for corrections. The busy pointer lives inside the try block, so the normal pointer is back
// before either message appears.
void wizHCConfiguration::onFinish()
{
    QString refusal;
    try {
        BusyPointer busy;
        refusal = model_.finish();
    } catch (const std::exception&) {
        report("ErrHCConfigurationWizFinishClickHandler");
        return;
    }
    if (!refusal.isEmpty()) {
        Prompt::msgBox(refusal, Prompt::OKOnly | Prompt::Exclamation, textOr(QStringLiteral("HCCWZ2")));
        return;
    }
    accept();
}

void ShowHeaterCurrentWizard(ViewHost& host)
{
    wizHCConfiguration wizard(host.window());
    if (wizard.Form_Load())
        wizard.exec();
}
