#pragma once
// How the wizards view opens the wizard of a node. Each wizard's subsystem
// installs the opener of its form (loaded and shown modally; the opener
// returns when the form has closed); a wizard without an installed opener
// opens nothing. The send and read dialogs and the PLC details wizard are
// opened through the main window's hooks (ShowSendRecipe, ShowReadRecipe,
// ShowPLCDetails); the heater-current, calibration and clone wizards are
// installed by InstallWizardsView.
#include "wizards/WizardsTree.h"

#include <QHash>
#include <QString>
#include <functional>

class ViewHost;

// An opener gets the host and the key of the node that opened it (the loop,
// output and calibration wizards read the module id and characters of it
// from the key; CurrentSlot holds the node's slot).
using WizardOpener = std::function<void(ViewHost& host, const QString& nodeKey)>;

struct WizardLaunchers {
    QHash<WizardKind, WizardOpener> byKind;
    // The bus-module settings wizards, by the form the driver lookup names.
    QHash<BusSettingsWizard, WizardOpener> busSettings;
};

// The program's openers; kept across ResetProgramState (installed once at
// start-up).
WizardLaunchers& Launchers();
