#pragma once
// What the configuration-file subsystem keeps program-wide: the opened
// document, the result of the last open, the open dialog's settings, and the
// main window's operations it calls (set by the main window; each one that is
// not set is skipped, so the logic runs without a window).
#include "platform/Prompt.h"

#include <QString>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
}

struct DocumentHost {
    // Panel 1 of the main window's status bar.
    std::function<void(const QString&)> setStatusText;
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
};

struct DocumentState {
    // The opened configuration file, read only by LoadXMLRecipe.
    std::shared_ptr<pugi::xml_document> ConfigurationDocument;
    bool OpenSucceeded = false;
    // The start dialog's open dialog; its settings persist between uses.
    Prompt::FileDialog cboLoadRecipe;
    DocumentHost host;
};

// The program-wide DocumentState, reset by ResetProgramState.
DocumentState& Documents();
