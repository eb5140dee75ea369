/*
 * Brings the program's global state to a known start for wizard tests and looks up descriptors in
 * it. Constructing a SampleConfiguration marks the nine slots empty, open() then applies a file,
 * and record() and item() search the result. The device link pair stands apart from this and
 * brackets a test that talks to a device.
 */
#include "documents/DocumentCommands.h"
#include "wizards/support/WizardFixtures.h"

#include "app/Settings.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "model/ProgramState.h"
#include "wizards/LoopCalibration.h"
#include "editing/WizardSupport.h"

SampleConfiguration::SampleConfiguration(const QString& separator)
{
    SetDecimalSeparator(separator);
    Flags().ShowErrorMessages = 1;
    LoadSecondaryConfiguratorDriver();
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotModuleName[s] = "NULL";
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

bool SampleConfiguration::open(const QString& file)
{
    if (!DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(install.path("data/" + file))).opened())
        return false;
    Flags().ConfigurationModified = false; // each test starts from a saved configuration
    return true;
}

DescriptorPtr SampleConfiguration::record(int slot, int r)
{
    // A slot with first descriptor 0 fails n >= 1 at once and gives null, without Item(0) being
    // asked for.
    for (qint32 n = Slots().SlotFirstDescriptor[slot]; n >= 1 && n <= Slots().SlotLastDescriptor[slot]; ++n)
        if (LiveDescriptors().Item(n)->Record_number == r)
            return LiveDescriptors().Item(n);
    return nullptr;
}

DescriptorPtr SampleConfiguration::item(int slot, const QString& itemId)
{
    // Loaded while still empty; later calls reuse the buffer.
    if (WizardAddressBuffer().count() == 0)
        LoadWizardAddressBuffer();
    return FindWizardItem(itemId, slot).descriptor;
}

bool OpenDeviceLink(const QString& portPath)
{
    CalibrationTiming& t = CalibrationTimes();
    t.startPauseMs = 0;
    t.settleMs = 1;
    t.pollGapMs = 2;
    t.pollBoundMs = 2000; // no test waits long for a device that never ends
    return LinkTestSetup::connect(portPath);
}

void CloseDeviceLink()
{
    ClosePort();
    LinkTestSetup::unmapAllPorts();
}
