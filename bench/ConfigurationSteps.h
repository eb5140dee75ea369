#pragma once
// What the open and scale benchmarks do the way the program does it: the
// language texts the logic asks for, the reset of the old configuration
// before an open (File > New and the start dialog's confirm), the open of a
// configuration file, the save, and a module dropped onto a slot.
#include "BenchStats.h"

#include "documents/DocumentCommands.h"

#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "system/ModuleDrop.h"

#include <cstdio>
#include <cstdlib>

namespace Bench {

// The texts the open, the save and the drop look up.
inline void prepareLanguage()
{
    auto& t = State().LanguageTexts;
    for (const char* key :
         {"SAV3", "SBAR9", "SBAR16", "SBAR29", "SEL20", "SEL21", "DIAG53", "DIAG54", "WZ12", "MAIN44"})
        t.insert(QString::fromLatin1(key), QString::fromLatin1(key));
    t[QStringLiteral("MOP3")] = QStringLiteral("[ No Value ]");
    t[QStringLiteral("MAIN26")] = QStringLiteral("No Module");
}

// What the open asks of the main window, done by nobody here.
inline void installWindowlessHost()
{
    auto& host = Documents().host;
    host.setStatusText = [](const QString&) {};
    host.statusText = [] { return QString(); };
    host.loadAllViewSimple = [] {};
    host.showSystemConfiguration = [] {};
    host.caption = [] { return QString(); };
    host.setCaption = [](const QString&) {};
    host.rebuildMonitorParameterTree = [] {};
    host.showSystemConfigurationPage = [] {};
    host.loadAllViews = [] {};
    host.enableViewButtons = [](bool) {};
    host.setBusyPointer = [](bool) {};
}

// A fresh program with an empty configuration, the way start-up leaves it.
inline void startProgram(const QString& separator = QStringLiteral("."))
{
    ResetProgramState();
    installWindowlessHost();
    SetDecimalSeparator(separator);
    prepareLanguage();
    CreateRecordLists();
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = QStringLiteral("NULL");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

// The old configuration goes: File > New empties the live descriptors,
// resets the data assemblies and the monitor list; the start dialog's confirm
// resets them again and empties the slot tables.
inline void resetConfiguration()
{
    LiveDescriptors().RemoveFrom(1);
    ReDeclareVars();
    ReDeclareVars();
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = QStringLiteral("NULL");
    RenewRecipeLists();
}

// Opens a configuration file as the start dialog does for a file named on
// the command line, and applies it. Ends the program when it does not open
// cleanly.
inline void openConfiguration(const QString& path)
{
    State().file.CommandLineFile = path;
    const DocumentCommands::OpenResult opened =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::commandLine());
    if (!opened.opened()) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(path));
        std::exit(1);
    }
    if (!opened.skipped.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(opened.skipped.join(QStringLiteral("; "))));
        std::exit(1);
    }
}

inline void saveConfiguration(const QString& path)
{
    if (!DocumentCommands::SaveAs(path).saved()) {
        std::fprintf(stderr, "saving %s failed\n", qPrintable(path));
        std::exit(1);
    }
}

// Drops the module `id` onto slot s of the configuration.
inline void dropModule(const QString& id, int slot)
{
    if (!FitModule(id, slot, slot == BusSlot ? DriverBus : DriverLoop)) {
        std::fprintf(stderr, "fitting %s failed\n", qPrintable(id));
        std::exit(1);
    }
}

} // namespace Bench
