/*
 * Runs the send and the read wizard with one dialog class, split by kind_ where they differ.
 * cmdNext_Click moves currentScreen_ and ScreenNavigation shows it: 1 the port settings, 2 the
 * protocol page, 3 the transfer itself, which runs to its end inside that same call. Cancel, Esc
 * and the close box can therefore arrive while the transfer is still on the stack; they raise the
 * cancel flags and hide the dialog or change its status, and the real close waits until
 * runTransferScreen has control again. The hooks and the progress callback point into the dialog
 * and must be cleared before it goes.
 */
#include "transfer/forms/TransferDialogs.h"

#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "documents/forms/frmProjectWizard.h"
#include "link/LinkState.h"
#include "link/PortSettings.h"
#include "link/forms/PropertiesDialog.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/forms/ButtonKeys.h"
#include "platform/forms/MainHooks.h"
#include "platform/forms/ViewHost.h"
#include "transfer/TransferState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

constexpr QSize DialogSize(470, 330);

// Unlike TransferText this lets the exception of a failed lookup through, so it belongs inside the
// try block of a handler, as all its callers here are.
QString lang(const char* key) { return LangText(QString::fromLatin1(key)); }

// The screen-wide hourglass for as long as it lives.
class Hourglass {
public:
    explicit Hourglass(bool on) : on_(on)
    {
        if (on_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Hourglass()
    {
        if (on_)
            QApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack and each set needs exactly one restore; a copy would
    // restore twice.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool on_;
};

QFrame* boxFrame(const char* name, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is autoDefault unless told otherwise and would take over Return on
    // getting the focus. Switched off here, so that cmdNext stays the default button.
    b->setAutoDefault(false);
    PressedByReturnWhenFocused(b);
    return b;
}

} // namespace

// Shown in the read dialog's status line and by the BusyGuard of a cancelled transfer. The text is
// fixed rather than looked up, so the cancel path cannot fail on a language key.
QString WaitingAfterCancelText()
{
    return QStringLiteral("Cancelled. Waiting for the device's answer to the request sent before the cancel...");
}

// The order matters: build() creates the labels that the hooks and openingSteps use. An error in
// openingSteps is reported and goes no further, so the dialog still opens, with whatever texts
// were set by then.
TransferDialog::TransferDialog(TransferKind kind, ViewHost& host) : QDialog(host.window()), kind_(kind), host_(host)
{
    const bool send = kind_ == TransferKind::Send;
    setObjectName(send ? QStringLiteral("frmSendRecipe") : QStringLiteral("frmReadRecipe"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    build();

    // The auto-detection reports into the settings line; the send dialog's
    // Cancel stops it.
    QPointer<QLabel> line(lblCommsSettings);
    // The hook is program-wide while the label belongs to this dialog. The QPointer turns null
    // once the label is destroyed, so a late report is dropped instead of written through a dead
    // pointer.
    auto show = [line](const QString& text) {
        if (line)
            line->setText(text);
    };
    auto& hooks = SerialLink().hooks;
    if (send) {
        hooks.sendCommsSettings = show;
        hooks.sendCancelled = [] { return Transfer().SendCancelled; };
    } else {
        hooks.readCommsSettings = show;
    }
    // Installed on the application because key events go to the focused child, not to the dialog;
    // eventFilter then picks out those of this window.
    qApp->installEventFilter(this);

    try {
        openingSteps();
    } catch (const std::exception&) {
        report("FormLoad");
    }
}

// Takes back everything outside the dialog that still refers to it: the event filter, the hooks of
// its own kind and, if a transfer is still attached, the callback that captured this.
TransferDialog::~TransferDialog()
{
    qApp->removeEventFilter(this);
    auto& hooks = SerialLink().hooks;
    if (kind_ == TransferKind::Send) {
        hooks.sendCommsSettings = nullptr;
        hooks.sendCancelled = nullptr;
    } else {
        hooks.readCommsSettings = nullptr;
    }
    if (progress_)
        progress_->changed = nullptr;
}

// Creates the widgets once, mostly without text; openingSteps and ScreenNavigation fill in the
// captions and choose what is visible. The object names depend on the kind, so code that finds a
// widget by name must use the name for that kind.
void TransferDialog::build()
{
    const bool send = kind_ == TransferKind::Send;
    lblHeader = label(send ? "lblSendConfig" : "lblReadOne", QString(), this);
    lblHeader->setAutoFillBackground(true);
    QPalette pal = lblHeader->palette();
    pal.setColor(QPalette::Window, Qt::white);
    lblHeader->setPalette(pal);
    lblHeader->setMargin(12);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);

    cheUsePrevious = new QCheckBox(this);
    cheUsePrevious->setObjectName(QStringLiteral("cheUsePrevious"));
    cheUsePrevious->setChecked(true);

    Shape2 = boxFrame("Shape2", this);
    lblPort = label("lblPort", QString(), Shape2);
    lblCommPortValue = label("lblCommPortValue", QString(), Shape2);
    lblBaud = label("lblBaud", QString(), Shape2);
    lblBaudRateValue = label("lblBaudRateValue", QString(), Shape2);
    lblParity = label("lblParity", QString(), Shape2);
    lblParityValue = label("lblParityValue", QString(), Shape2);
    lblAddress = label("lblAddress", QString(), Shape2);
    lblAddressValue = label("lblAddressValue", QString(), Shape2);
    auto* grid = new QGridLayout(Shape2);
    const QPair<QLabel*, QLabel*> rows[] = {{lblPort, lblCommPortValue},
                                            {lblBaud, lblBaudRateValue},
                                            {lblParity, lblParityValue},
                                            {lblAddress, lblAddressValue}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->setColumnStretch(1, 1);

    Shape1 = boxFrame("Shape1", this);
    lblProtocol1 = label("lblProtocol1", QString(), Shape1);
    lblProtocol1->setWordWrap(true);
    cmdSettings = button("cmdSettings", QStringLiteral("&Settings"), Shape1);
    auto* s1 = new QVBoxLayout(Shape1);
    s1->addWidget(lblProtocol1);
    s1->addWidget(cmdSettings, 0, Qt::AlignLeft);
    cmdAutoDetect = button("cmdAutoDetect", QStringLiteral("Auto Detect"), this);
    lblCommsSettings = label("lblCommsSettings", QString(), this);

    lblStatus = label(send ? "lblSendStatus" : "lblReadStatus", QString(), this);
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing() * 3);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pbarStep = new QProgressBar(this);
    pbarStep->setObjectName(send ? QStringLiteral("pbarSendConfig0") : QStringLiteral("pbarReadConfig"));
    lblStatus2 = label(send ? "lblSendStatus2" : "lblReadStatus2", QStringLiteral("Overall Progress"), this);
    pbarOverall = new QProgressBar(this);
    pbarOverall->setObjectName(send ? QStringLiteral("pbarSendConfig1") : QStringLiteral("pbarReadConfig2"));

    cmdHelp = button("cmdHelp", QStringLiteral("&Help"), this);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), this);
    cmdPrevious = button("cmdPrevious", QStringLiteral("< &Back"), this);
    cmdNext = button("cmdNext", QStringLiteral("&Next >"), this);
    cmdNext->setDefault(true);
    cmdNext->setAutoDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 4);
    body->addWidget(cheUsePrevious);
    body->addWidget(Shape2);
    body->addWidget(Shape1);
    body->addWidget(cmdAutoDetect, 0, Qt::AlignLeft);
    body->addWidget(lblCommsSettings);
    body->addWidget(lblStatus);
    body->addWidget(pbarStep);
    body->addWidget(lblStatus2);
    body->addWidget(pbarOverall);
    body->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 4, 14, 12);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblHeader);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    setFixedSize(DialogSize);

    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdAutoDetect, &QPushButton::clicked, this, [this] { cmdAutoDetect_Click(); });
    connect(cmdSettings, &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

QString TransferDialog::name() const
{
    return kind_ == TransferKind::Send ? QStringLiteral("SendRecipe") : QStringLiteral("ReadRecipe");
}

// Joins the handler name from the kind and the place: "FormLoad" in the send dialog gives
// "ErrSendRecipeFormLoadHandler".
void TransferDialog::report(const char* handler) const
{
    ReportError(Flags().ShowErrorMessages,
                QStringLiteral("Err") + name() + QString::fromLatin1(handler) + QStringLiteral("Handler"));
}

// A menu action that cannot be found counts as offline, so the monitor timer then stays stopped
// and the port is closed after a transfer.
bool TransferDialog::workOnline() const
{
    const QAction* online = host_.action(QStringLiteral("mnuWorkOnline"));
    return online && online->isChecked();
}

// Counterpart of the stop in openingSteps: the monitor poll rests while the dialog is open and
// resumes on closing if Work Online is on. The timer is found by its object name; without it
// nothing happens.
void TransferDialog::setMonitorTimerToOnlineState()
{
    QWidget* w = host_.window();
    QTimer* timer = w ? w->findChild<QTimer*>(QStringLiteral("tmrMonParameters")) : nullptr;
    if (!timer)
        return;
    if (workOnline())
        timer->start();
    else
        timer->stop();
}

// Puts the dialog back to screen 1, both when it opens and on Back, so everything here must bear
// being repeated. Clearing transferDone_ makes a finished transfer count as not yet run, and
// ScreenNavigation gives cmdNext its "Next" caption again after "Finish".
void TransferDialog::openingSteps()
{
    const bool send = kind_ == TransferKind::Send;
    if (!send)
        Transfer().ReadCancelled = false;
    if (QWidget* w = host_.window())
        if (auto* timer = w->findChild<QTimer*>(QStringLiteral("tmrMonParameters")))
            timer->stop();
    cheUsePrevious->setText(lang("RR1"));
    lblPort->setText(lang("RR4"));
    lblBaud->setText(lang("RR5"));
    lblParity->setText(lang("RR6"));
    lblAddress->setText(lang("RR7"));
    cmdPrevious->setText(lang("COMM9"));
    cmdNext->setText(lang("COMM10"));
    cmdCancel->setText(lang("COMM2"));
    cmdHelp->setText(lang("COMM5"));
    if (send) {
        cmdSettings->setText(lang("SR3"));
        cmdAutoDetect->setText(lang("SR4"));
        setWindowTitle(lang("FRM8"));
        lblHeader->setText(lang("FRM7"));
    }
    // The settings are copied into the labels here and nowhere else in the dialog, so a change
    // made on screen 2 appears after Back has run this again.
    const auto& c = State().comm;
    lblCommPortValue->setText(QString::number(c.CommPortNumber));
    lblBaudRateValue->setText(QString::number(c.BaudRate));
    lblParityValue->setText(c.ParityText);
    lblAddressValue->setText(QString::number(c.DeviceAddress));
    if (send)
        SerialLink().CommsFailed = false;
    transferDone_ = false;
    currentScreen_ = 1;
    ScreenNavigation();
    if (!send) {
        setWindowTitle(lang("FRM12"));
        lblHeader->setText(lang("FRM11"));
    }
    cmdPrevious->setEnabled(false);
    if (send)
        cmdCancel->setEnabled(true);
}

// Hides rather than disables. cmdAutoDetect and lblCommsSettings are not in the list: screen 1
// hides them itself, screen 2 shows them, and screen 3 hides them once the port is open.
void TransferDialog::DisableControls()
{
    for (QWidget* w : std::initializer_list<QWidget*> {cheUsePrevious, Shape2, lblProtocol1, cmdSettings, Shape1,
                                                       lblStatus, pbarStep, lblStatus2, pbarOverall})
        w->hide();
}

void TransferDialog::ScreenNavigation()
{
    DisableControls();
    switch (currentScreen_) {
    case 1:
        cheUsePrevious->show();
        Shape2->show();
        cmdAutoDetect->hide();
        lblCommsSettings->hide();
        break;
    case 2:
        lblProtocol1->setText(lang("RR13"));
        lblProtocol1->show();
        cmdSettings->show();
        Shape1->show();
        cmdAutoDetect->show();
        lblCommsSettings->show();
        break;
    // Returns past the button settings below: runTransferScreen sets the buttons itself and may
    // already have closed the dialog, and the lines below would turn "Finish" back into "Next".
    case 3: runTransferScreen(); return;
    default: return;
    }
    cmdNext->setEnabled(true);
    cmdNext->setText(lang("COMM10"));
    cmdPrevious->setEnabled(currentScreen_ == 2);
    cmdCancel->setEnabled(true);
}

void TransferDialog::showProgress(const TransferProgress& p)
{
    lblStatus->setText(p.status);
    // QProgressBar ignores a value outside its range and would stay at the old one, so the value
    // is clamped: 105 of 100 is drawn as 100. A negative maximum becomes 0, and Qt draws the range
    // 0 to 0 as a busy bar.
    auto set = [](QProgressBar* bar, const ProgressBarValue& v) {
        const int maximum = std::max(0, v.maximum);
        bar->setRange(0, maximum);
        bar->setValue(std::clamp(v.value, 0, maximum));
    };
    set(pbarStep, p.step);
    set(pbarOverall, p.overall);
    cmdCancel->setEnabled(p.cancelEnabled);
}

// Holds just the two callbacks that the link status needs, so the cancel path can use it as well.
// The others stay empty, which RunTransferScreen allows by testing each before the call;
// runTransferScreen adds them.
TransferScreenHost TransferDialog::linkHost()
{
    TransferScreenHost h;
    h.workOnline = [this] { return workOnline(); };
    h.setLinkStatus = [this](const QString& text) { host_.setStatusText(2, text); };
    return h;
}

void TransferDialog::runTransferScreen()
{
    const bool send = kind_ == TransferKind::Send;
    // Lives on this stack frame, and progress_ lends it to the cancel handlers while the transfer
    // runs. It starts from what the widgets show, so the first change does not redraw them with
    // the record's defaults.
    TransferProgress progress;
    progress.step = {pbarStep->value(), pbarStep->maximum()};
    progress.overall = {pbarOverall->value(), pbarOverall->maximum()};
    progress.status = lblStatus->text();
    progress_ = &progress;
    // The transfer writes into `progress`; the dialog shows it while it is
    // open (a Cancel that closes the dialog clears this).
    progress.changed = [this, &progress] { showProgress(progress); };

    // Empty until transferStarts fills it, and only for a send, so no hourglass shows while the
    // port is being opened. Being an optional, it restores the cursor on an exception too.
    std::optional<Hourglass> hourglass;
    TransferScreenHost h = linkHost();
    h.loadAllViewSimple = [this] { host_.loadAllViewSimple(); };
    h.showSystemConfiguration = [this] { host_.switchToView(ViewPage::SystemConfiguration); };
    h.enableViewButtons = [this] { host_.enableViewButtons(true); };
    // Called once the port is open. If the port fails this never runs: transferRunning_ stays
    // false, so Cancel closes the dialog directly, and Next keeps its caption and can try again.
    h.transferStarts = [&, this] {
        lblCommsSettings->hide();
        cmdAutoDetect->hide();
        lblStatus->show();
        pbarStep->show();
        lblStatus2->show();
        pbarOverall->show();
        // While it runs no button takes a stray Return or Space (Esc
        // still cancels): the dialog itself holds the focus, or disabling
        // Next would pass it on to Help.
        setFocus(Qt::OtherFocusReason);
        cmdNext->setEnabled(false);
        cmdPrevious->setEnabled(false);
        cmdCancel->setEnabled(true);
        transferRunning_ = true;
        if (send)
            hourglass.emplace(true);
        showProgress(progress);
    };
    if (!send)
        UploadError = false;
    const TransferScreenResult r = send ? SendConfiguration(progress, h) : ReadBackConfiguration(progress, h);
    hourglass.reset();
    // Detached before anything below can close the dialog or return, since the callback and
    // progress_ both refer to the local record.
    progress.changed = nullptr;
    progress_ = nullptr;
    transferRunning_ = false;

    if (closeAfterTransfer_) {
        // Cancelled while it ran: the dialog has gone; now it closes.
        waitingForTheLine_.reset();
        // Gives the main window the state it had before the cancel rather than simply enabling it,
        // so a window that was already disabled stays disabled.
        if (QWidget* w = host_.window())
            w->setEnabled(windowWasEnabled_);
        closeDialog(QDialog::Rejected);
        return;
    }
    if (!r.portOpened)
        return; // still on screen 3; Next tries again
    transferDone_ = true;
    // The flag was cleared before the read; a Cancel during the read may have set it, and that is
    // kept even if the read still completed.
    if (!send)
        UploadError = UploadError || !r.completed;
    // The callback is already detached, so the final state is drawn by hand. This also sets Cancel
    // from cancelEnabled, which is off after a successful send.
    showProgress(progress);
    // The caption is the state that cmdNext_Click tests: with any text other than that of "COMM10"
    // the next click finishes. The two language texts must therefore differ.
    cmdNext->setText(lang("COMM13"));
    cmdNext->setEnabled(true);
    cmdPrevious->setEnabled(true);
    // Finish, the default button, has the focus: Return and Space finish.
    cmdNext->setFocus(Qt::OtherFocusReason);
}

// Next and Finish share this handler. From screen 1 with cheUsePrevious checked the step is 2 and
// leads straight to the transfer (1 + 2 = 3); unchecked it goes 1, 2, 3. A finished send, or a
// read that did not complete, just closes; a completed read also writes its time to the log and
// accepts the start dialog if it was begun there.
void TransferDialog::cmdNext_Click()
{
    try {
        lblCommsSettings->clear();
        if (kind_ == TransferKind::Send)
            Transfer().SendCancelled = false;
        if (cmdNext->text() == lang("COMM10")) {
            // After a port that would not open, Next tries screen 3 again.
            if (currentScreen_ < 3)
                currentScreen_ += currentScreen_ == 1 && cheUsePrevious->isChecked() ? 2 : 1;
            ScreenNavigation();
            return;
        }
        // Finish.
        if (kind_ == TransferKind::Send) {
            closeDialog(QDialog::Accepted);
            return;
        }
        if (!Transfer().ReadCompleted) {
            closeDialog(QDialog::Accepted);
            return;
        }
        State().diagnosticsLog.write(QStringLiteral("\r\n\r\n") + lang("DIAG2") + QLatin1Char(' ')
                                     + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        const bool fromStartDialog = Documents().ProjectWizardOpen;
        closeDialog(QDialog::Accepted);
        if (fromStartDialog)
            if (frmProjectWizard* start = OpenStartDialog())
                start->accept();
    } catch (const std::exception&) {
        report("cmdNextClick");
    }
}

// Back leads to screen 1 from wherever it is pressed, not to the screen before: after a transfer
// it skips screen 2 even if the user came through it.
void TransferDialog::cmdPrevious_Click()
{
    try {
        openingSteps();
    } catch (const std::exception&) {
        report("cmdPreviousClick");
    }
}

void TransferDialog::cmdCancel_Click()
{
    try {
        if (kind_ == TransferKind::Send) {
            // Raised before the wait, so that a running send or auto-detection, which asks through
            // the sendCancelled hook, can see it meanwhile. transferRunning_ is tested after the
            // wait and so reflects the state at that moment.
            Transfer().SendCancelled = true;
            Delay(10);
            SerialLink().CommsFailed = true;
            lblCommsSettings->clear();
            if (transferRunning_)
                cancelRunningTransfer();
            else
                closeDialog(QDialog::Rejected);
            return;
        }
        // After a completed read the configuration read is in place and
        // Finish ends the dialog (Cancel is off; Esc does nothing), while
        // the device is still told that the read is over too.
        if ((transferDone_ || transferRunning_) && Transfer().ReadCompleted)
            return;
        // Taken before the flag is set, as it would otherwise always be true. A second Esc during
        // the same wait finds it true and leaves the status as it is.
        const bool again = Transfer().ReadCancelled;
        Transfer().ReadCancelled = true;
        UploadError = true;
        // A running read stops once the request on the line has its answer
        // or has timed out, and the dialog stays to show where: until then
        // it says that the read is being cancelled, Cancel off. Once the
        // read has stopped and only tells the device so, the dialog goes at
        // once. On every other screen, a failed read's included, the dialog
        // closes.
        if (!transferRunning_)
            closeDialog(QDialog::Rejected);
        else if (progress_ && progress_->ending)
            cancelRunningTransfer();
        else if (progress_ && !again) {
            // Both setters call the progress callback, so showProgress turns the button off and
            // shows the text at once. The callback stays attached because the dialog remains open.
            progress_->setCancelEnabled(false);
            progress_->setStatus(WaitingAfterCancelText());
            ShowLinkStateAfterTransfer(linkHost());
        }
    } catch (const std::exception&) {
        report("cmdCancelClick");
    }
}

// Must run once per transfer: a second call would store the already disabled window in
// windowWasEnabled_, and runTransferScreen would then leave it disabled. progress_ itself is kept,
// as the transfer goes on writing into its record.
void TransferDialog::cancelRunningTransfer()
{
    // The dialog goes now; the transfer stops at its next check. Until it
    // has returned, nothing in the main window may start another.
    closeAfterTransfer_ = true;
    if (progress_)
        progress_->changed = nullptr;
    if (QWidget* w = host_.window()) {
        windowWasEnabled_ = w->isEnabled();
        w->setEnabled(false);
    }
    waitingForTheLine_ = std::make_unique<BusyGuard>(host_, WaitingAfterCancelText());
    ShowLinkStateAfterTransfer(linkHost());
    // Hiding tells the event loop of exec() to end, but exec() cannot return before the click
    // handler that runs the transfer does. The dialog object therefore stays alive until
    // runTransferScreen has finished.
    hide();
}

// Every real close goes through here, so the monitor timer is always set first. It calls
// QDialog::done directly, because reject() is overridden and would lead back into cmdCancel_Click.
void TransferDialog::closeDialog(int result)
{
    setMonitorTimerToOnlineState();
    QDialog::done(result);
}

// Esc arrives here even while the Cancel button is disabled, so cmdCancel_Click has to make its
// own checks and cannot rely on the button's state.
void TransferDialog::reject()
{
    // Esc is Cancel.
    cmdCancel_Click();
}

void TransferDialog::closeEvent(QCloseEvent* event)
{
    // Refused in every case: the dialog goes through closeDialog or, while a transfer runs,
    // through cancelRunningTransfer, never through Qt's own close, which would skip both.
    event->ignore();
    try {
        if (kind_ == TransferKind::Send) {
            cmdCancel_Click();
            return;
        }
        // The read dialog's close box closes it on every screen, cancelling
        // a running read.
        Transfer().ReadCancelled = true;
        UploadError = true;
        if (transferRunning_)
            cancelRunningTransfer();
        else
            closeDialog(QDialog::Rejected);
    } catch (const std::exception&) {
        report("FormUnload");
    }
}

// Two try blocks: the inner one traps a failure of the detection itself, so the lines after it
// still run and panel 2 does not stay on the "SBAR3" text when working offline.
void TransferDialog::cmdAutoDetect_Click()
{
    const bool send = kind_ == TransferKind::Send;
    try {
        host_.setStatusText(2, lang("SBAR3"));
        // RunAutoDetect.
        try {
            cmdNext->setEnabled(false);
            cmdPrevious->setEnabled(false);
            {
                // The inner scope ends the hourglass before the buttons come back and, on an
                // exception, before the error message is shown.
                Hourglass hourglass(true);
                CommsAutoDetect();
            }
            cmdNext->setEnabled(true);
            cmdPrevious->setEnabled(true);
        } catch (const std::exception&) {
            ShowTrappedError(QStringLiteral("Error In Err") + objectName()
                             + QStringLiteral("cmdAutoDetectClickHandler"));
        }
        if (!send)
            Delay(2);
        if (!workOnline())
            host_.setStatusText(2, lang("SBAR17"));
    } catch (const std::exception&) {
        report("cmdAutoDetectClick");
    }
}

void TransferDialog::cmdSettings_Click()
{
    try {
        ShowCommunicationProperties(this);
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In Err") + objectName() + QStringLiteral("cmdSettingsHandler"));
    }
}

void TransferDialog::cmdHelp_Click()
{
    try {
        const QString file = kind_ == TransferKind::Send ? QStringLiteral("\\GNVConfigurator.chm")
                                                         : QStringLiteral("\\KSDConfigurator.chm");
        ShowHelpTopic(Paths::appPath() + file, QStringLiteral("Sending.html"));
    } catch (const std::exception&) {
        report("cmdHelpClick");
    }
}

void TransferDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centres on the screen the dialog is on: with 1920 x 1080 the 470 x 330 dialog goes to
        // 725, 375. The screen's own origin is added, so on a second screen that begins at x =
        // 1920 it goes to 2645.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

bool TransferDialog::eventFilter(QObject* watched, QEvent* event)
{
    // F1 anywhere in the dialog, whichever control has the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees the events of the whole application, so F1 in other windows passes on.
        // Receivers that are not widgets, such as the native window object, fail the cast and pass
        // too. Returning true stops the key from going further and opening help twice.
        if (w && w->window() == this) {
            try {
                HelpKeyDown(KeyF1, kind_ == TransferKind::Send ? QStringLiteral("General\\SendConfig.html")
                                                               : QStringLiteral("General\\ReadConfig.html"));
            } catch (const std::exception&) {
                report("FormKeyDown");
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowSendRecipe(ViewHost& host)
{
    // The dialog lives on the stack and exec() blocks until it is closed. Nothing is asked first,
    // since a send does not replace the configuration in memory.
    TransferDialog dialog(TransferKind::Send, host);
    dialog.exec();
}

void ShowReadRecipe(ViewHost& host)
{
    // A read replaces the configuration in memory: unsaved work is offered
    // for saving first. The start dialog's read comes after New has asked.
    if (!OpenStartDialog() && !DocumentCommands::MayReplaceConfiguration())
        return;
    TransferDialog dialog(TransferKind::Read, host);
    dialog.exec();
}

// Connects both dialogs to the main window's hooks, so callers need not know this dialog class. It
// has to run before either hook is used.
void InstallTransferDialogs()
{
    Hooks().ShowSendRecipe = [](ViewHost& host) { ShowSendRecipe(host); };
    Hooks().ShowReadRecipe = [](ViewHost& host) { ShowReadRecipe(host); };
}
