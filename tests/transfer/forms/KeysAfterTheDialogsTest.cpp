// The keys through the start dialog's read and the send and read dialogs of
// the main window, typed as a user types them: the dialogs' keys go to the
// control that has the focus, the main window's to the window the window
// system gives them to. While a transfer runs no button has the focus, at
// its end Finish does; after every dialog the main window is the active
// window, the view in front has the focus and the next key acts. A transfer
// cancelled while it runs gives the keys back where they were too, once the
// request on the line has been answered or has timed out.
#include "documents/forms/frmProjectWizard.h"
#include "expert/ExpertGrid.h"
#include "expert/forms/ExpertView.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "support/ModalSteps.h"
#include "system/forms/SystemConfigurationView.h"
#include "system/forms/SystemTreeImages.h"
#include "transfer/TransferState.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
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

    // The keys reach a dialog once the window system has given it the
    // focus; on a slow machine that may be some turns of the event loop
    // after it is shown.
    static void waitForTheKeys(const QWidget* dlg)
    {
        (void)QTest::qWaitFor(
            [dlg] {
                const QWidget* f = QApplication::focusWidget();
                return f && (f == dlg || dlg->isAncestorOf(f));
            },
            10000);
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
        waitForTheKeys(dlg);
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
                         waitForTheKeys(start);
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

// Esc, Cancel or the close box while a send or a read runs, the Expert
// View in front with the keys on a grid cell: the dialog goes (the read's
// Esc stops the read and leaves the dialog to show where, and Esc then
// closes it); the main window waits for the transfer to return, its status
// line saying why, also for the time-out of a request the device no longer
// answers; then the keys are on the grid cell where they were, and the
// status line says what it said before.
TEST_F(KeysAfterTheDialogs, ACancelledTransferGivesTheKeysBackToTheGridCell)
{
    using How = CancelWay;
    const struct {
        const char* what;
        int button; // 12 send, 11 read
        How how;
        bool deviceStopsAnswering;
        bool closesAtOnce;
    } cases[] = {
        {"send, Esc", 12, How::Esc, false, true},
        {"send, Cancel", 12, How::CancelButton, false, true},
        {"send, close box", 12, How::CloseBox, false, true},
        {"send, Esc, the device stopped answering", 12, How::Esc, true, true},
        {"read, close box", 11, How::CloseBox, false, true},
        {"read, close box, the device stopped answering", 11, How::CloseBox, true, true},
        {"read, Esc, and Esc once it has stopped", 11, How::Esc, false, false},
    };

    InstallExpertView();
    window->mnuExpertView_Click();
    ExpertView& view = ExpertView::of(*window);
    QTreeWidget* const tree = view.tree();
    QTableView* const grid = view.grid();
    view.selectNode(QStringLiteral("1_Ins2-0"));
    view.trvExpert_Click();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_GT(view.model()->rowCount(), 4);
    const QString node = SystemTree::KeyOf(tree->currentItem());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device.setAlways({});
        const QModelIndex cell = view.model()->index(3, ColValue);
        grid->setCurrentIndex(cell);
        grid->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }, 10000));
        const QString statusBefore = window->statusText(1);
        inst.prompter.clear();

        // While the transfer runs: a few requests answered, then (the device
        // silent from here) one left unanswered on the line, and the cancel.
        enum Phase {
            Running,
            Silent,
            Cancelled
        } phase = Running;
        int requestsAtStart = 0, silentFrom = 0;
        bool closedAtOnce = false, disabledAtOnce = false;
        QString statusAtOnce;
        TransferDialog* dialog = nullptr; // while it is open
        bool closed = false;
        QString ended; // the dialog's status line after the transfer
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!dialog || phase == Cancelled || dialog->CurrentScreen() != 3 || dialog->cmdNext->isEnabled())
                return;
            if (phase == Running && device.requestCount() < requestsAtStart + 3)
                return;
            if (phase == Running && c.deviceStopsAnswering) {
                device.setAlways({DeviceFault::Silent});
                silentFrom = device.requestCount();
                phase = Silent;
                return;
            }
            if (phase == Silent && device.requestCount() <= silentFrom)
                return;
            phase = Cancelled;
            switch (c.how) {
            case How::Esc: type(Qt::Key_Escape); break;
            case How::CancelButton: QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton); break;
            case How::CloseBox: dialog->close(); break;
            }
            closedAtOnce = !dialog->isVisible();
            disabledAtOnce = !window->isEnabled();
            statusAtOnce = window->statusText(1);
        });
        onEveryModal([&] { window->button(c.button)->trigger(); },
                     [&](QWidget* modal) {
                         auto* dlg = qobject_cast<TransferDialog*>(modal);
                         if (!dlg)
                             return;
                         dialog = dlg;
                         waitForTheKeys(dlg);
                         requestsAtStart = device.requestCount();
                         watch.start(5);
                         type(Qt::Key_N, Qt::AltModifier);
                         // Until the transfer has returned: the window
                         // enabled again and the dialog gone, or showing
                         // where the read stopped (or Finish).
                         (void)QTest::qWaitFor(
                             [&] {
                                 return (phase == Cancelled || dlg->cmdNext->text() == LangText("COMM13"))
                                        && window->isEnabled() && (!dlg->isVisible() || dlg->cmdNext->isEnabled());
                             },
                             120000);
                         watch.stop();
                         ended = dlg->lblStatus->text();
                         if (dlg->isVisible()) {
                             waitForTheKeys(dlg);
                             type(Qt::Key_Escape);
                         }
                         closed = !dlg->isVisible();
                     });
        ASSERT_NE(dialog, nullptr);
        dialog = nullptr;
        ASSERT_EQ(phase, Cancelled) << "the transfer ended before the cancel: " << ended.toStdString();
        EXPECT_TRUE(closed);
        EXPECT_EQ(closedAtOnce, c.closesAtOnce);
        if (c.closesAtOnce) {
            EXPECT_TRUE(disabledAtOnce) << "the main window took commands while the transfer ran on";
            EXPECT_EQ(statusAtOnce, WaitingAfterCancelText());
        }
        EXPECT_TRUE(inst.prompter.boxTexts().isEmpty()) << inst.prompter.boxTexts().join('|').toStdString();

        (void)QTest::qWaitFor([&] { return window->isEnabled() && QApplication::focusWidget() == grid; }, 10000);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(window->statusText(1), statusBefore);
        const QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, grid) << "the keys are on "
                                 << (focused ? focused->objectName().toStdString() : "no control");
        EXPECT_EQ(grid->currentIndex(), cell);
        EXPECT_EQ(SystemTree::KeyOf(tree->currentItem()), node);
        EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle()) << "the keys go to another window, or none";
    }
}

} // namespace
