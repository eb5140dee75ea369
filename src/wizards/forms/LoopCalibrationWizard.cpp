/*
 * Leads the user through choosing a loop and phase, entering an access code and running the
 * calibration, with a LoopCalibrationModel deciding the sequence. The controls write into the
 * model, and ScreenChange shows the model's current screen. The calibration runs inside onNext, so
 * other handlers can be entered while that call is still on the stack; they test running() first.
 * Cancelling therefore only sets cancelRequested_, which the run reads through a callback, and
 * onNext closes the window once the run has returned.
 */
#include "wizards/forms/LoopCalibrationWizard.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A failed lookup gives an empty text, so a caption cannot break off a screen change.
QString textOr(const QString& key)
{
    try {
        return LangText(key);
    } catch (const std::exception&) {
        return QString();
    }
}

QLabel* newLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

WizLCalibration1::WizLCalibration1(QWidget* parent)
    : WizardFrame(parent, QStringLiteral("WizLCalibration1"), QStringLiteral("WizLClabel1"),
                  QStringLiteral("lblCalibText"))
{
    // Screens 2 and 3 title the band with the chosen loop and phase.
    auto* band = qobject_cast<QVBoxLayout*>(title()->parentWidget()->layout());
    WizLClabel2 = newLabel("WizLClabel2");
    WizLClabel3 = newLabel("WizLClabel3");
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSizeF(11);
    WizLClabel2->setFont(f);
    WizLClabel3->setFont(f);
    // The layout taken from the title's parent must be a QVBoxLayout, as the cast above expects.
    // The two lines go below the title and stay hidden until screen 2.
    band->addWidget(WizLClabel2);
    band->addWidget(WizLClabel3);
    WizLClabel2->hide();
    WizLClabel3->hide();

    screen1 = addScreen(QStringLiteral("screen1"));
    auto* g1 = new QGridLayout(screen1);
    g1->setContentsMargins(8, 12, 8, 8);
    g1->setHorizontalSpacing(16);
    Screen1lbl1 = newLabel("Screen1lbl1");
    Screen1lbl2 = newLabel("Screen1lbl2");
    SelectLoop = new QComboBox;
    SelectLoop->setObjectName(QStringLiteral("SelectLoop"));
    SelectPhase = new QComboBox;
    SelectPhase->setObjectName(QStringLiteral("SelectPhase"));
    SelectLoop->setMinimumWidth(180);
    SelectPhase->setMinimumWidth(180);
    g1->addWidget(Screen1lbl1, 0, 0);
    g1->addWidget(SelectLoop, 0, 1, Qt::AlignLeft);
    g1->addWidget(Screen1lbl2, 1, 0);
    g1->addWidget(SelectPhase, 1, 1, Qt::AlignLeft);
    g1->setColumnStretch(1, 1);
    g1->setRowStretch(2, 1);
    // Picks go straight into the model, where nextScreen and the band titles of screens 2 and 3
    // find them.
    onListChange(SelectLoop, [this](const QString& chosen) { model_.loop = chosen; });
    onListChange(SelectPhase, [this](const QString& chosen) { model_.phase = chosen; });

    screen2 = addScreen(QStringLiteral("screen2"));
    auto* g2 = new QGridLayout(screen2);
    g2->setContentsMargins(8, 12, 8, 8);
    g2->setHorizontalSpacing(16);
    screen2lbl1 = newLabel("screen2lbl1");
    screen2lbl1->setWordWrap(true);
    CalibPassword = new QLineEdit;
    CalibPassword->setObjectName(QStringLiteral("CalibPassword"));
    CalibPassword->setFixedWidth(140);
    g2->addWidget(screen2lbl1, 0, 0);
    g2->addWidget(CalibPassword, 1, 0, Qt::AlignLeft);
    g2->setRowStretch(2, 1);
    // textChanged reports typed text and text set by code alike, so the model's access code
    // matches the box after either.
    connect(CalibPassword, &QLineEdit::textChanged, this, [this](const QString& t) { model_.accessCode = t; });

    Screen3 = addScreen(QStringLiteral("Screen3"));
    auto* v3 = new QVBoxLayout(Screen3);
    v3->setContentsMargins(8, 12, 8, 8);
    Screen3lbl1 = newLabel("Screen3lbl1");
    Screen3lbl1->setWordWrap(true);
    QFont status = Screen3lbl1->font();
    status.setBold(true);
    Screen3lbl1->setFont(status);
    v3->addWidget(Screen3lbl1);
    v3->addStretch(1);
}

// Must return true before the window is run: the first ScreenChange, which fills the lists and
// captions, happens only after the model has opened.
bool WizLCalibration1::Form_Load(const QString& nodeKey)
{
    try {
        model_.open(nodeKey, State().CurrentSlot);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrLoopCalibWizardFormLoad"));
        return false;
    }
    ScreenChange();
    return true;
}

void WizLCalibration1::showButtons()
{
    cmdCalibPrev->setEnabled(model_.back);
    cmdCalibNext->setEnabled(model_.next);
    cmdCalibFinish->setEnabled(model_.finish);
    cmdCalibCancel->setEnabled(model_.cancel);
}

// Shows the model's screen (the sequence itself runs from onNext).
void WizLCalibration1::ScreenChange()
{
    const QString title = textOr(QStringLiteral("LCBWZ1"));
    setWindowTitle(title);
    setButtonCaptions();
    switch (model_.screenCounter()) {
    case 1: {
        showScreen(screen1);
        this->title()->setText(title);
        this->title()->show();
        WizLClabel2->hide();
        WizLClabel3->hide();
        Screen1lbl1->setText(textOr(QStringLiteral("LCBWZ2")));
        Screen1lbl2->setText(textOr(QStringLiteral("LCBWZ3")));
        description()->setText(textOr(QStringLiteral("LCBWZ4")));
        // Both lists are refilled from the model, so their signals are blocked; otherwise clearing
        // a list could overwrite the very choice that is selected again below. The blockers end
        // with this case's braces, before the focus is set.
        const QSignalBlocker b1(SelectLoop), b2(SelectPhase);
        SelectLoop->clear();
        SelectLoop->addItems(model_.loops);
        selectExactly(SelectLoop, model_.loop);
        SelectPhase->clear();
        SelectPhase->addItems(model_.phases);
        selectExactly(SelectPhase, model_.phase);
        break;
    }
    case 2:
    case 3:
        // The two screens share the loop and phase titles, so one branch serves both and writes
        // the labels of each, shown or not. The status text comes from statusKey, which is why a
        // second call after the run shows how it ended.
        showScreen(model_.screenCounter() == 2 ? screen2 : Screen3);
        screen2lbl1->setText(textOr(QStringLiteral("LCBWZ5")));
        description()->setText(textOr(QStringLiteral("LCBWZ6")));
        WizLClabel2->setText(model_.loop + QLatin1Char(' ') + textOr(QStringLiteral("LCBWZ12")));
        WizLClabel3->setText(textOr(QStringLiteral("LCBWZ8")) + QLatin1Char(' ') + model_.phase);
        this->title()->hide();
        WizLClabel2->show();
        WizLClabel3->show();
        Screen3lbl1->setText(textOr(model_.statusKey));
        break;
    default: break;
    }
    showButtons();
    // The screen's first field, or (the run's screen) Next or Finish.
    switch (model_.screenCounter()) {
    case 1: focusFirstField({SelectLoop, SelectPhase}); break;
    case 2: focusFirstField({CalibPassword}); break;
    case 3: focusFirstField({}); break;
    default: break;
    }
}

// A refused step shows a message and leaves the screen as it is. On reaching screen 3 the screen
// is drawn first and the calibration then runs within this call, so the user sees it during the
// run; the second ScreenChange shows the final status and button states.
void WizLCalibration1::onNext()
{
    if (running())
        return;
    if (!model_.nextScreen()) {
        Prompt::msgBox(textOr(QStringLiteral("LCBWZ5")), Prompt::OKOnly, textOr(QStringLiteral("LCBWZ1")));
        return;
    }
    ScreenChange();
    if (model_.screenCounter() != 3)
        return;
    // Cleared before each run, so a cancel left from an earlier run cannot stop this one.
    cancelRequested_ = false;
    model_.runCalibration([this] { return cancelRequested_; });
    if (model_.ending == CalibrationEnding::Cancelled) {
        // The base class is called directly because there is no run left to stop; this class's own
        // reject would first ask running().
        QDialog::reject();
        return;
    }
    ScreenChange();
}

void WizLCalibration1::onBack()
{
    if (running())
        return;
    // The screen is redrawn whatever backScreen did, since the model alone decides where the user
    // now stands.
    model_.backScreen();
    ScreenChange();
}

void WizLCalibration1::onFinish()
{
    if (!running())
        accept();
}

void WizLCalibration1::reject()
{
    // Cancel, Escape: while the calibration runs they stop it, and the
    // window closes when it has stopped.
    if (running()) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void WizLCalibration1::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window, and with it the model and the flag the run is using,
    // alive until onNext regains control.
    if (running()) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The wizard lives on the stack and exec blocks until it closes, so the model is gone when this
// returns.
void ShowLoopCalibrationWizard(ViewHost& host, const QString& nodeKey)
{
    WizLCalibration1 wizard(host.window());
    if (wizard.Form_Load(nodeKey))
        wizard.exec();
}
