// The keys through the start dialog's read and the send and read dialogs of
// the main window, typed as a user types them: the dialogs' keys go to the
// control that has the focus, the main window's to the window the window
// system gives them to. While a transfer runs no button has the focus, at
// its end Finish does; after every dialog the main window is the active
// window, the view in front has the focus and the next key acts.
#include "documents/forms/frmProjectWizard.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "support/ModalSteps.h"
#include "system/forms/SystemConfigurationView.h"
#include "transfer/TransferState.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class KeysAfterTheDialogs : public MainWindowTransferTest {
protected:
    void SetUp() override
    {
        MainWindowTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
        ClosePort(); // the dialogs open it
        SerialLink().GNVComm.CommPort = 3;
        InstallSystemConfigurationView();
        window->mnuSysConfig_Click();
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        QApplication::processEvents();
        Flags().ConfigurationModified = false;
        inst.prompter.clear();
    }

    // A key typed into the dialog in front: to the control that has the
    // focus (the dialog itself when none has).
    static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget();
        if (!to)
            to = QApplication::activeModalWidget();
        ASSERT_NE(to, nullptr) << "no window to type into";
        QTest::keyClick(to, key, modifiers);
    }

    // Alt+N on the transfer dialog runs the transfer; what has the focus
    // while it runs is kept in `focusWhileRunning`. True once the dialog
    // shows Finish.
    bool runTransfer(TransferDialog* dlg)
    {
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            if (dlg->CurrentScreen() == 3 && !dlg->cmdNext->isEnabled()) {
                const QWidget* w = QApplication::focusWidget();
                focusWhileRunning.insert(w ? w->objectName() : QStringLiteral("no control"));
            }
        });
        sample.start(5);
        // The keys reach the dialog once the window system has given it the
        // focus; on a slow machine that may be some turns of the event loop
        // after it is shown.
        (void)QTest::qWaitFor(
            [dlg] {
                const QWidget* f = QApplication::focusWidget();
                return f && (f == dlg || dlg->isAncestorOf(f));
            },
            10000);
        type(Qt::Key_N, Qt::AltModifier);
        return QTest::qWaitFor(
            [dlg] { return dlg->cmdNext->isEnabled() && dlg->cmdNext->text() == LangText("COMM13"); }, 120000);
    }

    // The main window is the active window and the view in front has the
    // focus; Ctrl+S and Alt+F, given to the window that takes the keys,
    // reach the save and the File menu. Leaves the configuration modified
    // or saved.
    void expectTheKeysInTheView()
    {
        (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); }, 2000);
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        QWidget* const page = window->page(window->currentView());
        QWidget* const focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && page->isAncestorOf(focused))
            << "the focus is on " << (focused ? focused->objectName().toStdString() : "no control");
        QWindow* const keys = QGuiApplication::focusWindow();
        ASSERT_EQ(keys, window->windowHandle()) << "the keys go to another window, or none";

        // The save writes the file, or asks for a name when the
        // configuration belongs to none (after a read).
        inst.prompter.clear();
        Flags().ConfigurationModified = true;
        QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        const bool asked = inst.prompter.shown.size() == 1 && inst.prompter.shown.first().kind == "save";
        EXPECT_TRUE(asked || !Flags().ConfigurationModified) << "Ctrl+S did nothing";
        QTest::keyClick(keys, Qt::Key_F, Qt::AltModifier);
        QApplication::processEvents();
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu, window->mnuFile) << "Alt+F did not open the File menu";
        if (menu)
            menu->close();
        QApplication::processEvents();
    }

    QSet<QString> focusWhileRunning; // the names of the controls
};

// The start dialog: Down, Down (read the configuration from the connected
// device), Alt+C; the read dialog: Alt+N, and Return once the read has ended.
TEST_F(KeysAfterTheDialogs, AReadFromTheStartDialogLeavesTheKeysToTheView)
{
    QStringList steps;
    onEveryModal([&] { window->showStartDialog(); },
                 [&](QWidget* modal) {
                     if (auto* start = qobject_cast<frmProjectWizard*>(modal)) {
                         type(Qt::Key_Down);
                         type(Qt::Key_Down);
                         steps << (start->optConnectedDevice->isChecked() ? "read chosen" : "read not chosen");
                         type(Qt::Key_C, Qt::AltModifier);
                     } else if (auto* read = qobject_cast<TransferDialog*>(modal)) {
                         steps << (runTransfer(read) ? "read" : "read not ended");
                         type(Qt::Key_Return);
                         steps << (read->isVisible() ? "still open" : "finished");
                     }
                 });
    ASSERT_EQ(steps, (QStringList {"read chosen", "read", "finished"}));
    ASSERT_TRUE(Transfer().ReadCompleted);
    EXPECT_FALSE(OpenStartDialog() && OpenStartDialog()->isVisible());
    EXPECT_EQ(window->currentView(), ViewPage::SystemConfiguration);
    expectTheKeysInTheView();
}

// The send and the read of the toolbar: while each runs no button has the
// focus (Help had it), at its end Finish has it and Return finishes; then
// the main window has the keys again.
TEST_F(KeysAfterTheDialogs, FinishHasTheFocusAndTheMainWindowTheKeysAfter)
{
    for (const int button : {12, 11}) {
        SCOPED_TRACE(button == 12 ? "send" : "read");
        focusWhileRunning.clear();
        QString focusAtTheEnd;
        TransferDialog* dialog = nullptr;
        bool closed = false;
        onEveryModal([&] { window->button(button)->trigger(); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         dialog = dlg;
                         if (!runTransfer(dlg))
                             return;
                         if (const QWidget* w = QApplication::focusWidget())
                             focusAtTheEnd = w->objectName();
                         type(Qt::Key_Return);
                         closed = !dlg->isVisible();
                     });
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(focusWhileRunning.isEmpty());
        const QString dialogName = button == 12 ? "frmSendRecipe" : "frmReadRecipe";
        for (const QString& name : std::as_const(focusWhileRunning))
            EXPECT_TRUE(name == dialogName || name == "no control")
                << "the focus was on " << name.toStdString() << " while the transfer ran";
        EXPECT_EQ(focusAtTheEnd, "cmdNext") << "at the end the focus is on Finish";
        EXPECT_TRUE(closed) << "Return did not finish";
        expectTheKeysInTheView();
    }
}

} // namespace
