/*
 * Shows a LoopWizardModel on ten screens and hands user actions back to it. The constructor builds
 * the controls for the fields from the LoopField table, and each handler passes its entry to the
 * model and then calls render, which copies the whole model state into the window. No rule about
 * values is decided here, so an entry that changes other fields shows up in them at the next
 * render. Form_Load has to succeed before the window is run, and Finish closes it only when the
 * model agrees.
 */
#include "wizards/forms/LoopConfigurationWizard.h"

#include "platform/forms/ViewHost.h"
#include "wizards/forms/WizardLaunchers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

// The fixed unit labels of screen 9.
const char* unitOf(LoopField f)
{
    switch (f) {
    case LoopField::PBand1:
    case LoopField::PBand2:
    case LoopField::Bias: return "%";
    case LoopField::Reset:
    case LoopField::Rate: return "sec";
    // Null tells the constructor to put no unit label in the third column.
    default: return nullptr;
    }
}

} // namespace

WizLConfiguration1::WizLConfiguration1(QWidget* parent)
    : WizardFrame(parent, QStringLiteral("WizLConfiguration1"), QStringLiteral("WizLClabel1"),
                  QStringLiteral("lblCalibText"))
{
    for (int n = 1; n <= 10; ++n)
        screens_[n] = addScreen(n <= 9 ? QStringLiteral("screen%1").arg(n) : QStringLiteral("screen10"));

    // Registers each caption under its object name, which is the key render uses to find its text
    // in the model's labels.
    auto label = [this](QGridLayout* grid, int row, const QString& name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        labels_.insert(name, l);
        grid->addWidget(l, row, 0);
        return l;
    };

    // Screen 1: the loop boxes.
    auto* grid1 = new QGridLayout(screens_[1]);
    label(grid1, 0, QStringLiteral("lblCalib1"));
    for (int k = 1; k <= 4; ++k) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("chkloop%1").arg(k));
        chkloop_[k] = box;
        grid1->addWidget(box, k, 0);
        // clicked comes from the user only, so the setChecked calls in render do not start this
        // handler again.
        connect(box, &QCheckBox::clicked, this, [this, k](bool ticked) {
            model_.loopClicked(k, ticked);
            render();
        });
    }
    grid1->setRowStretch(5, 1);

    // Screens 2 to 9: a caption and a control per row.
    std::array<QGridLayout*, 10> grids {};
    // Counts the fields placed on each screen so far, starting at zero. The third field of a
    // screen goes to row 2 and leaves the count at 3, which the last loop uses as the empty row to
    // stretch.
    std::array<int, 10> rows {};
    for (int n = 2; n <= 9; ++n) {
        grids[n] = new QGridLayout(screens_[n]);
        grids[n]->setColumnStretch(1, 1);
    }
    for (int i = 0; i < LoopFieldCount; ++i) {
        // The index doubles as the enum value, so LoopField must run without gaps from 0 to
        // LoopFieldCount - 1. The controls_ array and the model's fields share this index, and
        // render relies on that.
        const LoopField f = static_cast<LoopField>(i);
        const LoopFieldInfo& info = InfoOf(f);
        QGridLayout* grid = grids[info.screen];
        const int row = rows[info.screen]++;
        const QString name = QString::fromLatin1(info.name);
        QWidget* w = nullptr;
        switch (info.kind) {
        case LoopFieldKind::List: {
            auto* list = new QComboBox;
            // Leaving the list stores its text just as a pick does, through the same model call.
            const auto leave = [this, f, list] {
                model_.listLeft(f, list->currentText());
                render();
            };
            addListBox(list, leave);
            // A pick is stored at once, and the screen shows what it stored
            // (a new sensor's range), not what it showed before.
            onListChange(list, [this, f](const QString& chosen) {
                model_.listLeft(f, chosen);
                render();
            });
            w = list;
            break;
        }
        case LoopFieldKind::Number: {
            auto* box = new QLineEdit;
            // A number reaches the model when the box is left, not at each keystroke, so a
            // half-typed value is not judged.
            addNumberBox(box, [this, f, box] {
                model_.numberLeft(f, box->text());
                render();
            });
            w = box;
            break;
        }
        case LoopFieldKind::Check: {
            auto* box = new QCheckBox;
            connect(box, &QCheckBox::clicked, this, [this, f](bool ticked) {
                model_.checkClicked(f, ticked);
                render();
            });
            w = box;
            break;
        }
        }
        w->setObjectName(name);
        controls_[i] = w;
        if (f == LoopField::TurnOff) {
            // The box carries its own caption.
            labels_.insert(name, nullptr);
            grid->addWidget(w, row, 1);
        } else {
            label(grid, row, QString::fromLatin1(info.labelName));
            grid->addWidget(w, row, 1);
        }
        if (const char* unit = unitOf(f))
            grid->addWidget(new QLabel(QString::fromLatin1(unit)), row, 2);
        // The field is built like the others, so that its slot in controls_ is filled, but it is
        // hidden together with its caption, and render leaves its enabled state alone.
        if (f == LoopField::ManuallyTune) {
            w->setVisible(false);
            labels_.value(QString::fromLatin1(info.labelName))->setVisible(false);
        }
    }
    for (int n = 2; n <= 9; ++n)
        grids[n]->setRowStretch(rows[n], 1);
}

// Nothing is reported here when Load fails; the caller only learns that the window must not be
// shown.
bool WizLConfiguration1::Form_Load(const QString& nodeKey)
{
    if (!model_.Load(nodeKey))
        return false;
    render();
    return true;
}

// Runs after each user action and must therefore not cause one itself: lists are filled with
// signals blocked, and check boxes are heard through clicked, which setChecked does not emit.
void WizLConfiguration1::render()
{
    const LoopWizardModel& m = model_;
    setWindowTitle(m.caption);
    title()->setText(m.caption);
    description()->setText(m.description);
    for (QPushButton* b : {cmdCalibHelp, cmdCalibCancel, cmdCalibPrev, cmdCalibNext, cmdCalibFinish})
        if (m.labels.contains(b->objectName()))
            b->setText(m.labels.value(b->objectName()));
    cmdCalibPrev->setEnabled(m.backEnabled);
    cmdCalibNext->setEnabled(m.nextEnabled);
    cmdCalibFinish->setEnabled(m.finishEnabled);
    // The entry for TurnOff is null because that box holds its own caption, hence the pointer
    // test; its text is set further down. A label the model has no text for keeps the one it has.
    for (auto it = labels_.constBegin(); it != labels_.constEnd(); ++it)
        if (it.value() && m.labels.contains(it.key()))
            it.value()->setText(m.labels.value(it.key()));
    for (int k = 1; k <= 4; ++k) {
        // Unlike the labels above, a loop box without a text in the model gets an empty caption.
        chkloop_[k]->setText(m.labels.value(QStringLiteral("chkloop%1").arg(k)));
        chkloop_[k]->setChecked(m.loopTicked[k]);
        chkloop_[k]->setEnabled(m.loopEnabled[k]);
    }
    for (int i = 0; i < LoopFieldCount; ++i) {
        const LoopFieldState& s = m.fields[i];
        QWidget* w = controls_[i];
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            const QSignalBlocker block(list);
            list->clear();
            list->addItems(s.entries);
            selectExactly(list, s.text);
        } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            // Written only on a difference, because setText moves the cursor to the end and drops
            // the selection even when the text is the same.
            if (box->text() != s.text)
                box->setText(s.text);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(s.checked);
        }
        if (static_cast<LoopField>(i) != LoopField::ManuallyTune)
            w->setEnabled(s.enabled);
    }
    if (auto* turnOff = qobject_cast<QCheckBox*>(control(LoopField::TurnOff)))
        turnOff->setText(m.labels.value(QStringLiteral("TurnOff")));
    // A number outside 1 to 10 falls back to screen 1, which keeps the array access in range: 0
    // and 11 both show the first screen.
    const int n = m.ScreenNumber >= 1 && m.ScreenNumber <= 10 ? m.ScreenNumber : 1;
    showScreen(screens_[n]);
    // A screen opens with its first field focused (an edit that redraws
    // the same screen leaves the focus where the user put it).
    if (n != focusedScreen_) {
        focusedScreen_ = n;
        focusScreen(n);
    }
}

// Screen 10 has no entry fields, so the list passed on is empty there.
void WizLConfiguration1::focusScreen(int n)
{
    QList<QWidget*> fields;
    if (n == 1) {
        for (int k = 1; k <= 4; ++k)
            fields << chkloop_[k];
    } else if (n <= 9) {
        for (const LoopField f : FieldsOfScreen(n))
            fields << control(f);
    }
    focusFirstField(fields);
}

void WizLConfiguration1::onNext()
{
    model_.Next();
    render();
}

void WizLConfiguration1::onBack()
{
    model_.Back();
    render();
}

// A refusal redraws the window instead of closing it, so whatever the model changed while refusing
// becomes visible.
void WizLConfiguration1::onFinish()
{
    if (model_.Finish())
        accept();
    else
        render();
}

void ShowLoopConfigurationWizard(ViewHost& host, const QString& nodeKey)
{
    WizLConfiguration1 wizard(host.window());
    if (wizard.Form_Load(nodeKey))
        wizard.exec();
}

// Must run before the launcher table is asked for this kind. Running it again merely assigns the
// same entry anew.
void InstallLoopConfigurationWizard()
{
    Launchers().byKind[WizardKind::LoopConfiguration] = [](ViewHost& host, const QString& key) {
        ShowLoopConfigurationWizard(host, key);
    };
}
