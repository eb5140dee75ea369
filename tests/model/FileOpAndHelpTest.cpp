/*
 * Checks saving the diagnostics log, deleting a driver folder and opening help pages inside a
 * temporary installation. The scripted prompter answers and records the dialogs, so a test queues
 * its file name before the call and reads the shown boxes afterwards. State and Flags are
 * program-wide, which is why the log source and the error switch are set there first. Failures are
 * expected as recorded boxes, not as exceptions.
 */
#include "model/FileOp.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so compare against
// non-empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SaveFileAs, WritesTheLogAsPlainTextUnderEitherFilter)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    State().DiagnosticsViewText = [] { return QString("\r\n12:00:01 Sent: 60 08 00 00"); };
    const QString rtf = install.path("log.rtf");
    prompts.answerFile(rtf);
    SaveFileAs();
    EXPECT_EQ(readAll(rtf), QByteArray("\r\n12:00:01 Sent: 60 08 00 00"));
    ASSERT_EQ(prompts.shown.size(), 1);
    const auto& dialog = prompts.shown[0].dialog;
    EXPECT_EQ(dialog.title, "Save As");
    EXPECT_EQ(dialog.filter, "Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf");
    EXPECT_TRUE(dialog.fileName.isEmpty());
    EXPECT_EQ(dialog.initialFolder, Paths::appPath() + "\\Data\\");
    // The settings stay on the shared dialog.
    EXPECT_EQ(State().dialogs.cdlgSaveRecipeFile.title, "Save As");

    // An existing file is replaced.
    prompts.answerFile(rtf);
    // Five bytes replace the earlier 28; without truncation the tail of the first log would still
    // follow them.
    State().DiagnosticsViewText = [] { return QString("short"); };
    SaveFileAs();
    EXPECT_EQ(readAll(rtf), QByteArray("short"));
}

TEST(SaveFileAs, CancelWritesNothingAndAFailureIsShown)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    SaveFileAs(); // no answer scripted: the dialog is cancelled
    EXPECT_EQ(prompts.boxTexts(), QStringList {});
    EXPECT_TRUE(QDir(install.root()).entryList(QDir::Files).isEmpty());

    // The parent folder is missing, so the file cannot be opened and one box names the handler.
    prompts.answerFile(install.path("no/such/folder/log.txt"));
    SaveFileAs();
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In FileOpSaveFileAsHandler"});
}

TEST(KillAllFolder, DeletesOnlyBelowTheDriverManagementFolder)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    install.write("Device_Drivers/LM1101/En/LM1101_drv_En.xml", "<x/>");
    install.write("Device_Drivers/LM1101/readonly.txt", "x");
    QFile::setPermissions(install.path("Device_Drivers/LM1101/readonly.txt"), QFileDevice::ReadOwner);
    install.write("data/keep.txt", "x");

    // The path has Windows separators and a trailing one, and the tree holds a read-only file;
    // neither may stop the delete.
    EXPECT_TRUE(KillAllFolder(Paths::appPath() + "\\Device_Drivers\\LM1101\\"));
    EXPECT_FALSE(QFileInfo::exists(install.path("Device_Drivers/LM1101")));
    EXPECT_TRUE(prompts.shown.isEmpty());

    EXPECT_FALSE(KillAllFolder(Paths::appPath() + "\\Device_Drivers\\NoSuch"));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // These fail with a box, unlike the missing driver folder above, which just returns false. The
    // sixth path begins with the allowed folder but resolves to data, so comparing the start of
    // the text would not be enough.
    const QString refused[] = {
        "",
        ".",
        "..",
        Paths::appPath() + "/data",
        Paths::appPath() + "\\Device_Drivers",
        Paths::appPath() + "\\Device_Drivers\\..\\data",
        Paths::appPath(),
        "/",
    };
    for (const QString& path : refused) {
        prompts.clear();
        EXPECT_FALSE(KillAllFolder(path)) << path.toStdString();
        EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In FileOpKillAllFolderHandler"}) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(install.path("data/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(install.path("Device_Drivers")));
}

TEST(Help, OpensInstalledPagesOnlyAndNeverComplains)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    const QString page = install.write("data/help/KSDManual/General/Startup.html", "<html/>");
    QStringList opened;
    Help::setOpener([&](const QString& p) { opened << p; });

    HelpKeyDown(113, "General\\Startup.html");
    EXPECT_TRUE(opened.isEmpty());
    HelpKeyDown(KeyF1, "General\\Startup.html");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(page).canonicalFilePath());
    EXPECT_EQ(Help::lastRequest().helpFile, Paths::appPath() + "\\KSDManual.chm");

    ShowHelpTopic(Paths::appPath() + "\\KSDManual.chm", "General\\Missing.html");
    ShowHelpTopic(Paths::appPath() + "\\NoSuch.chm", "index.htm");
    ShowHelpTopic(Paths::appPath() + "\\KSDManual.chm", "..\\..\\secret.html");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(prompts.shown.isEmpty());
    // The opener refers to the local list, so it must be removed before that list goes out of
    // scope.
    Help::setOpener(nullptr);
}

} // namespace
