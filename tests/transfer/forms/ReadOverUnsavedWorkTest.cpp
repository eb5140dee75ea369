// A read from the device in the main window, over a configuration opened
// from the sample installation and sent to the scripted device: unsaved work
// is offered for saving before anything is sent, and the configuration read
// belongs to no file afterwards.
#include "platform/forms/MainHooks.h"
#include "app/forms/frmMain.h"
#include "documents/DocumentState.h"
#include "model/AppState.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "support/EscapeDriver.h"
#include "transfer/TransferState.h"
#include "transfer/forms/TransferDialogs.h"
#include "transfer/support/MainWindowTransferTest.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReadOverUnsavedWork : public MainWindowTransferTest {
protected:
    void SetUp() override
    {
        MainWindowTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        if (fillsDevice)
            ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
        ClosePort(); // the read dialog opens it
        SerialLink().GNVComm.CommPort = 3;
        original = contents(file);
        // An edit the user has not saved.
        SlotRecord(1, 6)->default_value = QStringLiteral("777");
        Flags().ConfigurationModified = true;
    }

    // Toolbar button 11. A read dialog that opens is cancelled on its first
    // screen. True when it opened.
    bool readFromDevice()
    {
        bool opened = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dlg = window->findChild<TransferDialog*>();
            if (!dlg || !dlg->isVisible())
                return;
            driver.stop();
            opened = true;
            dlg->cmdCancel->click();
        });
        driver.start(10);
        window->Toolbar1_ButtonClick(11);
        driver.stop();
        return opened;
    }

    QByteArray original;
    // The configuration sent to the device before the edit, for a test that
    // reads; a test that stops before the read leaves the device empty.
    bool fillsDevice = false;
};

class ReadOverUnsavedWorkFromDevice : public ReadOverUnsavedWork {
protected:
    ReadOverUnsavedWorkFromDevice() { fillsDevice = true; }
};

TEST_F(ReadOverUnsavedWork, CancelStopsBeforeAnythingIsSent)
{
    const qsizetype requests = device.requests().size();
    inst.prompter.answer(Prompt::Cancel);
    EXPECT_FALSE(readFromDevice());
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList {LangText("MA5")});
    EXPECT_EQ(device.requests().size(), requests);
    EXPECT_EQ(SlotRecord(1, 6)->default_value, "777");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(contents(file), original);
}

TEST_F(ReadOverUnsavedWork, EscAndTheCloseBoxAreCancel)
{
    const qsizetype requests = device.requests().size();
    RealBoxes boxes;
    bool opened = true;
    const QVector<BoxSeen> seen = EscOnEveryBox([&] { opened = readFromDevice(); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().text, LangText("MA5"));
    EXPECT_FALSE(seen.first().stayedOpen);
    EXPECT_FALSE(opened);
    EXPECT_EQ(device.requests().size(), requests);
    EXPECT_EQ(SlotRecord(1, 6)->default_value, "777");
}

// Yes saves the edit to the file first, No goes on without saving; either
// way the read dialog opens.
TEST_F(ReadOverUnsavedWork, YesSavesFirstNoGoesOn)
{
    for (const Prompt::Answer answer : {Prompt::No, Prompt::Yes}) {
        inst.prompter.clear();
        inst.prompter.answer(answer);
        EXPECT_TRUE(readFromDevice());
        EXPECT_EQ(inst.prompter.boxTexts(), QStringList {LangText("MA5")});
        EXPECT_EQ(contents(file).contains("<Record_Number>6</Record_Number><Text>777</Text>"), answer == Prompt::Yes);
    }
    // Saved: nothing to ask.
    inst.prompter.clear();
    EXPECT_TRUE(readFromDevice());
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty());
}

// After a completed read the configuration is the device's and belongs to no
// file: the caption names none, and Save asks for a name instead of putting
// the device's configuration over the file opened before.
TEST_F(ReadOverUnsavedWorkFromDevice, ACompletedReadBelongsToNoFile)
{
    EXPECT_TRUE(window->windowTitle().endsWith(" - full-system.qrv"));
    TransferDialog dlg(TransferKind::Read, *window);
    dlg.setModal(false);
    dlg.show();
    dlg.cmdNext->click();
    ASSERT_TRUE(Transfer().ReadCompleted) << dlg.lblStatus->text().toStdString();
    dlg.cmdNext->click();
    EXPECT_NE(SlotRecord(1, 6)->default_value, "777") << "the device's value";
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
    EXPECT_FALSE(window->windowTitle().contains("full-system.qrv")) << window->windowTitle().toStdString();
    inst.prompter.clear();
    window->mnuSave_Click();
    ASSERT_EQ(inst.prompter.shown.size(), 1);
    EXPECT_EQ(inst.prompter.shown.first().kind, "save");
    EXPECT_EQ(contents(file), original);
}

} // namespace
