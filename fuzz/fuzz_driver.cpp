// Fuzz target: a loop module's driver file, loaded into slot 1 with every
// value expression worked out and its limits worked out again (one
// operation, as an open does), and the same module dropped onto slot 2 (a
// second operation, as a drop is). The input is the driver file's bytes, fed
// from memory; the module's value-list file is the sample installation's,
// read once.
#include "drivers/DriverLoader.h"
#include "model/ProgramState.h"
#include "system/ModuleDrop.h"
#include "support/FuzzSupport.h"

#include <exception>

namespace {
const QString Module = QStringLiteral("TCMSGL100000");
const QString DriverPath = QStringLiteral("Drivers/%1/En/%1_drv_En.xml").arg(Module);
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    const Fuzz::InputState state;
    Slots().SlotModuleType[1] = Module;
    // A driver the loader refuses is reported by a failure; the caller
    // shows it. Only what happens on the way counts here.
    std::shared_ptr<XmlFileDocument> parse;
    try {
        const Fuzz::Operation load(DriverPath, input);
        parse = load.parsed();
        if (LoadDriverValues(Module, 1))
            ReloadDriverLimits(Module, 1);
    } catch (const std::exception&) {
    }
    try {
        const Fuzz::Operation drop(DriverPath, input, parse);
        FitModule(Module, 2, DriverLoop);
    } catch (const std::exception&) {
    }
    return 0;
}
