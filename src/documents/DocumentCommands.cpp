#include "documents/DocumentCommands.h"

#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/FileOp.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace DocumentOps {
bool saveRecipe(const QString& path)
{
    const auto& r = Documents().routines;
    return r.SaveRecipe ? r.SaveRecipe(path) : ::SaveRecipe(path);
}
void openExistingRecipeFile()
{
    const auto& r = Documents().routines;
    r.OpenExistingRecipeFile ? r.OpenExistingRecipeFile() : ::OpenExistingRecipeFile();
}
void openRecipe()
{
    const auto& r = Documents().routines;
    r.OpenRecipe ? r.OpenRecipe() : ::OpenRecipe();
}
AppliedRecipe applyXMLRecipe()
{
    const auto& r = Documents().routines;
    if (!r.LoadXMLRecipe)
        return ::ApplyXMLRecipe();
    r.LoadXMLRecipe();
    return {};
}
void reloadChangedRecipe()
{
    const auto& r = Documents().routines;
    r.ReloadChangedRecipe ? r.ReloadChangedRecipe() : ::ReloadChangedRecipe();
}
} // namespace DocumentOps

namespace DocumentCommands {
namespace {

DocumentHost& host() { return Documents().host; }

// Panel 1's text for one command and the busy pointer while it writes or
// opens: both given back when the command ends, however it ends. A newer text
// (the writer's "saved") stays.
class CommandStatus {
public:
    explicit CommandStatus(const QString& status = QString()) : status_(status)
    {
        if (status.isNull())
            return;
        oldStatus_ = CallHook(host().statusText, "statusText");
        restoreStatus_ = true;
        CallHook(host().setStatusText, "setStatusText", status);
    }
    void busy()
    {
        if (busy_)
            return;
        busy_ = true;
        CallHook(host().setBusyPointer, "setBusyPointer", true);
    }
    // Ends the busy pointer early (a command that goes on without it).
    void done()
    {
        if (busy_)
            CallHook(host().setBusyPointer, "setBusyPointer", false);
        busy_ = false;
    }
    ~CommandStatus()
    {
        done();
        if (restoreStatus_ && CallHook(host().statusText, "statusText") == status_)
            CallHook(host().setStatusText, "setStatusText", oldStatus_);
    }
    CommandStatus(const CommandStatus&) = delete;
    CommandStatus& operator=(const CommandStatus&) = delete;

private:
    QString status_, oldStatus_;
    bool restoreStatus_ = false;
    bool busy_ = false;
};

// The save dialog, the same settings every time it is shown; it proposes
// `proposed`, the configuration's own file where it has one (in that file's
// folder).
QString askSaveName(const QString& proposed)
{
    auto& d = State().dialogs.cdlgSaveRecipeFile;
    d.initialFolder = Paths::appPath() + QStringLiteral("\\Data\\");
    d.filter = QStringLiteral("Configuration Files(*.qrv)|*.qrv");
    // A file whose folder is gone is proposed by its name alone.
    d.fileName =
        proposed.isEmpty() || QFileInfo(proposed).absoluteDir().exists() ? proposed : QFileInfo(proposed).fileName();
    d.title.clear();
    d.overwritePrompt = false;
    d.fileMustExist = false;
    d.cancelError = false;
    Prompt::current().showSave(d);
    QString path = d.fileName;
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qrv"); // the dialog's default extension
    return path;
}

// Yes/No before a file of that name is replaced.
bool mayReplace(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return AskReplaceFile(path);
}

// The texts about the configuration's own file changed on disk.
QString changedOnDiskText(const QString& path)
{
    return QStringLiteral("The file \"%1\" was changed by another program since it was opened or saved here.\r\n\r\n"
                          "Overwrite it with this configuration?\r\n\r\n"
                          "Yes overwrites it, No saves this configuration under another name, "
                          "Cancel saves nothing.")
        .arg(QDir::toNativeSeparators(path));
}
QString deletedOnDiskText(const QString& path)
{
    return QStringLiteral("The file \"%1\" was deleted by another program since it was opened or saved here. "
                          "It is written again.")
        .arg(QDir::toNativeSeparators(path));
}
QString folderGoneText(const QString& path)
{
    return QStringLiteral("The folder \"%1\" of the file \"%2\" was removed since the file was opened or saved "
                          "here, so the file cannot be written there.\r\n\r\n"
                          "OK saves this configuration under another name (Save As), Cancel saves nothing.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), QFileInfo(path).fileName());
}
QString folderAtPathText(const QString& path)
{
    return QStringLiteral("The file \"%1\" is now a folder: it was deleted and a folder of the same name made "
                          "since it was opened or saved here, so the file cannot be written there.\r\n\r\n"
                          "OK saves this configuration under another name (Save As), Cancel saves nothing.")
        .arg(QDir::toNativeSeparators(path));
}

// Before the configuration's own file (the one last opened or saved) is
// written: Unchanged when it holds what was read or written then (or path
// is another file); a changed file is overwritten only after Yes, No asks
// for another name and Cancel (Esc, the close box) saves nothing; a
// deleted one is written again after saying so. When its folder is gone,
// or a folder now stands at its path, OK asks for another name and Cancel
// (Esc, the close box) saves nothing.
enum class OwnFile {
    Unchanged,
    Overwrite,
    OtherName,
    Stop
};
OwnFile checkOwnFile(const QString& path)
{
    const FileFingerprint& own = Documents().OwnFile;
    if (!IsFingerprintOf(own, path))
        return OwnFile::Unchanged;
    const DiskChange change = CompareWithDisk(own);
    switch (change) {
    case DiskChange::Same: return OwnFile::Unchanged;
    case DiskChange::Deleted:
        Prompt::msgBox(deletedOnDiskText(path), Prompt::OKOnly | Prompt::Information);
        return OwnFile::Overwrite;
    case DiskChange::FolderGone:
    case DiskChange::FolderAtPath: {
        const QString text = change == DiskChange::FolderGone ? folderGoneText(path) : folderAtPathText(path);
        return Prompt::msgBox(text, Prompt::OKCancel | Prompt::Exclamation | Prompt::DefaultButton2) == Prompt::OK
                   ? OwnFile::OtherName
                   : OwnFile::Stop;
    }
    case DiskChange::Changed: break;
    }
    switch (
        Prompt::msgBox(changedOnDiskText(path), Prompt::YesNoCancel | Prompt::Exclamation | Prompt::DefaultButton3)) {
    case Prompt::Yes: return OwnFile::Overwrite;
    case Prompt::No: return OwnFile::OtherName;
    default: return OwnFile::Stop;
    }
}

enum class SaveKind {
    Save,          // File > Save: the known path at once
    SaveAs,        // File > Save As and the close request: always a name
    BeforeLeaving, // New's "save first": the known path, or a name
    Given,         // Save As with the name given: no dialog, no question
};
using SaveOutcome = SaveResult::Outcome;

// The one save path. Save without a path asks like Save As; an existing file
// is replaced only after Yes (Save As asks again after No, Save turns into
// Save As, New stops). The configuration's own file, changed on disk since
// it was opened or saved, is replaced only after Yes to checkOwnFile's
// question, No there asks for another name; Cancel stops. A write that
// fails leaves path, caption and the modified mark as they were.
SaveResult saveConfiguration(SaveKind kind, const QString& given = QString())
{
    auto& docs = Documents();
    auto& file = State().file;
    const QString previousPath = file.ConfigurationPath;
    CommandStatus status(LangText(QStringLiteral("SBAR16")));
    if (kind == SaveKind::SaveAs || kind == SaveKind::Given)
        docs.SaveAsCancelled = 0;
    QString path = kind == SaveKind::Given ? given : kind == SaveKind::SaveAs ? QString() : file.ConfigurationPath;
    for (;;) {
        const bool named = path.isEmpty(); // a name from the save dialog
        if (named) {
            path = askSaveName(previousPath);
            if (kind == SaveKind::SaveAs || kind == SaveKind::Given)
                file.ConfigurationPath = path; // a cancelled Save As forgets the path
            if (path.isEmpty()) {
                if (kind == SaveKind::SaveAs || kind == SaveKind::Given)
                    docs.SaveAsCancelled = 1;
                return {SaveOutcome::NoName, {}};
            }
        }
        const OwnFile own = kind == SaveKind::Given ? OwnFile::Unchanged : checkOwnFile(path);
        if (own == OwnFile::Stop) {
            if (kind == SaveKind::SaveAs) {
                file.ConfigurationPath = previousPath;
                docs.SaveAsCancelled = 1; // the shutdown does not go on
            }
            return {SaveOutcome::NotReplaced, {}};
        }
        if (own == OwnFile::OtherName) {
            path.clear();
            continue;
        }
        if (own == OwnFile::Unchanged && named && !mayReplace(path)) {
            if (kind == SaveKind::BeforeLeaving)
                return {SaveOutcome::NotReplaced, {}};
            // Save turns into Save As, Save As starts over.
            kind = SaveKind::SaveAs;
            docs.SaveAsCancelled = 0;
            path.clear();
            continue;
        }
        break;
    }
    if (kind == SaveKind::Save)
        CallHook(host().refreshExpertGrid, "refreshExpertGrid");
    if (kind == SaveKind::SaveAs)
        Delay(5);
    status.busy();
    if (!DocumentOps::saveRecipe(path)) {
        file.ConfigurationPath = previousPath;
        if (kind == SaveKind::SaveAs || kind == SaveKind::Given)
            docs.SaveAsCancelled = 1; // the shutdown does not go on
        return {SaveOutcome::Failed, {}};
    }
    file.ConfigurationPath = path;
    if (kind != SaveKind::BeforeLeaving) {
        ShowFileInCaption(path);
        Flags().ConfigurationModified = false;
    }
    return {SaveOutcome::Saved, path};
}

void report(const char* location) { ReportError(Flags().ShowErrorMessages, QString::fromLatin1(location)); }

} // namespace

NewResult New()
{
    using Outcome = NewResult::Outcome;
    try {
        CallHook(host().takeOffline, "takeOffline");
        const bool modified = Flags().ConfigurationModified;
        const Prompt::Answer answer =
            modified
                ? Prompt::msgBox(LangText(QStringLiteral("MA5")), Prompt::YesNoCancel, LangText(QStringLiteral("MA6")))
                : Prompt::msgBox(LangText(QStringLiteral("MA7")), Prompt::YesNo, LangText(QStringLiteral("MA6")));
        if ((modified && answer == Prompt::Cancel) || (!modified && answer != Prompt::Yes))
            return {Outcome::Kept};
        if (modified && answer == Prompt::Yes && !saveConfiguration(SaveKind::BeforeLeaving).saved())
            return {Outcome::NotSaved}; // nothing is discarded that was not saved
        if (modified)
            StartDescriptorsAfresh(); // every descriptor goes, all at once
        // The window holds no file from here on, and its title says so at
        // once, behind the start dialog and after a read from it that failed.
        ForgetConfigurationFile();
        ReDeclareVars();
        const bool choiceMade = CallHook(host().showStartDialog, "showStartDialog");
        if (modified && !choiceMade) {
            // The start dialog was closed without a choice: no slot may go on
            // naming a module whose descriptors are gone.
            for (int slot = FirstSlot; slot <= BusSlot; ++slot) {
                Slots().SlotModuleType[slot] = QStringLiteral("NULL");
                Slots().SlotModuleName[slot] = QStringLiteral("NULL");
            }
        }
        CallHook(host().clearWorkOnline, "clearWorkOnline");
        CallHook(host().showSystemConfiguration, "showSystemConfiguration");
        return {choiceMade ? Outcome::Started : Outcome::StartDialogClosed};
    } catch (const std::exception&) {
        report("ErrMainmnuNewClickHandler");
    }
    return {Outcome::Kept};
}

OpenResult OpenConfiguration(const OpenSource& source)
{
    using Outcome = OpenResult::Outcome;
    auto& docs = Documents();
    docs.LastOpenOutcome = OpenOutcome::Cancelled;
    docs.OpenLeftOutModules.clear();
    // The open's notices (a loop module that is not installed) go into the
    // apply's one report, on every way out of the open.
    struct NoticesInReport {
        NoticesInReport() { Documents().NoticesInReport = true; }
        ~NoticesInReport() { Documents().NoticesInReport = false; }
    } noticesInReport;
    // The whole open is one operation: the slot pass, the size check, the
    // apply and the views share one read of each installation file, and a
    // file that does not load is reported once. The open dialog comes
    // before anything is read, so nothing read before it is kept.
    const FileScope operation;
    switch (source.kind) {
    case OpenSource::Kind::ChosenByUser: DocumentOps::openExistingRecipeFile(); break;
    case OpenSource::Kind::CommandLine: DocumentOps::openRecipe(); break;
    case OpenSource::Kind::File: OpenNamedFile(source.path); break;
    case OpenSource::Kind::Memory: OpenNamedBytes(source.bytes, source.path); break;
    }
    OpenResult result;
    if (!docs.OpenSucceeded) {
        switch (docs.LastOpenOutcome) {
        case OpenOutcome::Cancelled: result.outcome = Outcome::Cancelled; break;
        case OpenOutcome::Incompatible: result.outcome = Outcome::Incompatible; break;
        case OpenOutcome::NotXml: result.outcome = Outcome::NotXml; break;
        case OpenOutcome::Opened:
        case OpenOutcome::Failed:
        case OpenOutcome::TooLarge: result.outcome = Outcome::Failed; break;
        }
        return result;
    }
    result.outcome = Outcome::Opened;
    result.path = State().file.ConfigurationPath;
    result.leftOutModules = docs.OpenLeftOutModules;
    // The file is taken (a refused or cancelled open has returned above with
    // the configuration held as it was): its modules' descriptors start the
    // list afresh, as they would in a program just started. The earlier
    // ones are named by no slot and read by nothing, and kept they would
    // make every open's positions (the saved parameter names) differ and
    // run a long session past the 16-bit positions.
    StartDescriptorsAfresh();
    ReDeclareVars();
    CallHook(host().showSystemConfigurationPage, "showSystemConfigurationPage");
    AppliedRecipe applied = DocumentOps::applyXMLRecipe();
    result.skipped = std::move(applied.skipped);
    result.named = std::move(applied.named);
    result.kept = std::move(applied.kept);
    CallHook(host().loadAllViews, "loadAllViews");
    // The configuration is the file's unless the open left something out
    // (a value named and kept as stored, a module kept as stored, is the
    // file's).
    Flags().ConfigurationModified = !result.whole();
    // The report's box comes up over views that show what was applied (a
    // bus module kept as not installed shows so from the start).
    applied.report.show();
    if (host().setStatusText) // a window to tell
        host().setStatusText(LangText(QStringLiteral("SBAR9")));
    CallHook(host().enableViewButtons, "enableViewButtons", true);
    return result;
}

OpenResult Open()
{
    try {
        CallHook(host().takeOffline, "takeOffline");
        // Opening another file leaves this configuration: unsaved changes are
        // offered for saving first, as New and the close request do.
        if (!MayReplaceConfiguration())
            return {OpenResult::Outcome::NotLeft, {}, {}, {}, {}, {}};
        Documents().ProductVariant = QStringLiteral("QRV6827Plus");
        CallHook(host().setConfigurationItemsEnabled, "setConfigurationItemsEnabled", true);
        // The open and the views it rebuilds are one operation: a bad driver
        // file is read once and reported once.
        const FileScope operation;
        CommandStatus status;
        status.busy();
        return OpenConfiguration(OpenSource::chosenByUser());
    } catch (const std::exception&) {
        report("ErrMainmnuOpenClickHandler");
    }
    return {OpenResult::Outcome::Failed, {}, {}, {}, {}, {}};
}

SaveResult Save()
{
    try {
        return saveConfiguration(SaveKind::Save);
    } catch (const std::exception&) {
        report("ErrMainmnuSaveClickHandler");
    }
    return {SaveResult::Outcome::Failed, {}};
}

SaveResult SaveAs()
{
    try {
        return saveConfiguration(SaveKind::SaveAs);
    } catch (const std::exception&) {
        Documents().SaveAsCancelled = 1;
        report("ErrMainmnuSaveAsClickHandler");
    }
    return {SaveResult::Outcome::Failed, {}};
}

SaveResult SaveAs(const QString& path)
{
    try {
        return saveConfiguration(SaveKind::Given, path);
    } catch (const std::exception&) {
        Documents().SaveAsCancelled = 1;
        report("ErrMainmnuSaveAsClickHandler");
    }
    return {SaveResult::Outcome::Failed, {}};
}

bool MayReplaceConfiguration()
{
    if (!Flags().ConfigurationModified)
        return true;
    const Prompt::Answer answer = Prompt::msgBox(LangText(QStringLiteral("MA5")), Prompt::YesNoCancel);
    if (answer == Prompt::Yes)
        return saveConfiguration(SaveKind::Save).saved();
    return answer == Prompt::No;
}

bool MayClose()
{
    if (!Flags().ConfigurationModified)
        return true;
    const Prompt::Answer answer = Prompt::msgBox(LangText(QStringLiteral("MA5")), Prompt::YesNoCancel);
    if (answer == Prompt::Cancel)
        return false;
    if (answer == Prompt::Yes)
        return SaveAs().saved();
    return answer == Prompt::No;
}

} // namespace DocumentCommands
