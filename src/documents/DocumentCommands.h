#pragma once
// The file commands of the main window as logic: New, Open, Save, Save As and
// the question before leaving a modified configuration. They ask through the
// prompt seam, reach the window through Documents().host and run the
// configuration-file routines of Documents().routines; no window is needed.
//
// Every write goes through one save path (a name from the save dialog when
// one is wanted, the question before replacing a file or overwriting the
// configuration's own file changed on disk since it was opened or saved,
// the write). A failed
// write is reported by the writer, changes neither path, caption nor the
// modified mark, and stops New and the shutdown. The busy pointer and the
// status text a command sets are given back on every way out, failures
// included.
#include "documents/RecipeApplier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DocumentCommands {

// Where an open takes the configuration from.
struct OpenSource {
    enum class Kind {
        ChosenByUser, // the open dialog (OpenExistingRecipeFile)
        CommandLine,  // the file named on the command line (OpenRecipe)
        File,         // the file at `path`, as if chosen in the open dialog
        Memory,       // `bytes` as the contents of the file at `path`
    };
    Kind kind = Kind::ChosenByUser;
    QString path;
    QByteArray bytes;

    static OpenSource chosenByUser() { return {Kind::ChosenByUser, {}, {}}; }
    static OpenSource commandLine() { return {Kind::CommandLine, {}, {}}; }
    static OpenSource file(const QString& path) { return {Kind::File, path, {}}; }
    static OpenSource memory(const QByteArray& bytes, const QString& path) { return {Kind::Memory, path, bytes}; }
};

struct OpenResult {
    // Opened, or why not; NotLeft: the user kept the configuration in
    // memory (Cancel on the save question, or its save did not happen).
    enum class Outcome {
        Opened,
        Cancelled,
        Incompatible,
        NotXml,
        Failed,
        NotLeft,
    };
    Outcome outcome = Outcome::Cancelled;
    QString path;               // the file opened
    QStringList skipped;        // what of the file could not be applied
    QStringList named;          // stored values kept that lie outside their limits or register
    QStringList leftOutModules; // loop modules whose drivers are not installed
    QStringList kept;           // modules kept as the file stores them (saved as read)
    bool opened() const { return outcome == Outcome::Opened; }
    // The configuration is now exactly the file's.
    bool whole() const { return opened() && skipped.isEmpty() && leftOutModules.isEmpty(); }
};

// The one open of a configuration: the first half by the source's routine
// (version test, document load, slot tables, caption; its own messages),
// then the data-assembly tables and the monitor list reset, the document
// applied (ApplyXMLRecipe: descriptors, values, limits, data assemblies,
// monitor list), every view rebuilt on the System Configuration page, then
// the apply's one box (the skipped parts and what was kept, named), the
// status text "SBAR9" and the view buttons on. The configuration counts as
// modified only when the open left something of the file out or put a
// default in place of a value; a module kept as the file stores it counts
// as the file's. Nothing after the first half runs when that
// fails; the configuration in memory then stays as it was. The whole open
// is one operation (FileScope): each installation file is read once for
// it, and one that does not load is reported once.
OpenResult OpenConfiguration(const OpenSource& source);

struct SaveResult {
    enum class Outcome {
        Saved,
        NoName,      // the save dialog was left without a name
        NotReplaced, // No to replacing an existing file (New's save), or
                     // Cancel to overwriting the configuration's own file
                     // that another program changed
        Failed,      // the write failed (the writer reported it)
    };
    Outcome outcome = Outcome::NoName;
    QString path; // the file written
    bool saved() const { return outcome == Outcome::Saved; }
};

struct NewResult {
    enum class Outcome {
        Started,           // a choice was made in the start dialog
        StartDialogClosed, // its close box: no configuration
        Kept,              // No to MA7 or Cancel to MA5: nothing changed
        NotSaved,          // Yes to MA5, but the save did not happen
    };
    Outcome outcome = Outcome::Kept;
};

// File > New: offline, the save question, the start dialog, System
// Configuration.
NewResult New();
// File > Open: offline, the save question when modified, the open dialog,
// then OpenConfiguration.
OpenResult Open();
// File > Save: writes to the known path at once, or asks for a name.
SaveResult Save();
// File > Save As: always asks for a name. Documents().SaveAsCancelled is 1
// afterwards unless a file was written.
SaveResult SaveAs();
// Save As with the name given: no dialog and no question; the file at path
// is written, then path, caption and the modified mark follow as after
// Save As.
SaveResult SaveAs(const QString& path);
// Before the configuration in memory is replaced by another (File > Open, a
// read from the device): when it is modified, the question MA5 with Yes, No
// and Cancel. Yes saves as File > Save does, No goes on; Cancel (Esc, the
// close box), a save dialog left without a name or a failed save stop. True
// when the caller may go on.
bool MayReplaceConfiguration();
// The close request's question: true when the program may go on to end
// (nothing to save, No, or saved); false keeps the window (Cancel, no name,
// a failed save).
bool MayClose();

} // namespace DocumentCommands

// The configuration-file routines in use: Documents().routines where set,
// otherwise the subsystem's own.
namespace DocumentOps {
bool saveRecipe(const QString& path);
void openExistingRecipeFile();
void openRecipe();
AppliedRecipe applyXMLRecipe(); // the apply; its report not yet shown
void reloadChangedRecipe();
} // namespace DocumentOps
