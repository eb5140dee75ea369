#pragma once
// The operations of other subsystems that the main window runs: the view
// loaders and the dialogs its commands open. Each subsystem installs its own;
// one that a caller needs but nobody installed is reported (ReportMissingHook)
// and does nothing else (a view stays an empty page, a command opens nothing).
// Program-wide state: ResetProgramState empties them. The table lies below
// every window folder so that a view installs itself without including the
// main window, nor calling into it; the main window gives the default of
// ShowCommsProperties.
#include <QString>
#include <functional>

class ViewHost;

struct MainHooks {
    // View loaders, each given the host whose page it fills.
    std::function<void(ViewHost&)> LoadViewSystemConfiguration;
    std::function<void(ViewHost&)> LoadViewWizards;
    std::function<void(ViewHost&)> LoadViewExpert;
    std::function<void(ViewHost&)> LoadViewDataAssembly;
    std::function<void(ViewHost&)> LoadViewMonitorParams;
    // The expert tree's click action (redisplays the grid of the chosen node).
    std::function<void(ViewHost&)> trvExpert_Click;
    // Settings > Show all in Expert View (toggles the tick, reloads the grid).
    std::function<void(ViewHost&)> mnuShowAll_Click;
    // The monitor list: relabel every used entry; one poll of the timer.
    std::function<void(ViewHost&)> RelabelMonitorList;
    std::function<void(ViewHost&)> MonitorPoll;
    // The page-setup dialog's margin boxes ("20" into each); at the set-up
    // the text is kept until the page setup is first needed.
    std::function<void(const QString&)> SetPageSetupMargins;
    std::function<void(const QString&)> SetPageSetupMarginsWhenNeeded;

    // Dialogs opened modally by the commands.
    std::function<void(ViewHost&)> ShowReadRecipe;   // read the configuration from the device
    std::function<void(ViewHost&)> ShowSendRecipe;   // send it to the device
    std::function<void(ViewHost&)> ShowSummary;      // data-assembly summary
    std::function<void(ViewHost&)> ShowPrintPreview; // print preview of the diagnostics log
    std::function<void(ViewHost&)> PrintLog;         // File > Print: the preview's print, not shown
    std::function<void(ViewHost&)> ShowPLCDetails;   // PLC details wizard
    std::function<void(ViewHost&)> ShowGSDEditor;    // device-description editor
    std::function<void(ViewHost&)> ShowCommsProperties = defaultShowCommsProperties(); // communication properties

    // The default of ShowCommsProperties that every fresh table (at the
    // start, after a reset) begins with: empty until the main window gives
    // it, once, when the program loads; a reset keeps it.
    static std::function<void(ViewHost&)> defaultShowCommsProperties();
    static void setDefaultShowCommsProperties(std::function<void(ViewHost&)> show);
};

MainHooks& Hooks();
