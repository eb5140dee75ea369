/*
 * Holds the wizards' shared state and counts nested busy guards, so that only the outermost one
 * switches the pointer.
 */
#include "wizards/WizardState.h"

#include "model/ProgramState.h"

WizardState& Wizards() { return LayerState<WizardState>(); }

WizardBusyPointer::WizardBusyPointer()
{
    WizardState& w = Wizards();
    if (w.busyDepth++ == 0 && w.setBusyPointer)
        w.setBusyPointer(true);
}

WizardBusyPointer::~WizardBusyPointer()
{
    WizardState& w = Wizards();
    if (--w.busyDepth == 0 && w.setBusyPointer)
        w.setBusyPointer(false);
}
