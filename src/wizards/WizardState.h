#pragma once
// What the wizards keep program-wide: the wizards view's last clicked node
// text and the busy-pointer hook of the wizards' logic. Reset with the
// program state. (The wizard address buffer lies below, with the editing
// that every wizard shares.)
#include "editing/WizardSupport.h"

#include <QString>
#include <functional>

struct WizardState {
    // The text of the wizards-tree node clicked last.
    QString SelectedModuleText;
    // The application's busy (hourglass) pointer on or off, installed by the
    // window that opens the wizards; unset, nothing is shown.
    std::function<void(bool)> setBusyPointer;
    int busyDepth = 0;
};

WizardState& Wizards();

// The busy pointer for one step of a wizard's logic (a working-set build):
// on while the guard lives, back to the default on every way out (the
// outermost guard restores it).
class WizardBusyPointer {
public:
    WizardBusyPointer();
    ~WizardBusyPointer();
    WizardBusyPointer(const WizardBusyPointer&) = delete;
    WizardBusyPointer& operator=(const WizardBusyPointer&) = delete;
};
