/*
 * Runs the start dialog, which offers the system configuration, a configuration file or the
 * connected device. The constructor builds the controls and registers the dialog before Form_Load
 * gives them their texts; each show then selects the first option. Go resets the slot names and
 * follows the checked option, while Exit asks before it closes. Two flags tie the handlers
 * together: handlingButton_ tells reject() that a button's handler is running, and busy_ records a
 * wait cursor that still has to be taken back.
 */
#include "documents/forms/frmProjectWizard.h"
#include "model/AppState.h"

#include "platform/forms/ButtonKeys.h"
#include "platform/forms/MainHooks.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/forms/Pictures.h"
#include "platform/forms/ViewHost.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <utility>

namespace {
// A QPointer turns null when the dialog is destroyed, so OpenStartDialog() then gives null, not a
// dangling pointer. A dialog that is closed but still exists is still returned.
QPointer<frmProjectWizard> g_open;
} // namespace

frmProjectWizard* OpenStartDialog() { return g_open.data(); }

// The host is kept as a plain pointer and not owned, so it must outlive the dialog's use of it.
// The callback may be empty; Exit tests it before the call.
frmProjectWizard::frmProjectWizard(ViewHost* host, std::function<void()> endAtOnce)
    : QDialog(host ? host->window() : nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      endProgramAtOnce(std::move(endAtOnce)), host_(host)
{
    setObjectName(QStringLiteral("frmProjectWizard"));
    setFixedSize(450, 272);
    imgSelect = new QLabel(this);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    imgSelect->setGeometry(1, 16, 448, 52);
    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setGeometry(24, 84, 400, 25);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    // Radio buttons with the same parent exclude one another, so the three need no button group.
    // The parent also deletes them.
    auto option = [this](const char* name, int top) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QString::fromLatin1(name));
        o->setGeometry(24, top, 400, 25);
        return o;
    };
    optSysConfig = option("optSysConfig", 112);
    optRecipe = option("optRecipe", 144);
    optConnectedDevice = option("optConnectedDevice", 176);
    auto button = [this](const char* name, int left) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 232, 105, 25);
        // With auto-default on, focusing Help or Exit would make that button the dialog's default
        // in place of Go.
        b->setAutoDefault(false);
        PressedByReturnWhenFocused(b);
        return b;
    };
    cmdHelp = button("cmdHelp", 24);
    cmdExit = button("cmdExit", 208);
    cmdGo = button("cmdGo", 320);
    cmdGo->setDefault(true);
    // Each call places its second widget after its first, so the chain has to be built in this
    // order. Tab goes from the options to Go, Exit and Help, the reverse of the buttons' order on
    // screen.
    setTabOrder(optSysConfig, optRecipe);
    setTabOrder(optRecipe, optConnectedDevice);
    setTabOrder(optConnectedDevice, cmdGo);
    setTabOrder(cmdGo, cmdExit);
    setTabOrder(cmdExit, cmdHelp);
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // The help button gives the dialog's F1 help.
    connect(cmdHelp, &QPushButton::clicked, this, [] { HelpKeyDown(KeyF1, QStringLiteral("General\\Startup.html")); });
    // Centres the dialog in the area the desktop leaves free, so g.x() and g.y() count where a
    // task bar takes the left or top edge. In a free area of 1920 by 1040 at 0,0 the 450 by 272
    // dialog goes to 735,384.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // Registered before Form_Load, so that OpenStartDialog() already finds the dialog if loading
    // stops to report an error. Form_Load needs all the controls to exist.
    g_open = this;
    Form_Load();
}

frmProjectWizard::~frmProjectWizard()
{
    // Override cursors are stacked for the whole application, so one that Go has set and not yet
    // taken back would outlive the dialog.
    if (busy_)
        QApplication::restoreOverrideCursor();
}

QString frmProjectWizard::PicturePath(const QString& numberFormatFolder)
{
    return Paths::appFile(QStringLiteral("\\Data\\Core\\") + numberFormatFolder
                          + QStringLiteral("\\Images\\frm_Project_Wizard_Image_2.gif"));
}

void frmProjectWizard::Form_Load()
{
    try {
        setWindowTitle(LangText(QStringLiteral("MAIN51")));
        const QString picture = PicturePath(State().locale.NumberFormatFolder);
        Documents().ProjectWizardOpen = true;
        const QPixmap pm = QFileInfo(picture).isFile() ? Pictures::load(picture) : QPixmap();
        // A missing picture and one that cannot be decoded both end here: the catch below reports
        // them, and the texts after this point are not set.
        if (pm.isNull())
            throw Failure(Failure::FileNotFound, QStringLiteral("File not found"));
        imgSelect->setPixmap(pm);
        cmdExit->setText(LangText(QStringLiteral("COMM2")));
        cmdGo->setText(LangText(QStringLiteral("COMM3")));
        cmdHelp->setText(LangText(QStringLiteral("COMM5")));
        optSysConfig->setText(LangText(QStringLiteral("SEL11")));
        optRecipe->setText(LangText(QStringLiteral("SEL12")));
        optConnectedDevice->setText(LangText(QStringLiteral("SEL13")));
        lblHeading->setText(LangText(QStringLiteral("SEL1")));
    } catch (const std::exception&) {
        // Set again because the title or the picture's path can throw before the assignment above
        // is reached.
        Documents().ProjectWizardOpen = true;
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSelectFormLoadHandler"));
    }
}

void frmProjectWizard::showEvent(QShowEvent* event)
{
    // Runs at each show, so a dialog that was hidden and is shown again goes back to the first
    // option.
    QDialog::showEvent(event);
    optSysConfig->setChecked(true);
    optSysConfig->setFocus();
}

void frmProjectWizard::cmdGo_Click()
{
    // Each way out of this handler has to clear the flag again: the failed open does so before its
    // early return, and the other paths, exceptions included, reach the last line.
    handlingButton_ = true;
    auto& s = State();
    try {
        ReDeclareVars();
        // Slots 1 to 8 and the bus slot 9 get the text "NULL", not an empty string. This happens
        // before the option is looked at, and nothing here puts the former names back if the open
        // then fails.
        for (int slot = 1; slot <= 9; ++slot) {
            s.slotTables.SlotModuleType[slot] = QStringLiteral("NULL");
            s.slotTables.SlotModuleName[slot] = QStringLiteral("NULL");
        }
        Documents().ProductVariant = QStringLiteral("QRV6827Plus");

        if (optSysConfig->isChecked()) {
            host_->setConfigurationItemsEnabled(false);
            host_->enableViewButtons(false);
            CallHook(Hooks().LoadViewSystemConfiguration, "LoadViewSystemConfiguration", *host_);
            host_->showPage(ViewPage::SystemConfiguration);
            host_->setStatusText(1, LangText(QStringLiteral("SBAR27")));
            accept();
        } else if (optConnectedDevice->isChecked()) {
            // This branch never calls accept(): the dialog stays up after the hook returns unless
            // something closed it meanwhile. A close through reject() during the hook finds
            // handlingButton_ set and leaves ProjectWizardOpen as it is.
            host_->setConfigurationItemsEnabled(true);
            host_->enableViewButtons(true);
            s.diagnosticsLog.write(QStringLiteral("\r\n") + LangText(QStringLiteral("DIAG3")) + QLatin1Char(' ')
                                   + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
            cmdGo->setEnabled(true);
            CallHook(Hooks().ShowReadRecipe, "ShowReadRecipe", *host_);
        } else if (optRecipe->isChecked()) {
            // The open and the views it rebuilds are one operation: a bad
            // driver file is read once and reported once.
            const FileScope operation;
            host_->setConfigurationItemsEnabled(true);
            // Keeps a second click from starting another open while this one runs.
            cmdGo->setEnabled(false);
            busy_ = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The file named on the command line is opened once, at the
            // start; every later open asks for a file.
            const bool commandLineFile = std::exchange(App().HasCommandLineFile, false);
            // The flag is already cleared here, so a command-line file that fails to open is not
            // tried again: the next Go asks for a file.
            const DocumentCommands::OpenResult opened =
                DocumentCommands::OpenConfiguration(commandLineFile ? DocumentCommands::OpenSource::commandLine()
                                                                    : DocumentCommands::OpenSource::chosenByUser());
            busy_ = false;
            QApplication::restoreOverrideCursor();
            // Without an opened file the dialog stays up, and Go is enabled again for another
            // choice.
            if (!opened.opened()) {
                cmdGo->setEnabled(true);
                handlingButton_ = false;
                return;
            }
            accept();
        }
    } catch (const std::exception&) {
        // Only an exception thrown during the open finds busy_ set; restoring without this test
        // could remove a cursor that other code had set.
        if (busy_) {
            busy_ = false;
            QApplication::restoreOverrideCursor();
        }
        // Looking up the status text can itself throw; that is swallowed so that the report below
        // is still made.
        try {
            host_->setStatusText(1, LangText(QStringLiteral("SBAR28")));
        } catch (const std::exception&) {
        }
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSelectcmdGoClickHandler"));
    }
    handlingButton_ = false;
}

void frmProjectWizard::cmdExit_Click()
{
    handlingButton_ = true;
    try {
        const auto answer =
            Prompt::msgBox(LangText(QStringLiteral("SEL22")), Prompt::YesNo, LangText(QStringLiteral("SEL25")));
        if (answer == Prompt::Yes) {
            // Calls the base class directly, so ProjectWizardOpen is not touched. The dialog is
            // closed before the callback ends the program; any answer but Yes leaves it open.
            QDialog::reject();
            if (endProgramAtOnce)
                endProgramAtOnce();
        }
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSelectcmdExitClickHandler"));
    }
    handlingButton_ = false;
}

void frmProjectWizard::keyPressEvent(QKeyEvent* event)
{
    try {
        if (event->key() == Qt::Key_F1) {
            HelpKeyDown(KeyF1, QStringLiteral("General\\Startup.html"));
            return;
        }
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSelectFormKeyDownHandler"));
        return;
    }
    // Taken before the base class sees it, because QDialog answers Esc with reject(), which would
    // close the dialog without the question. Other keys go on to QDialog, where Enter presses the
    // default button.
    if (event->key() == Qt::Key_Escape) {
        cmdExit_Click(); // Esc is the Exit button
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing from inside a button's handler leaves ProjectWizardOpen alone; a close from outside one
// clears it before the dialog goes.
void frmProjectWizard::reject()
{
    // The close box (or the read dialog closing it while no button runs).
    if (!handlingButton_)
        Documents().ProjectWizardOpen = false;
    QDialog::reject();
}
