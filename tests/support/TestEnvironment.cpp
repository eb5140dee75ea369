/*
 * Prepares the process before Qt's application object exists, since Qt reads the platform variable
 * while building it, and has a googletest listener put program-wide state back before each test.
 */
#include "support/TestEnvironment.h"

#include "model/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TestEnvironment {
namespace {

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ResetProgramState();
        Prompt::install(nullptr);
        installClock(nullptr);
        Paths::setAppPathOverride(QString());
    }
};

} // namespace

void prepare()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Static, so the folder outlives this call and is removed when the process ends normally.
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
}

// The listener list takes ownership of the new object, so nothing here deletes it.
void installListeners() { ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener); }

} // namespace TestEnvironment
