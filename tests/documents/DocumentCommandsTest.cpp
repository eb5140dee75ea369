// The file commands without a window: New, Open, Save, Save As and the close
// request's question, each by modified state, answers and a failing write, in
// one table. The window is a recording host; the configuration-file routines
// are fakes that write a marker file or fail.
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "documents/support/DocumentFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace DocumentFixtures;

namespace {

// Picks the DocumentCommands function a table row runs. Close stands for MayClose, the one call in
// the table whose return value is checked.
enum class Command {
    New,
    Open,
    Save,
    SaveAs,
    Close
};

// The caption without a file. The table adds " - " and a file name to it, for example
// "Configurator System Configuration - old.qrv".
const char* const Title = "Configurator System Configuration";

// One line of the decision table: the situation first, then the expected outcome. Rows are filled
// by position, so a field added or moved here has to be added or moved in each row too.
// Neighbouring bools would swap without a compile error.
struct Row {
    const char* name;
    Command command;
    bool modified;
    // Of the file names used in the table, only old.qrv exists on disk when a row starts, so
    // choosing it in a save dialog brings up the question about replacing.
    const char* path;              // ConfigurationPath before: "" or a file in the folder
    // The script has to match exactly: an answer that no box asked for is left over and fails the
    // row.
    QList<Prompt::Answer> answers; // message boxes, in order
    QStringList files;             // save and open dialogs, in order; "" cancels
    // Makes the fake SaveRecipe return false before it touches the disk.
    bool saveFails;
    // What happens:
    QStringList asked;   // "MA5", "MA7", "replace <name>", "save", "open"
    // A failed attempt is recorded as well, so an empty list means that no write was even tried.
    QStringList written; // "<name>", or "<name> failed"
    // New expects the flag to stay set even after its save has succeeded, unlike Save, Save As and
    // a close that saved.
    bool modifiedAfter;
    // A bare name like path, turned into a full path by in() before it is compared. "" expects the
    // path to have been cleared.
    const char* pathAfter;
    // True for a New that was not stopped by an answer, a cancelled name or a failed write.
    bool startDialog;    // New went on to the start dialog
    // True expects 0 descriptors left, false expects the 3 the row began with. "New clean, Yes"
    // reaches the start dialog with its descriptors still there, so this does not simply follow
    // startDialog.
    bool emptied;        // the descriptors were removed
    // 0 after a Save As that wrote its file, 1 after one that was cancelled or whose write failed.
    // A Save row has a value here when refusing to replace a file turned it into a Save As.
    int saveAsCancelled; // -1: not a Save As
    // Compared for Close rows alone; the other rows carry false as a filler.
    bool mayClose;       // the close request goes on (Close rows)
};

// Records what the commands do to the window and the disk. The hooks set in SetUp capture this
// fixture, so they must not be called once the test object is gone.
class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, since without the folder no path
        // in the tests would mean anything.
        ASSERT_TRUE(folder.isValid());
        setLanguage();
        // Each text becomes its own key in brackets, such as "[MA5]", so the text of a box or of
        // the status bar shows which key the command looked up. asked() relies on this form.
        for (const char* key : {"MA5", "MA6", "MA7", "SBAR9", "SBAR16", "SAVE1", "SAVE2", "SAVE3"})
            State().LanguageTexts.insert(key, QString("[%1]").arg(key));
        auto& host = Documents().host;
        // The status text is kept here and handed back by statusText, so a command can read the
        // old text, show its own and put the old one back. The tests look for "before" at the end.
        host.setStatusText = [this](const QString& t) { status = t; };
        host.statusText = [this] { return status; };
        // Setting the pointer to the state it already has is noted as "busy twice". Switching on
        // and off must therefore alternate, starting with on because busy begins as false.
        host.setBusyPointer = [this](bool b) {
            if (b == busy)
                calls << "busy twice";
            busy = b;
        };
        host.caption = [this] { return caption; };
        host.setCaption = [this](const QString& c) { caption = c; };
        host.takeOffline = [this] { calls << "offline"; };
        host.clearWorkOnline = [this] { calls << "work online off"; };
        // True lets New go on as if a choice had been made in the dialog; a later test replaces
        // this hook with one that returns false.
        host.showStartDialog = [this] {
            calls << "start dialog";
            return true;
        };
        host.showSystemConfiguration = [this] { calls << "system view"; };
        host.showSystemConfigurationPage = [this] { calls << "page 5"; };
        host.loadAllViews = [this] { calls << "all views"; };
        host.setConfigurationItemsEnabled = [this](bool on) { calls << (on ? "items on" : "items off"); };
        host.enableViewButtons = [this](bool on) { calls << (on ? "buttons on" : "buttons off"); };
        host.refreshExpertGrid = [this] { calls << "expert grid"; };
        auto& routines = Documents().routines;
        // Stands in for the real writer. The expectations run in the middle of the command, the
        // one moment when the busy pointer and the "saving" text can be seen, because both are put
        // back before the command returns.
        routines.SaveRecipe = [this](const QString& path) {
            const QString name = QFileInfo(path).fileName();
            EXPECT_TRUE(busy) << "the pointer is busy while it writes";
            EXPECT_EQ(status, "[SBAR16]");
            if (saveFails) {
                written << name + " failed";
                return false;
            }
            written << name;
            // Opening for writing creates the file or empties an existing one. Success needs at
            // least one byte written, so a file that could not be opened counts as a failed write.
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("<qrv/>") > 0;
        };
        // Takes its file name from the scripted answers. The path is overwritten even on a cancel,
        // which is why "Open clean, dialog cancelled" starts with old.qrv and expects an empty
        // path afterwards.
        routines.OpenExistingRecipeFile = [this] {
            Prompt::FileDialog d;
            Prompt::current().showOpen(d);
            Documents().OpenSucceeded = !d.fileName.isEmpty();
            State().file.ConfigurationPath = d.fileName; // empty after a cancel
        };
        routines.LoadXMLRecipe = [this] { calls << "apply"; };
    }

    // An empty name has to stay empty, because it means "no path" or "cancelled". filePath would
    // turn it into the path of the folder itself.
    QString in(const QString& name) const { return name.isEmpty() ? QString() : folder.filePath(name); }

    // The boxes and dialogs shown, in a short form.
    QStringList asked() const
    {
        QStringList out;
        // Goes through what was shown in order, so boxes and file dialogs end up mixed in one list
        // just as the user would meet them.
        for (const auto& s : prompts->shown) {
            if (s.kind != "box") {
                out << s.kind;
            } else if (s.text.startsWith("[SAVE1]")) {
                // Skips the 7 characters of "[SAVE1]" and keeps what stands before "[SAVE2]":
                // "[SAVE1]old.qrv[SAVE2]" becomes "replace old.qrv".
                out << "replace " + s.text.mid(7).section("[SAVE2]", 0, 0);
                EXPECT_EQ(s.style, Prompt::YesNo | Prompt::DefaultButton2); // Enter keeps the file
            } else {
                // Cuts off the first and last character, so "[MA5]" becomes "MA5". An unexpected
                // error box loses two letters of its text but still shows up and fails the row.
                out << s.text.mid(1, s.text.size() - 2);
            }
        }
        return out;
    }

    QTemporaryDir folder;
    // Held by pointer so that a test can throw the prompter away and begin a fresh script between
    // rows or cases.
    std::unique_ptr<ScriptedPrompter> prompts = std::make_unique<ScriptedPrompter>();
    QStringList calls, written;
    QString status = "before", caption;
    bool busy = false, saveFails = false;
};

// Runs all rows in one fixture. SetUp runs once for the whole table, so the loop itself has to put
// back everything a row can change; a new piece of state needs its reset there too.
TEST_F(DocumentCommandsTest, DecisionTable)
{
    using P = Prompt::Answer;
    const P Yes = Prompt::Yes, No = Prompt::No, Cancel = Prompt::Cancel;
    // For example, "Save no path, existing kept, Save As new name": the dialog gives old.qrv,
    // which exists, so the replace question comes. No leads to a second dialog, n2.qrv is free and
    // gets written, the modified flag is cleared and SaveAsCancelled becomes 0.
    const Row rows[] = {
        // New: MA7 when clean, MA5 (Yes, No, Cancel) when modified; a save first on Yes.
        {"New clean, No", Command::New, false, "", {No}, {}, false, {"MA7"}, {}, false, "", false, false, -1, false},
        {"New clean, Yes",
         Command::New,
         false,
         "old.qrv",
         {Yes},
         {},
         false,
         {"MA7"},
         {},
         false,
         "",
         true,
         false,
         -1,
         false},
        {"New modified, Cancel",
         Command::New,
         true,
         "old.qrv",
         {Cancel},
         {},
         false,
         {"MA5"},
         {},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"New modified, No",
         Command::New,
         true,
         "old.qrv",
         {No},
         {},
         false,
         {"MA5"},
         {},
         true,
         "",
         true,
         true,
         -1,
         false},
        {"New modified, Yes, no name given",
         Command::New,
         true,
         "",
         {Yes},
         {""},
         false,
         {"MA5", "save"},
         {},
         true,
         "",
         false,
         false,
         -1,
         false},
        {"New modified, Yes, new name",
         Command::New,
         true,
         "",
         {Yes},
         {"a.qrv"},
         false,
         {"MA5", "save"},
         {"a.qrv"},
         true,
         "",
         true,
         true,
         -1,
         false},
        {"New modified, Yes, known path",
         Command::New,
         true,
         "old.qrv",
         {Yes},
         {},
         false,
         {"MA5"},
         {"old.qrv"},
         true,
         "",
         true,
         true,
         -1,
         false},
        {"New modified, Yes, existing name kept",
         Command::New,
         true,
         "",
         {Yes, No},
         {"old.qrv"},
         false,
         {"MA5", "save", "replace old.qrv"},
         {},
         true,
         "",
         false,
         false,
         -1,
         false},
        {"New modified, Yes, existing name replaced",
         Command::New,
         true,
         "",
         {Yes, Yes},
         {"old.qrv"},
         false,
         {"MA5", "save", "replace old.qrv"},
         {"old.qrv"},
         true,
         "",
         true,
         true,
         -1,
         false},
        {"New modified, Yes, the write fails",
         Command::New,
         true,
         "old.qrv",
         {Yes},
         {},
         true,
         {"MA5"},
         {"old.qrv failed"},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},

        // Open: offers to save a modified configuration first.
        {"Open clean, dialog cancelled",
         Command::Open,
         false,
         "old.qrv",
         {},
         {""},
         false,
         {"open"},
         {},
         false,
         "",
         false,
         false,
         -1,
         false},
        {"Open clean, opened",
         Command::Open,
         false,
         "",
         {},
         {"plant.qrv"},
         false,
         {"open"},
         {},
         false,
         "plant.qrv",
         false,
         true, // the opened file starts the descriptor list afresh
         -1,
         false},
        {"Open modified, Cancel",
         Command::Open,
         true,
         "old.qrv",
         {Cancel},
         {},
         false,
         {"MA5"},
         {},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"Open modified, No",
         Command::Open,
         true,
         "old.qrv",
         {No},
         {"plant.qrv"},
         false,
         {"MA5", "open"},
         {},
         false, // the file's configuration, whole
         "plant.qrv",
         false,
         true, // the opened file starts the descriptor list afresh
         -1,
         false},
        {"Open modified, Yes, saved",
         Command::Open,
         true,
         "old.qrv",
         {Yes},
         {"plant.qrv"},
         false,
         {"MA5", "open"},
         {"old.qrv"},
         false,
         "plant.qrv",
         false,
         true, // the opened file starts the descriptor list afresh
         -1,
         false},
        {"Open modified, Yes, no name given",
         Command::Open,
         true,
         "",
         {Yes},
         {""},
         false,
         {"MA5", "save"},
         {},
         true,
         "",
         false,
         false,
         -1,
         false},
        {"Open modified, Yes, the write fails",
         Command::Open,
         true,
         "old.qrv",
         {Yes},
         {},
         true,
         {"MA5"},
         {"old.qrv failed"},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},

        // Save: the known path at once; otherwise a name, and Save As after No to replacing.
        {"Save known path",
         Command::Save,
         true,
         "old.qrv",
         {},
         {},
         false,
         {},
         {"old.qrv"},
         false,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"Save known path, the write fails",
         Command::Save,
         true,
         "old.qrv",
         {},
         {},
         true,
         {},
         {"old.qrv failed"},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"Save no path, cancelled",
         Command::Save,
         true,
         "",
         {},
         {""},
         false,
         {"save"},
         {},
         true,
         "",
         false,
         false,
         -1,
         false},
        {"Save no path, new name",
         Command::Save,
         true,
         "",
         {},
         {"new.qrv"},
         false,
         {"save"},
         {"new.qrv"},
         false,
         "new.qrv",
         false,
         false,
         -1,
         false},
        {"Save no path, name without extension",
         Command::Save,
         true,
         "",
         {},
         {"bare"},
         false,
         {"save"},
         {"bare.qrv"},
         false,
         "bare.qrv",
         false,
         false,
         -1,
         false},
        {"Save no path, existing replaced",
         Command::Save,
         true,
         "",
         {Yes},
         {"old.qrv"},
         false,
         {"save", "replace old.qrv"},
         {"old.qrv"},
         false,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"Save no path, existing kept, Save As cancelled",
         Command::Save,
         true,
         "",
         {No},
         {"old.qrv", ""},
         false,
         {"save", "replace old.qrv", "save"},
         {},
         true,
         "",
         false,
         false,
         1,
         false},
        {"Save no path, existing kept, Save As new name",
         Command::Save,
         true,
         "",
         {No},
         {"old.qrv", "n2.qrv"},
         false,
         {"save", "replace old.qrv", "save"},
         {"n2.qrv"},
         false,
         "n2.qrv",
         false,
         false,
         0,
         false},
        {"Save no path, new name, the write fails",
         Command::Save,
         true,
         "",
         {},
         {"new.qrv"},
         true,
         {"save"},
         {"new.qrv failed"},
         true,
         "",
         false,
         false,
         -1,
         false},

        // Save As: always a name; a cancel forgets the path.
        {"Save As cancelled",
         Command::SaveAs,
         true,
         "old.qrv",
         {},
         {""},
         false,
         {"save"},
         {},
         true,
         "",
         false,
         false,
         1,
         false},
        {"Save As new name",
         Command::SaveAs,
         false,
         "old.qrv",
         {},
         {"b.qrv"},
         false,
         {"save"},
         {"b.qrv"},
         false,
         "b.qrv",
         false,
         false,
         0,
         false},
        {"Save As existing kept twice, then a new name",
         Command::SaveAs,
         true,
         "",
         {No, No},
         {"old.qrv", "old.qrv", "fresh.qrv"},
         false,
         {"save", "replace old.qrv", "save", "replace old.qrv", "save"},
         {"fresh.qrv"},
         false,
         "fresh.qrv",
         false,
         false,
         0,
         false},
        {"Save As, the write fails",
         Command::SaveAs,
         true,
         "old.qrv",
         {},
         {"other.qrv"},
         true,
         {"save"},
         {"other.qrv failed"},
         true,
         "old.qrv",
         false,
         false,
         1,
         false},

        // The close request: MA5 when modified; Yes runs Save As.
        {"Close clean", Command::Close, false, "", {}, {}, false, {}, {}, false, "", false, false, -1, true},
        {"Close modified, No",
         Command::Close,
         true,
         "old.qrv",
         {No},
         {},
         false,
         {"MA5"},
         {},
         true,
         "old.qrv",
         false,
         false,
         -1,
         true},
        {"Close modified, Cancel",
         Command::Close,
         true,
         "old.qrv",
         {Cancel},
         {},
         false,
         {"MA5"},
         {},
         true,
         "old.qrv",
         false,
         false,
         -1,
         false},
        {"Close modified, Yes, Save As cancelled",
         Command::Close,
         true,
         "old.qrv",
         {Yes},
         {""},
         false,
         {"MA5", "save"},
         {},
         true,
         "",
         false,
         false,
         1,
         false},
        {"Close modified, Yes, saved",
         Command::Close,
         true,
         "",
         {Yes},
         {"end.qrv"},
         false,
         {"MA5", "save"},
         {"end.qrv"},
         false,
         "end.qrv",
         false,
         false,
         0,
         true},
        {"Close modified, Yes, the write fails",
         Command::Close,
         true,
         "",
         {Yes},
         {"end.qrv"},
         true,
         {"MA5", "save"},
         {"end.qrv failed"},
         true,
         "",
         false,
         false,
         1,
         false},
    };
    for (const Row& r : rows) {
        // Adds the row's name to each failure message; without it the shared expectations below
        // would not tell which row failed.
        SCOPED_TRACE(r.name);
        // A configuration with three descriptors, the old file on disk.
        newConfiguration();
        // Three descriptors make the later count clear: 3 if the command left them alone, 0 if it
        // removed them.
        for (int i = 1; i <= 3; ++i)
            addDescriptor(1, i, 1, 0, i, "", "1");
        QFile::remove(in("old.qrv"));
        // Files written by earlier rows have to go, or a "new" name would already exist and bring
        // up a replace question the row has no answer for. plant.qrv is not listed because the
        // fake open never creates it.
        for (const char* name :
             {"a.qrv", "new.qrv", "bare.qrv", "n2.qrv", "b.qrv", "fresh.qrv", "end.qrv", "other.qrv"})
            QFile::remove(in(name));
        // An empty file is enough, since it only has to exist for the replace question to be
        // asked.
        QFile old(in("old.qrv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        Flags().ConfigurationModified = r.modified;
        const QString pathBefore = in(r.path);
        State().file.ConfigurationPath = pathBefore;
        // Built from the bare name, not the full path: old.qrv gives " - old.qrv". The same text
        // goes into the state and the caption so that both start in step.
        const QString suffixBefore = pathBefore.isEmpty() ? QString() : " - " + QString(r.path);
        State().file.CaptionFileSuffix = suffixBefore;
        // Neither 0 nor 1, so a row that expects one of these passes only if its own command set
        // the value.
        Documents().SaveAsCancelled = 7;
        // Cleared so that a success from an earlier Open row cannot be taken for this row's result
        // when opened is worked out below.
        Documents().OpenSucceeded = false;
        caption = Title + suffixBefore;
        status = "before";
        busy = false;
        saveFails = r.saveFails;
        calls.clear();
        written.clear();
        // The old prompter is destroyed before the new one is built. Assigning alone would do it
        // the other way round, with the old destructor running after the new constructor.
        prompts.reset();
        prompts = std::make_unique<ScriptedPrompter>();
        for (auto a : r.answers)
            prompts->answer(a);
        // An empty name passes through in() unchanged and so scripts a cancelled dialog.
        for (const auto& f : r.files)
            prompts->answerFile(in(f));

        bool mayClose = false;
        switch (r.command) {
        case Command::New: DocumentCommands::New(); break;
        case Command::Open: DocumentCommands::Open(); break;
        case Command::Save: DocumentCommands::Save(); break;
        case Command::SaveAs: DocumentCommands::SaveAs(); break;
        case Command::Close: mayClose = DocumentCommands::MayClose(); break;
        }

        EXPECT_EQ(asked(), r.asked);
        // Catches a script that is too long: a leftover answer or file name means the command
        // stopped earlier than the row expects.
        EXPECT_TRUE(prompts->scriptUsedUp());
        EXPECT_EQ(written, r.written);
        EXPECT_EQ(Flags().ConfigurationModified, r.modifiedAfter);
        EXPECT_EQ(State().file.ConfigurationPath, in(r.pathAfter));
        EXPECT_EQ(calls.contains("start dialog"), r.startDialog);
        EXPECT_EQ(LiveDescriptors().Count(), r.emptied ? 0 : 3);
        // The value -1 skips the check, so rows without a Save As make no promise about this
        // field.
        if (r.saveAsCancelled >= 0)
            EXPECT_EQ(Documents().SaveAsCancelled, r.saveAsCancelled);
        if (r.command == Command::Close)
            EXPECT_EQ(mayClose, r.mayClose);
        // New and Open always go offline first.
        if (r.command == Command::New || r.command == Command::Open)
            EXPECT_EQ(calls.value(0), "offline");
        // The pointer and the status text come back on every way out; an
        // open that loaded shows its result.
        EXPECT_FALSE(busy);
        EXPECT_FALSE(calls.contains("busy twice"));
        // An Open that was cancelled or stopped by the save question leaves OpenSucceeded false
        // and is held to the same rule as the other commands: the old status text comes back.
        const bool opened = r.command == Command::Open && Documents().OpenSucceeded;
        EXPECT_EQ(status, opened ? "[SBAR9]" : "before");
        // Compares everything from "page 5" to the end of the list, so the four steps must come in
        // this order with nothing between or after them.
        if (opened)
            EXPECT_EQ(calls.mid(calls.indexOf("page 5")), (QStringList {"page 5", "apply", "all views", "buttons on"}));
        else
            EXPECT_FALSE(calls.contains("apply"));
        // A written file names the caption, except New's save, which is left
        // behind: a New that goes on to the start dialog names no file;
        // nothing else changes it.
        const QString last = written.isEmpty() ? QString() : written.last();
        // The last write decides: "b.qrv" counts as saved, "other.qrv failed" does not.
        const bool saved = !last.isEmpty() && !last.endsWith(" failed") && r.command != Command::New;
        const bool leftTheFile = r.command == Command::New && r.startDialog;
        // Three outcomes: "Save As new name" ends in " - b.qrv", a New that reached the start
        // dialog shows the bare title, and the rest keep the old suffix. "Save As cancelled" keeps
        // " - old.qrv" although its path has been cleared.
        EXPECT_EQ(caption, Title + (saved ? " - " + last : leftTheFile ? QString() : suffixBefore));
        // The suffix kept in the state must agree with the caption on the window, so it is checked
        // by the same three outcomes.
        if (r.command == Command::New && r.startDialog)
            EXPECT_TRUE(State().file.CaptionFileSuffix.isEmpty());
        else
            EXPECT_EQ(State().file.CaptionFileSuffix, saved ? " - " + last : suffixBefore);
        // Save (Open's too) runs the expert tree's click before it writes;
        // Save As, the close request and New do not.
        const bool turnedIntoSaveAs = r.command == Command::Save && r.answers.contains(No);
        // A failed write counts too, because written also lists failures and the grid is refreshed
        // before the write is tried.
        EXPECT_EQ(calls.contains("expert grid"), (r.command == Command::Save || r.command == Command::Open)
                                                     && !r.written.isEmpty() && !turnedIntoSaveAs);
    }
}

// New removes the descriptors before the start dialog is answered. If that dialog is closed
// without a choice, the slots must not go on pointing at descriptors that no longer exist.
TEST_F(DocumentCommandsTest, NewWithoutAChoiceLeavesNoSlotOnLostDescriptors)
{
    newConfiguration();
    for (int i = 1; i <= 4; ++i)
        addDescriptor(1, i, 1, 0, i, "", "1");
    // Slot 1 covers descriptors 1 to 4, all that were added, so each one it refers to is lost when
    // New empties the list.
    fitSlot(1, "LCM4801", "Zone 1", 1, 4);
    Flags().ConfigurationModified = true;
    // Replaces the hook from SetUp, which would have reported a choice.
    Documents().host.showStartDialog = [] { return false; }; // its close box
    // No gives up the changes, so New goes on without a save or a file dialog.
    prompts->answer(Prompt::No);
    DocumentCommands::New();
    EXPECT_EQ(LiveDescriptors().Count(), 0);
    // An empty slot is marked by the text "NULL", not by an empty string, and its descriptor range
    // goes back to 0 to 0.
    EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 0);
    EXPECT_EQ(Slots().SlotLastDescriptor[1], 0);
    // Looks at the last two calls only: after a start dialog without a choice, New ends by
    // switching work online off and then showing the system view.
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList {"work online off", "system view"}));
}

TEST_F(DocumentCommandsTest, AFailureInsideACommandIsReportedAndGivesThePointerBack)
{
    // A language text missing half-way: the command's own location, nothing
    // left busy or showing "saving".
    struct Case {
        // The language text taken away for the case; looking it up is what makes the command fail.
        const char* missing;
        std::function<void()> run;
        // The name the error box must show after "Error In ", which differs for each command.
        const char* location;
    };
    // Each key is needed at a different depth. SAVE1 belongs to the replace question, after a name
    // was chosen; MA7 is New's question for a clean configuration; SBAR9 is the status text after
    // a file has been loaded, so Open fails near its end.
    const Case cases[] = {
        {"SAVE1", [] { DocumentCommands::Save(); }, "ErrMainmnuSaveClickHandler"},
        {"SAVE1", [] { DocumentCommands::SaveAs(); }, "ErrMainmnuSaveAsClickHandler"},
        {"MA7", [] { DocumentCommands::New(); }, "ErrMainmnuNewClickHandler"},
        {"SBAR9", [] { DocumentCommands::Open(); }, "ErrMainmnuOpenClickHandler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        newConfiguration();
        // The file has to exist, otherwise Save and Save As would never reach the replace question
        // and would not need SAVE1.
        QFile old(in("old.qrv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        State().LanguageTexts.remove(c.missing);
        // Without a known path Save must ask for a name; with one it would write at once and never
        // look for SAVE1.
        State().file.ConfigurationPath.clear();
        prompts.reset();
        prompts = std::make_unique<ScriptedPrompter>();
        prompts->answerFile(in("old.qrv"));
        c.run();
        // Put back before the checks, so the next case lacks its own text and no other.
        State().LanguageTexts.insert(c.missing, QString("[%1]").arg(c.missing));
        // The error must be the first box shown. If no box came up, value(0) gives an empty string
        // and the comparison fails without reading past the list.
        EXPECT_EQ(prompts->boxTexts().value(0), "Error In " + QString(c.location));
        EXPECT_FALSE(busy);
        EXPECT_EQ(status, "before");
        // A command that fails before its question is complete must not have written over the
        // existing file.
        EXPECT_TRUE(written.isEmpty());
    }
    EXPECT_EQ(Documents().SaveAsCancelled, 1); // a Save As that failed does not let the shutdown go on
}

// A hook that was never set must be recorded by name, and New has to run on past it rather than
// stop at the first one.
TEST_F(DocumentCommandsTest, AWindowOperationNobodyInstalledIsReported)
{
    // Throws away all hooks from SetUp at once, leaving the host as it is before a window has
    // filled it in.
    Documents().host = DocumentHost {};
    newConfiguration();
    // Yes to New's question carries it on to the start dialog, so that hook is reached as well.
    prompts->answer(Prompt::Yes);
    DocumentCommands::New();
    const QStringList missing = MissingHooks();
    // The last two names are the calls New made in the earlier test after a start dialog that
    // returned false.
    for (const char* name : {"takeOffline", "showStartDialog", "clearWorkOnline", "showSystemConfiguration"})
        EXPECT_TRUE(missing.contains(name)) << name;
    EXPECT_EQ(missing.count("takeOffline"), 1); // once per name
}

} // namespace
