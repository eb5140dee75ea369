#pragma once
// What the configuration-file subsystem keeps program-wide: the opened
// document, the result of the last open, the open dialog's settings, the
// start dialog's flags, the configuration-file routines the file commands run,
// and the main window's operations it calls (set by the main window; one that
// a caller needs but nobody set is reported through ReportMissingHook and
// skipped, so the logic also runs without a window).
#include "platform/Prompt.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
} // namespace pugi
struct ConfigurationWalk;

// What an open of a configuration file came to.
enum class OpenOutcome {
    Opened,
    Cancelled,    // no file chosen or named
    Incompatible, // the version test refuses it: an older format, a file cut in
                  // its version line, UTF-16 text
    NotXml,       // the document is not well-formed XML
    Failed,       // missing, unreadable, or not a configuration
    TooLarge,     // larger than any configuration file: refused unread
};

// What the configuration's own file held when the program last read it or
// wrote it: its path (as the configuration names it) and its bytes. The
// bytes are the ones the open read or the save wrote (shared with them, no
// second read of the file and no hash to work out while the user waits); a
// file that holds other bytes since was changed by another program.
struct FileFingerprint {
    QString path; // empty: no file to compare with
    QByteArray bytes;
};

// The fingerprint of the file at path with the bytes just read from it or
// written to it; nothing is asked of the disk.
FileFingerprint FingerprintOf(const QString& path, const QByteArray& bytes);

// How the file on disk compares with a fingerprint: the same bytes (a new
// time alone, from a touch or from the same bytes written again, is no
// change), changed (other bytes; also when it cannot be read to tell), the
// file gone from its folder, the folder itself gone (nothing can be
// written there), or a folder standing at the file's path (the file
// deleted and a folder of its name made: nothing can be written there
// either). The file is read only when its size is the fingerprint's.
enum class DiskChange {
    Same,
    Changed,
    Deleted,
    FolderGone,
    FolderAtPath
};
DiskChange CompareWithDisk(const FileFingerprint& fingerprint);

// Whether the fingerprint is of the file at path.
bool IsFingerprintOf(const FileFingerprint& fingerprint, const QString& path);

struct DocumentHost {
    // Panel 1 of the main window's status bar.
    std::function<void(const QString&)> setStatusText;
    std::function<QString()> statusText;
    // Rebuild every view from the slot tables, then show System Configuration.
    std::function<void()> loadAllViewSimple;
    std::function<void()> showSystemConfiguration;
    // The main window's caption.
    std::function<QString()> caption;
    std::function<void(const QString&)> setCaption;
    // Closes the start dialog and the main window, which ends the program.
    std::function<void()> closeProgram;
    // The application's busy (hourglass) pointer on or off.
    std::function<void(bool)> setBusyPointer;
    // Rebuilds the parameter tree of the Monitor Parameters view; the monitor
    // list itself is built by the logic (EnsureMonitorList).
    std::function<void()> rebuildMonitorParameterTree;

    // For the file commands. Offline: monitor timer stopped, panel 2 offline,
    // Work Online unticked, serial port closed. clearWorkOnline: the tick only.
    std::function<void()> takeOffline;
    std::function<void()> clearWorkOnline;
    // The start dialog, modal; false when its close box closed it (no choice).
    std::function<bool()> showStartDialog;
    // Page 5 to the front without a view switch; every view rebuilt.
    std::function<void()> showSystemConfigurationPage;
    std::function<void()> loadAllViews;
    // View items with File > Save / Save As; toolbar buttons 5 to 15 (15 by
    // the bus module's "File_Type").
    std::function<void(bool)> setConfigurationItemsEnabled;
    std::function<void(bool)> enableViewButtons;
    // The expert view's tree-click action (Save runs it before writing).
    std::function<void()> refreshExpertGrid;
};

// The configuration-file routines; an unset one is the subsystem's own
// (SaveRecipe, OpenExistingRecipeFile, ...). Tests replace them.
struct DocumentRoutines {
    std::function<bool(const QString&)> SaveRecipe; // true when written
    std::function<void()> OpenExistingRecipeFile;   // the open dialog's file
    std::function<void()> OpenRecipe;               // the command-line file
    std::function<void()> LoadXMLRecipe;            // applies the opened document
    std::function<void()> ReloadChangedRecipe;
};

struct DocumentState {
    // The opened configuration file, read only by LoadXMLRecipe.
    std::shared_ptr<pugi::xml_document> ConfigurationDocument;
    // The installed loop drivers as the open that made OpenedDocument listed
    // them; the apply of that document takes them (TakeOpenedLoopDrivers).
    std::weak_ptr<pugi::xml_document> OpenedDocument;
    QStringList OpenedLoopDrivers;
    // The walk the open that made WalkedDocument made of it; the apply of
    // that document takes it (TakeOpenedWalk).
    std::weak_ptr<pugi::xml_document> WalkedDocument;
    std::shared_ptr<const ConfigurationWalk> OpenedWalk;
    bool OpenSucceeded = false;
    // Why the latest open of the opener routines succeeded or not.
    OpenOutcome LastOpenOutcome = OpenOutcome::Cancelled;
    // Why the latest open refused its file, as its message says it ("the
    // file has 7 loop-module elements (Module); a configuration has 8");
    // empty when it opened or no reason is known.
    QString LastOpenRefusal;
    // The loop modules the latest open left out of their slots (no driver
    // installed for them): the configuration is then not the file's.
    QStringList OpenLeftOutModules;
    // What the latest open of ConfigurationDocument changed or left out of
    // the file (a loop module not installed, a name cut to length); the
    // apply of that document names them in its one report and takes them.
    QStringList OpenNotices;
    // While set (the file commands' one open), a loop module that is not
    // installed is named in that report instead of a box of its own.
    bool NoticesInReport = false;
    // The start dialog's open dialog; its settings persist between uses.
    Prompt::FileDialog cboLoadRecipe;
    // Product-variant label shown by the wizards view; set by every open and
    // every confirm of the start dialog.
    QString ProductVariant;
    // The start dialog exists and was not closed by its close box.
    bool ProjectWizardOpen = false;
    // The configuration's own file as the latest open read it or the latest
    // save wrote it; a save over it first asks when it changed since.
    FileFingerprint OwnFile;
    // 1 when the latest Save As ended without writing a file (no name, or the
    // write failed), else 0.
    qint16 SaveAsCancelled = 0;
    DocumentHost host;
    DocumentRoutines routines;
};

// The program-wide DocumentState, reset by ResetProgramState.
DocumentState& Documents();

// After a file was opened or saved: CaptionFileSuffix becomes " - " and the
// file's name, and the window's caption keeps its part before the first
// " - " followed by that suffix.
void ShowFileInCaption(const QString& path);

// The configuration belongs to no file any more (it came from the device):
// ConfigurationPath, CaptionFileSuffix and OwnFile are emptied and the caption keeps
// its part before the first " - ", so the next Save asks for a name.
void ForgetConfigurationFile();
