// A save over the configuration's own file when another program changed or
// deleted it (or its folder) since it was opened or saved here, or only
// touched it: Save, the save question of
// the close request, New and Open, each by what happened on disk and the
// answers given, in one table. The writer is the real one.
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "documents/RecipeWriter.h"
#include "model/ProgramState.h"
#include "documents/support/DocumentFixtures.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace DocumentFixtures;

namespace {

// Selects the call a row drives: Save calls Save(), Close calls MayClose(), New calls New(), and
// Open calls only MayReplaceConfiguration(), the question asked before an open, so no row opens a
// file. Save goes straight to the file, while the other three first ask MA5 because the loop marks
// the configuration as modified.
enum class Command {
    Save,
    Close,
    New,
    Open
};

// What another program did to the file after this one saved it.
enum class OnDisk {
    Nothing,
    Rewrote,         // other bytes of another size
    // Size and modification time both match the saved file here, so only a comparison of the bytes
    // can tell the difference.
    SameSizeAndTime, // other bytes of the same size, the time put back
    Deleted,
    Touched,        // the same bytes at a new time
    // The counterpart of SameSizeAndTime: the file and its time are new but the content is equal,
    // so Save must stay silent.
    SameBytesAgain, // the same bytes written again (a new file, a new time)
    FolderRemoved,  // the file's folder removed with the file
    FolderAtPath,   // the file deleted and a folder of its name made
};

// One case of the table: the first five members are the input, the rest is what must come out.
// Answers and files are two separate queues, so a row that asks MA5, then shows the save dialog,
// then warns about the file lists {Yes, Cancel} in one and the chosen name in the other.
struct Row {
    const char* name;
    Command command;
    OnDisk disk;
    // An empty list on a row that still expects a box means the box is left unanswered, which has
    // to end like Cancel.
    QList<Prompt::Answer> answers; // message boxes, in order
    QStringList files;             // save dialogs, in order; "" leaves it
    // What happens:
    QStringList asked;     // "MA5", "save", "changed", "deleted", "folder gone", "folder at path", "replace"
    // When false, plant.qrv must hold the bytes in `theirs`. Those stay empty for the removed
    // folder and for the folder at the path, so there the read has to give nothing.
    bool ours;             // plant.qrv holds this configuration (else the other program's bytes)
    bool otherWritten;     // other.qrv holds this configuration
    bool goesOn;           // saved / may close / New started / may open
    // Relative to the temporary folder. It changes to other.qrv only in rows where the save under
    // another name succeeded; a cancelled save must leave the old path in place.
    const char* pathAfter; // the configuration's file afterwards
};

class OwnFileChange : public ::testing::Test {
protected:
    // Runs once through gtest and again from the table loop after each ResetProgramState(), so
    // everything in it must bear being repeated.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setLanguage();
        // Each text becomes its own key in brackets, such as "[MA5]", so asked() can recognise a
        // box by key and the test does not depend on the wording.
        for (const char* key : {"MA5", "MA6", "MA7", "SBAR16", "SAVE1", "SAVE2", "SAVE3"})
            State().LanguageTexts.insert(key, QString("[%1]").arg(key));
        // The callbacks read and write the fixture's own strings, so a status or caption the
        // commands set is what they read back. The rest do nothing, and the start dialog reports
        // success, so no window is needed.
        auto& host = Documents().host;
        host.setStatusText = [this](const QString& t) { status = t; };
        host.statusText = [this] { return status; };
        host.setBusyPointer = [](bool) {};
        host.caption = [this] { return caption; };
        host.setCaption = [this](const QString& c) { caption = c; };
        host.takeOffline = [] {};
        host.clearWorkOnline = [] {};
        host.showStartDialog = [] { return true; };
        host.showSystemConfiguration = [] {};
        host.refreshExpertGrid = [] {};
    }

    QString in(const QString& name) const { return folder.filePath(name); }

    // Turns what the prompter recorded into the short names the table uses, in the order shown. A
    // dialog gives its kind, such as "save"; a box is matched by its key or by a phrase of its
    // text. What matches nothing loses its first and last character, so "[MA5]" becomes "MA5", and
    // an unexpected box shows up in the comparison as its clipped text.
    QStringList asked() const
    {
        QStringList out;
        for (const auto& s : prompts->shown) {
            if (s.kind != "box")
                out << s.kind;
            else if (s.text.startsWith("[SAVE1]"))
                out << "replace";
            else if (s.text.contains("was changed by another program"))
                out << "changed";
            else if (s.text.contains("was deleted by another program"))
                out << "deleted";
            else if (s.text.contains("was removed since the file was opened or saved here"))
                out << "folder gone";
            else if (s.text.contains("is now a folder"))
                out << "folder at path";
            else
                out << s.text.mid(1, s.text.size() - 2);
        }
        return out;
    }

    QTemporaryDir folder;
    // A pointer, because the loop needs a fresh prompter for each row, made only after the silent
    // first save is over.
    std::unique_ptr<ScriptedPrompter> prompts;
    QString status, caption;
};

// Each row is played in the same order: fresh state, a first save that sets what the program knows
// of its file, the other program's act on disk, the scripted answers, the command, then the
// checks. The act must come after the first save, or there would be no earlier state for the file
// to differ from.
TEST_F(OwnFileChange, SaveOverAFileAnotherProgramChanged)
{
    using P = Prompt::Answer;
    const P Yes = Prompt::Yes, No = Prompt::No, Cancel = Prompt::Cancel, OK = Prompt::OK;
    const Row rows[] = {
        {"unchanged: Save writes at once",
         Command::Save,
         OnDisk::Nothing,
         {},
         {},
         {},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"rewritten: Save asks, Cancel keeps the other program's bytes",
         Command::Save,
         OnDisk::Rewrote,
         {Cancel},
         {},
         {"changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"rewritten: a box left unanswered (Esc, the close box) saves nothing",
         Command::Save,
         OnDisk::Rewrote,
         {},
         {},
         {"changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"rewritten: Yes overwrites",
         Command::Save,
         OnDisk::Rewrote,
         {Yes},
         {},
         {"changed"},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"rewritten: No saves under another name",
         Command::Save,
         OnDisk::Rewrote,
         {No},
         {"other.qrv"},
         {"changed", "save"},
         false,
         true,
         true,
         "other.qrv"},
        {"rewritten: No, then the save dialog left without a name",
         Command::Save,
         OnDisk::Rewrote,
         {No},
         {""},
         {"changed", "save"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"same size and time, other bytes: asks",
         Command::Save,
         OnDisk::SameSizeAndTime,
         {Cancel},
         {},
         {"changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"deleted: said, then written again",
         Command::Save,
         OnDisk::Deleted,
         {},
         {},
         {"deleted"},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"touched (the same bytes at a new time): Save asks nothing",
         Command::Save,
         OnDisk::Touched,
         {},
         {},
         {},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"the same bytes written again by another program: Save asks nothing",
         Command::Save,
         OnDisk::SameBytesAgain,
         {},
         {},
         {},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"folder removed: said at once, Cancel saves nothing",
         Command::Save,
         OnDisk::FolderRemoved,
         {Cancel},
         {},
         {"folder gone"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"folder removed: a box left unanswered (Esc, the close box) saves nothing",
         Command::Save,
         OnDisk::FolderRemoved,
         {},
         {},
         {"folder gone"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"folder removed: OK saves under another name",
         Command::Save,
         OnDisk::FolderRemoved,
         {OK},
         {"other.qrv"},
         {"folder gone", "save"},
         false,
         true,
         true,
         "other.qrv"},
        {"a folder made at the file's path: said, Cancel saves nothing",
         Command::Save,
         OnDisk::FolderAtPath,
         {Cancel},
         {},
         {"folder at path"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"a folder made at the file's path: OK saves under another name",
         Command::Save,
         OnDisk::FolderAtPath,
         {OK},
         {"other.qrv"},
         {"folder at path", "save"},
         false,
         true,
         true,
         "other.qrv"},
        {"close, Yes, a folder made at the file's path: Cancel keeps the window",
         Command::Close,
         OnDisk::FolderAtPath,
         {Yes, Cancel},
         {"work/plant.qrv"},
         {"MA5", "save", "folder at path"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"Open, Yes, folder removed: OK, another name, then the open goes on",
         Command::Open,
         OnDisk::FolderRemoved,
         {Yes, OK},
         {"other.qrv"},
         {"MA5", "folder gone", "save"},
         false,
         true,
         true,
         "other.qrv"},
        {"close, Yes, its own file chosen, rewritten: Cancel keeps the window",
         Command::Close,
         OnDisk::Rewrote,
         {Yes, Cancel},
         {"work/plant.qrv"},
         {"MA5", "save", "changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"close, Yes, its own file chosen, rewritten: Yes overwrites without a second question",
         Command::Close,
         OnDisk::Rewrote,
         {Yes, Yes},
         {"work/plant.qrv"},
         {"MA5", "save", "changed"},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"close, Yes, its own file chosen, unchanged: the replace question",
         Command::Close,
         OnDisk::Nothing,
         {Yes, Yes},
         {"work/plant.qrv"},
         {"MA5", "save", "replace"},
         true,
         false,
         true,
         "work/plant.qrv"},
        {"New, Yes, rewritten: Cancel discards nothing",
         Command::New,
         OnDisk::Rewrote,
         {Yes, Cancel},
         {},
         {"MA5", "changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"Open, Yes, rewritten: Cancel opens nothing",
         Command::Open,
         OnDisk::Rewrote,
         {Yes, Cancel},
         {},
         {"MA5", "changed"},
         false,
         false,
         false,
         "work/plant.qrv"},
        {"Open, Yes, deleted: written again, then the open goes on",
         Command::Open,
         OnDisk::Deleted,
         {Yes},
         {},
         {"MA5", "deleted"},
         true,
         false,
         true,
         "work/plant.qrv"},
    };
    for (const Row& r : rows) {
        // Names the row in each failure below, since all rows share the same lines.
        SCOPED_TRACE(r.name);
        ResetProgramState();
        SetUp();
        newConfiguration();
        buildMonitorList("NULL");
        // The configuration's file in a folder of its own, which a row may remove.
        const QString plant = in("work/plant.qrv"), other = in("other.qrv");
        // Clears what the previous row left, including a folder named plant.qrv. On the first row
        // there is no such folder yet, and the call still succeeds.
        ASSERT_TRUE(QDir(in("work")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(in("work")));
        // The result is ignored because the file is there only after a row that saved under the
        // other name.
        QFile::remove(other);
        {
            // The block ends this prompter before the row's own one is made, so nothing shown by
            // the first save counts among the row's questions.
            ScriptedPrompter quiet;
            ASSERT_TRUE(DocumentCommands::SaveAs(plant).saved());
        }
        // Both a later save over plant.qrv and one to other.qrv are compared with these bytes, so
        // saving the same configuration twice must give identical content whatever the file's
        // name.
        const QByteArray ours = readFile(plant);
        ASSERT_FALSE(ours.isEmpty());
        // Stays empty where the other program leaves no file behind, which is what the final read
        // of plant.qrv is compared with in those rows.
        QByteArray theirs;
        switch (r.disk) {
        case OnDisk::Nothing: break;
        case OnDisk::Rewrote:
            theirs = "<!-- another program's version -->\r\n";
            ASSERT_TRUE(writeFile(plant, theirs));
            break;
        // The times are taken before the write and put back after it, as the write itself would
        // move the modification time.
        case OnDisk::SameSizeAndTime: {
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(plant).constData(), &before), 0);
            theirs = ours;
            const qsizetype at = theirs.indexOf("NULL");
            ASSERT_GE(at, 0);
            // Replaces the last letter, so "NULL" becomes "NULX": the bytes differ and the length
            // does not.
            theirs[at + 3] = 'X';
            ASSERT_TRUE(writeFile(plant, theirs));
            // The call expects the access time first and the modification time second.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(plant).constData(), times, 0), 0);
            break;
        }
        case OnDisk::Deleted: ASSERT_TRUE(QFile::remove(plant)); break;
        case OnDisk::Touched:
        case OnDisk::SameBytesAgain: {
            theirs = ours;
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(plant).constData(), &before), 0);
            // Removing the file first makes the write create a new one instead of refilling the
            // old one; Touched skips this and changes only the time.
            if (r.disk == OnDisk::SameBytesAgain) {
                ASSERT_TRUE(QFile::remove(plant));
                ASSERT_TRUE(writeFile(plant, ours));
            }
            // A time well apart from the save's, whatever the clock's step.
            timespec later = before.st_mtim;
            // Set explicitly, because a rewrite right after the save could land on the same
            // timestamp on a coarse clock, and the row would then test nothing.
            later.tv_sec += 5;
            const timespec times[2] = {before.st_atim, later};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(plant).constData(), times, 0), 0);
            break;
        }
        case OnDisk::FolderRemoved: ASSERT_TRUE(QDir(in("work")).removeRecursively()); break;
        // The file has to go first, since a folder cannot be made under a name that is taken.
        case OnDisk::FolderAtPath:
            ASSERT_TRUE(QFile::remove(plant));
            ASSERT_TRUE(QDir().mkdir(plant));
            break;
        }
        // Without this mark Close, New and Open would have no reason to ask MA5. For Save it lets
        // the check further down tell a save that cleared the mark from one that wrote nothing.
        Flags().ConfigurationModified = true; // as after an edit

        prompts.reset(); // the old one's end would uninstall the new one
        prompts = std::make_unique<ScriptedPrompter>();
        for (const auto a : r.answers)
            prompts->answer(a);
        // An empty name is passed as a null string, the dialog left without a choice; in("") would
        // give the temporary folder's own path instead.
        for (const auto& f : r.files)
            prompts->answerFile(f.isEmpty() ? QString() : in(f));
        bool goesOn = false;
        // Reduces four different results to one yes or no: saved, may close, started, may replace.
        switch (r.command) {
        case Command::Save: goesOn = DocumentCommands::Save().saved(); break;
        case Command::Close: goesOn = DocumentCommands::MayClose(); break;
        case Command::New:
            goesOn = DocumentCommands::New().outcome == DocumentCommands::NewResult::Outcome::Started;
            break;
        case Command::Open: goesOn = DocumentCommands::MayReplaceConfiguration(); break;
        }

        EXPECT_EQ(asked(), r.asked);
        // The list of questions catches a box too many or too few; this catches a scripted answer
        // or file name that nobody asked for.
        EXPECT_TRUE(prompts->scriptUsedUp());
        // Checks the warnings themselves, picked out by the same phrases asked() uses. Cancel must
        // be both the Enter and the Esc answer, so a careless key press never overwrites or
        // redirects a save.
        for (const auto& s : prompts->shown) {
            if (s.text.contains("was removed since the file was opened or saved here")) {
                EXPECT_TRUE(s.text.contains(in("work"))) << "the box names the folder";
                EXPECT_TRUE(s.text.contains("Save As"));
                EXPECT_EQ(Prompt::buttonsOf(s.style), Prompt::OKCancel);
                EXPECT_EQ(Prompt::defaultAnswer(s.style), Prompt::Cancel) << "Enter saves nothing";
                EXPECT_EQ(Prompt::escapeAnswer(s.style), Prompt::Cancel) << "Esc saves nothing";
            }
            if (s.text.contains("is now a folder")) {
                EXPECT_TRUE(s.text.contains(plant)) << "the box names the path";
                EXPECT_TRUE(s.text.contains("Save As"));
                EXPECT_EQ(Prompt::buttonsOf(s.style), Prompt::OKCancel);
                EXPECT_EQ(Prompt::defaultAnswer(s.style), Prompt::Cancel) << "Enter saves nothing";
                EXPECT_EQ(Prompt::escapeAnswer(s.style), Prompt::Cancel) << "Esc saves nothing";
            }
            if (s.text.contains("was changed by another program")) {
                EXPECT_TRUE(s.text.contains(plant)) << "the box names the file";
                // Three buttons, as there are three ways on: Yes overwrites, No goes to the save
                // dialog, Cancel gives up. The two folder boxes have only OK and Cancel because
                // there is nothing to overwrite.
                EXPECT_EQ(Prompt::buttonsOf(s.style), Prompt::YesNoCancel);
                EXPECT_EQ(Prompt::defaultAnswer(s.style), Prompt::Cancel) << "Enter saves nothing";
                EXPECT_EQ(Prompt::escapeAnswer(s.style), Prompt::Cancel);
            }
        }
        // Checked even when the save went to other.qrv: choosing another name must leave the other
        // program's bytes untouched.
        EXPECT_EQ(readFile(plant), r.ours ? ours : theirs);
        if (r.otherWritten)
            EXPECT_EQ(readFile(other), ours);
        else
            EXPECT_FALSE(QFile::exists(other));
        EXPECT_EQ(goesOn, r.goesOn);
        // The path is left unchecked only for a New that started, since the configuration it
        // belonged to has then been replaced.
        if (r.command != Command::New || !r.goesOn)
            EXPECT_EQ(State().file.ConfigurationPath, in(r.pathAfter));
        // The modified mark must go exactly when the save succeeded; a cancelled save that cleared
        // it would let the edits be lost later without a question.
        if (r.command == Command::Save)
            EXPECT_EQ(Flags().ConfigurationModified, !r.goesOn);

        // Once written, the file is this program's again: the next Save asks nothing.
        if (r.goesOn && r.command == Command::Save) {
            // Drops the first save's boxes so that the list below shows only the second one's.
            prompts->clear();
            // Fails if a save does not renew what the program remembers of its file. After the No
            // and OK rows this concerns other.qrv, the configuration's new path.
            EXPECT_TRUE(DocumentCommands::Save().saved());
            EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->boxTexts().join('|').toStdString();
        }
    }
}

// The open keeps what it read as the file's fingerprint (not the bytes its
// parse works in): a touch of the opened file, then Save, asks nothing; a
// change of its bytes asks.
TEST(OwnFileOpened, ATouchOfTheOpenedFileAsksNothingOnSave)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    // The two passes differ only in the bytes; both move the file's time, so the time alone cannot
    // explain a different result.
    for (const bool changeBytes : {false, true}) {
        SCOPED_TRACE(changeBytes ? "bytes changed" : "touched");
        ResetProgramState();
        // Writes a fresh copy of the sample, so each pass starts from the original content.
        const QString path = install.write("data/opened.qrv", readFile(install.path("data/full-system.qrv")));
        {
            // Ends with the block, so the open's own messages are kept apart from those of the
            // Save under test.
            ScriptedPrompter quiet;
            ASSERT_TRUE(OpenSample(install, {"opened.qrv", "."}).whole());
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        if (changeBytes) {
            QByteArray other = readFile(path);
            // Swaps one digit for another, which keeps the file's size the same.
            other.replace("Furnace Zone 1", "Furnace Zone 7");
            ASSERT_TRUE(writeFile(path, other));
        }
        timespec later = before.st_mtim;
        // Five seconds on for both passes, enough for any timestamp comparison to notice.
        later.tv_sec += 5;
        const timespec times[2] = {before.st_atim, later};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

        ScriptedPrompter prompts;
        // Scripted in both passes but needed only when the bytes changed, so the unused answer is
        // not checked here. If a mere touch did raise the question, Cancel would stop the save and
        // the next check would fail.
        prompts.answer(Prompt::Cancel);
        const bool saved = DocumentCommands::Save().saved();
        EXPECT_EQ(saved, !changeBytes);
        // One box for changed bytes, none for a touch; on failure the texts of the boxes shown are
        // printed.
        EXPECT_EQ(prompts.shown.size(), changeBytes ? 1 : 0) << prompts.boxTexts().join('|').toStdString();
    }
}

} // namespace
