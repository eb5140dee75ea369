#pragma once
// The operations of other subsystems that the main window runs: the view
// loaders, the dialogs its commands open, and the configuration-file
// routines. Each subsystem installs its own; an operation not installed does
// nothing (a view stays an empty page, a command opens nothing).
#include <QString>
#include <functional>

class frmMain;

struct MainHooks {
    // View loaders, each given the main window whose page it fills.
    std::function<void(frmMain&)> LoadViewSystemConfiguration;
    std::function<void(frmMain&)> LoadViewWizards;
    std::function<void(frmMain&)> LoadViewExpert;
    std::function<void(frmMain&)> LoadViewDataAssembly;
    std::function<void(frmMain&)> LoadViewMonitorParams;
    // The expert tree's click action (redisplays the grid of the chosen node).
    std::function<void(frmMain&)> trvExpert_Click;
    // Settings > Show all in Expert View (toggles the tick, reloads the grid).
    std::function<void(frmMain&)> mnuShowAll_Click;
    // The monitor list: relabel every used entry; one poll of the timer.
    std::function<void(frmMain&)> RelabelMonitorList;
    std::function<void(frmMain&)> MonitorPoll;
    // The page-setup dialog's margin boxes ("20" into each).
    std::function<void(const QString&)> SetPageSetupMargins;

    // Dialogs opened modally by the commands.
    std::function<void(frmMain&)> ShowReadRecipe;      // read the configuration from the device
    std::function<void(frmMain&)> ShowSendRecipe;      // send it to the device
    std::function<void(frmMain&)> ShowSummary;         // data-assembly summary
    std::function<void(frmMain&)> ShowPLCDetails;      // PLC details wizard
    std::function<void(frmMain&)> ShowGSDEditor;       // device-description editor
    std::function<void(frmMain&)> ShowCommsProperties = defaultShowCommsProperties(); // communication properties

    // Configuration files (the configuration-file subsystem's own by default).
    std::function<bool(const QString&)> SaveRecipe = defaultSaveRecipe();  // true when written
    std::function<void()> OpenExistingRecipeFile = defaultOpenExistingRecipeFile();
    std::function<void()> OpenRecipe = defaultOpenRecipe();                // the command-line file
    std::function<void()> LoadXMLRecipe = defaultLoadXMLRecipe();          // applies the opened document
    std::function<void()> ReloadChangedRecipe = defaultReloadChangedRecipe();
    std::function<bool()> OpenSucceeded = defaultOpenSucceeded();          // result of the last open

    static std::function<void(frmMain&)> defaultShowCommsProperties();
    static std::function<bool(const QString&)> defaultSaveRecipe();
    static std::function<void()> defaultOpenExistingRecipeFile();
    static std::function<void()> defaultOpenRecipe();
    static std::function<void()> defaultLoadXMLRecipe();
    static std::function<void()> defaultReloadChangedRecipe();
    static std::function<bool()> defaultOpenSucceeded();
};

MainHooks& Hooks();
