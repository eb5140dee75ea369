#pragma once
// Shared by the benchmarks that talk to the scripted test device (the link
// tests' device on a pseudo-terminal): a fresh program on the sample
// installation with the full sample configuration open, the device routing
// modules like the controller and fitted with the sample EtherNet/IP bus
// module, and port 3 open on it.
#include "support/BenchPaths.h"
#include "ConfigurationSteps.h"

#include "app/Settings.h"
#include "assemblies/DataAssemblies.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "platform/Paths.h"
#include "transfer/TransferScreen.h"

#include <cstdio>

namespace Bench {

// The number of loop modules of the sample configuration; -1 (with a line on
// stderr) when the device or the port cannot be opened.
inline int startSampleOnDevice(ScriptedDevice& device)
{
    Paths::setAppPathOverride(BenchPaths::sourceData() + QStringLiteral("/.."));
    if (!device.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return -1;
    }
    device.setRoutesModules(true);
    device.setReg(0x60, 0xEF09, 33); // the sample EtherNet/IP bus module

    startProgram();
    SetCommunicationDefaults();
    LoadSecondaryConfiguratorDriver(); // the sample installation's language texts
    openConfiguration(Paths::appFile(QStringLiteral("data/full-system.qrv")));
    BuildDataAssemblyTrees(); // as the Data Assemblies view's load does
    if (!LinkTestSetup::connect(device.portPath(), LinkTestSetup::Timings::Program)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(device.portPath()));
        return -1;
    }
    int usedLoops = 0;
    for (int s = FirstSlot; s <= LastLoopSlot; ++s)
        usedLoops += Slots().SlotModuleType[s] != QLatin1String("NULL");
    return usedLoops;
}

// The host of the send and read operations as the dialogs run them,
// working online: the port the bench opened stays open between rounds.
inline TransferScreenHost onlineHost()
{
    TransferScreenHost host;
    host.workOnline = [] { return true; };
    return host;
}

} // namespace Bench
