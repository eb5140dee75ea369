// Fuzz target: the files read at start-up and by the lookups. The input is
// fed from memory as the general settings file, the language file and the
// driver lookup file in turn, and each is read by its reader.
#include "app/Settings.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/FuzzSupport.h"

#include <exception>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const Fuzz::InputState state;
    {
        const Fuzz::Operation read(QStringLiteral("core/config_gen.xml"), bytes);
        (void)LoadInitialConfiguratorDriver();
    }
    {
        const Fuzz::Operation read(QStringLiteral("core/En/config_language.xml"), bytes);
        State().LanguageTexts.clear();
        LoadSecondaryConfiguratorDriver();
    }
    const Fuzz::Operation read(QStringLiteral("core/En/driver_lookup.xml"), bytes);
    try {
        (void)GetModuleNameFromLookup(1, true);
        (void)GetModuleNameFromLookup(-1, false);
    } catch (const std::exception&) {
        // A malformed record before the match reaches the caller.
    }
    (void)Load_Driver_Lookup(QStringLiteral("TCMSGL100000"), QStringLiteral("Module_Type"));
    return 0;
}
