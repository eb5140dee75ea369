// Saving a copy of a generated text: the save dialog's settings, the
// question before a file is replaced, No bringing the dialog back, Cancel
// writing nothing, and a file that cannot be written.
#include "model/ProgramState.h"
#include "reports/SaveCopy.h"
#include "reports/support/ReportFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs SaveGeneratedCopy against a scripted prompter instead of real dialogs. Each test queues its
// answers in the order the prompts will come, then checks the returned flag, the bytes on disk and
// the prompts that were shown. Reading back a file that cannot be opened gives "<missing>", so a
// lost file is not mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// GoogleTest builds a new fixture for each test, so folder, queued answers and dialog settings do
// not carry over.
class SaveCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The replace question is compared word for word below, so the language is set before each
        // test.
        ReportFixtures::setLanguage();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Prompt::FileDialog dialog;
};

TEST_F(SaveCopy, ANewNameIsWrittenAsGiven)
{
    prompter.answerFile(path("copy"));
    const SavedCopy saved = SaveGeneratedCopy("page", QStringLiteral("htm"), dialog);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(readFile(path("copy")), QByteArray("page")); // no extension added
    // One prompt only: a name not yet in use brings no replace question.
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(prompter.shown[0].dialog.filter, QStringLiteral("*.htm|*.htm"));
    EXPECT_TRUE(prompter.shown[0].dialog.initialFolder.endsWith(QStringLiteral("\\Data\\")));
    EXPECT_TRUE(prompter.shown[0].dialog.fileName.isEmpty());
}

TEST_F(SaveCopy, AnExistingFileIsReplacedOnlyAfterYes)
{
    QFile old(path("Summary.htm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed so that the old bytes are on disk before the save code looks at the file.
    old.close();

    // No shows the save dialog again; Cancel there writes nothing at all.
    prompter.answerFile(path("Summary.htm"));
    prompter.answer(Prompt::No);
    // The empty path plays the part of Cancel in the second save dialog.
    prompter.answerFile(QString());
    SavedCopy saved = SaveGeneratedCopy("new", QStringLiteral("htm"), dialog);
    EXPECT_FALSE(saved.written);
    EXPECT_EQ(readFile(path("Summary.htm")), QByteArray("old"));
    // The save dialog, the question, then the save dialog again.
    ASSERT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("The file Summary.htm already exists.\r\nDo you want to replace it?"));
    // The mask keeps the low four bits, which hold the button set; the other style bits are not
    // checked here.
    EXPECT_EQ(prompter.shown[1].style & 0x0F, Prompt::YesNo);
    EXPECT_EQ(prompter.shown[2].kind, QStringLiteral("save"));

    prompter.clear();
    prompter.answerFile(path("Summary.htm"));
    prompter.answer(Prompt::Yes);
    saved = SaveGeneratedCopy("new", QStringLiteral("htm"), dialog);
    EXPECT_TRUE(saved.written);
    EXPECT_EQ(readFile(path("Summary.htm")), QByteArray("new"));
}

TEST_F(SaveCopy, AFileThatCannotBeWrittenIsReported)
{
    // A folder under the chosen name counts as existing, so the question comes first, and then it
    // cannot be opened as a file even after Yes.
    ASSERT_TRUE(QDir().mkpath(path("folder.htm")));
    prompter.answerFile(path("folder.htm"));
    prompter.answer(Prompt::Yes);
    const SavedCopy saved = SaveGeneratedCopy("new", QStringLiteral("htm"), dialog);
    EXPECT_FALSE(saved.written);
    // The replace question and the failure message; the save dialog is not among the box texts.
    ASSERT_EQ(prompter.boxTexts().size(), 2);
    EXPECT_TRUE(prompter.boxTexts()[1].contains(QStringLiteral("could not be written")))
        << prompter.boxTexts()[1].toStdString();
    EXPECT_TRUE(QFileInfo(path("folder.htm")).isDir());
}

} // namespace
