/*
 * Runs the current configuration through a send and a read against one ScriptedDevice, so that a
 * caller can compare what comes back with what went out. A configuration has to be open
 * beforehand, since the bus module's identity is taken from its live descriptors.
 */
#include "wizards/support/DeviceRoundTrip.h"

#include "link/support/LineInMemory.h"
#include "link/support/ScriptedDevice.h"
#include "model/ProgramState.h"
#include "transfer/TransferProgress.h"
#include "transfer/TransferState.h"
#include "wizards/support/WizardFixtures.h"

DeviceRoundTrip SendAndReadBack()
{
    DeviceRoundTrip out;
    ScriptedDevice device;
    device.setRoutesModules(true);
    const DescriptorPtr identity = SampleConfiguration::record(BusSlot, 1);
    device.setReg(0x60, 0xEF09, quint16(identity ? identity->default_value.toUInt() : 0));
    TransferProgress sending;
    out.sentOverLine = OverLineInMemory(device, [&] { out.sent = SendDeviceRecipe(sending); });
    // Leaving here keeps the live configuration uncleared and `read` at its defaults.
    if (!out.sentOverLine)
        return out;
    // Emptied so that what the slots hold afterwards came from the read.
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotFirstDescriptor[s] = Slots().SlotLastDescriptor[s] = 0;
    }
    Transfer().ReadCancelled = false;
    TransferProgress reading;
    out.readOverLine = OverLineInMemory(device, [&] { out.read = ReadDeviceRecipe(reading); });
    return out;
}
