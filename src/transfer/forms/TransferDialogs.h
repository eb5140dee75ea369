#pragma once
// The send and read dialogs: one three-screen dialog built twice. Screen 1
// shows the communication settings, with a box to go straight on with them;
// screen 2 offers the communication properties and auto-detection; screen 3
// opens the serial port when it is closed, runs the transfer with a status
// line and two progress bars, and turns Next into Finish. While the transfer
// runs no button holds the focus (Esc cancels); afterwards Finish, the
// default button, has it.
//
// While the dialog is open the monitor timer is off; every closing sets it
// back to the Work Online state, after any running transfer has returned.
// Cancel, Esc and the close box during a transfer cancel it: the request on
// the line is not tried again, and the dialog goes at once (the read
// dialog's Cancel and Esc leave it open on screen 3, Cancel off, saying
// that the read is being cancelled until it has stopped, then that it was
// cancelled, and close it at once while the stopped read still tells the
// device that it is over); panel 2 of the status bar says offline unless
// Work Online is on; the main window stays disabled until
// the transfer has seen the flag and returned, its status line saying that
// the program waits for the device's answer to the request on the line (a
// device that has stopped answering is waited for until the time-out), and
// the transfer's later progress reaches no window. A port that cannot be opened leaves the dialog on screen 3;
// Next tries again. Outside a running transfer Cancel and Esc close either
// dialog, after a failure too; only after a completed read do they leave the
// read dialog to Finish.
#include "transfer/TransferProgress.h"
#include "transfer/TransferScreen.h"

#include <QDialog>
#include <memory>

class BusyGuard;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class ViewHost;

class TransferDialog : public QDialog {
    Q_OBJECT
public:
    TransferDialog(TransferKind kind, ViewHost& host);
    ~TransferDialog() override;

    TransferKind kind() const { return kind_; }
    int CurrentScreen() const { return currentScreen_; }
    // The outcome of the read started on screen 3 (read dialog).
    bool UploadError = false;

    // Shows the screen CurrentScreen names; screen 3 runs the transfer.
    void ScreenNavigation();
    // Hides every control that belongs to one screen only.
    void DisableControls();

    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdCancel_Click();
    void cmdAutoDetect_Click();
    void cmdSettings_Click();
    void cmdHelp_Click();

    QLabel* lblHeader; // lblSendConfig / lblReadOne
    QCheckBox* cheUsePrevious;
    QLabel *lblPort, *lblCommPortValue, *lblBaud, *lblBaudRateValue;
    QLabel *lblParity, *lblParityValue, *lblAddress, *lblAddressValue;
    QFrame* Shape2;
    QLabel* lblProtocol1;
    QPushButton *cmdSettings, *cmdAutoDetect;
    QLabel* lblCommsSettings;
    QFrame* Shape1;
    QLabel* lblStatus;         // lblSendStatus / lblReadStatus
    QProgressBar* pbarStep;    // pbarSendConfig(0) / pbarReadConfig
    QLabel* lblStatus2;        // "Overall Progress"
    QProgressBar* pbarOverall; // pbarSendConfig(1) / pbarReadConfig2
    QPushButton *cmdHelp, *cmdCancel, *cmdPrevious, *cmdNext;

protected:
    void reject() override; // Esc
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void openingSteps();
    void runTransferScreen();
    void showProgress(const TransferProgress& progress);
    // The Work Online state and status bar panel 2 of the host.
    TransferScreenHost linkHost();
    void cancelRunningTransfer();
    void closeDialog(int result);
    void setMonitorTimerToOnlineState();
    bool workOnline() const;
    QString name() const; // "SendRecipe" / "ReadRecipe"
    void report(const char* handler) const;

    TransferKind kind_;
    ViewHost& host_;
    int currentScreen_ = 1;
    bool transferRunning_ = false;
    bool closeAfterTransfer_ = false;
    bool windowWasEnabled_ = true;
    bool transferDone_ = false; // screen 3 has run a transfer
    TransferProgress* progress_ = nullptr;
    // The main window's status line and pointer while a cancelled transfer
    // waits for the request on the line.
    std::unique_ptr<BusyGuard> waitingForTheLine_;
};

// The main window's status line while a cancelled transfer waits for the
// request on the line to be answered or to time out.
QString WaitingAfterCancelText();

// Loads the dialog over the host's window and shows it modally; returns when
// it has closed. Outside the start dialog a read of a modified configuration
// asks first whether to save it (DocumentCommands::MayReplaceConfiguration);
// Cancel there opens nothing.
void ShowSendRecipe(ViewHost& host);
void ShowReadRecipe(ViewHost& host);

// Installs both as the main window's commands (toolbar buttons 11 and 12,
// the wizards view's entries, the start dialog's read choice).
void InstallTransferDialogs();
