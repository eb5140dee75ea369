#include "wizards/WizardState.h"

#include "model/ProgramState.h"

WizardState& Wizards()
{
    return LayerState<WizardState>();
}

WizardAddressMap& WizardAddressBuffer()
{
    return Wizards().WizardAddressBuffer;
}
