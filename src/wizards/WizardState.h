#pragma once
// What the wizards keep program-wide: the wizard address buffer and the
// wizards view's last clicked node text. Reset with the program state.
#include "wizards/WizardSupport.h"

#include <QString>

struct WizardState {
    WizardAddressMap WizardAddressBuffer;
    // The text of the wizards-tree node clicked last.
    QString SelectedModuleText;
};

WizardState& Wizards();
