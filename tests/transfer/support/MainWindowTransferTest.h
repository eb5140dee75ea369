#pragma once
// A transfer test in the main window: the full sample opened as from the
// command line, the real send and read dialogs behind the toolbar.
#include "app/forms/frmMain.h"
#include "documents/DocumentState.h"
#include "model/AppState.h"
#include "platform/forms/MainHooks.h"
#include "transfer/forms/TransferDialogs.h"
#include "transfer/support/TransferFixture.h"

#include <memory>

// The ways the user cancels a transfer dialog.
enum class CancelWay {
    Esc,
    CancelButton,
    CloseBox
};

class MainWindowTransferTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        Hooks() = MainHooks {};
        InstallTransferDialogs();
        window = std::make_unique<frmMain>();
        window->endProgram = [] {};
        App().HasCommandLineFile = true;
        State().file.CommandLineFile = file;
        window->openCommandLineFile();
        ASSERT_TRUE(Documents().OpenSucceeded);
    }
    void TearDown() override
    {
        window.reset();
        Hooks() = MainHooks {};
        App().HasCommandLineFile = false;
        TransferTest::TearDown();
    }

    const QString file = inst.install.path("data/full-system.qrv");
    std::unique_ptr<frmMain> window;
};
