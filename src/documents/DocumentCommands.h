#pragma once
// The file commands of the main window as logic: New, Open, Save, Save As and
// the question before leaving a modified configuration. They ask through the
// prompt seam, reach the window through Documents().host and run the
// configuration-file routines of Documents().routines; no window is needed.
//
// Every write goes through one save path (a name from the save dialog when
// one is wanted, the question before replacing a file, the write). A failed
// write is reported by the writer, changes neither path, caption nor the
// modified mark, and stops New and the shutdown. The busy pointer and the
// status text a command sets are given back on every way out, failures
// included.
#include <QString>
#include <QStringList>

namespace DocumentCommands {

// File > New: offline, the save question, the start dialog, System
// Configuration.
void New();
// File > Open: offline, the open dialog, the document applied, every view
// rebuilt, the view buttons on.
void Open();
// File > Save: writes to the known path at once, or asks for a name.
void Save();
// File > Save As: always asks for a name. Documents().SaveAsCancelled is 1
// afterwards unless a file was written.
void SaveAs();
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
QStringList loadXMLRecipe(); // what was skipped
void reloadChangedRecipe();
} // namespace DocumentOps
