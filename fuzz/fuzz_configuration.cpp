// Fuzz target: a configuration file opened by the program's one open
// operation and applied to the sample installation's modules, then written
// back out. The input is the file's bytes, fed from memory to the opener; the
// installation is read once.
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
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
    const Fuzz::InputState state;
    // Fed as a file the installation holds, which the opener finds without
    // a folder search.
    const Fuzz::Operation open(QStringLiteral("full-system.qrv"), Fuzz::bytes(data, size));
    using namespace DocumentCommands;
    if (OpenConfiguration(OpenSource::file(open.fedPath())).outcome != OpenResult::Outcome::Opened)
        return 0;
    try {
        (void)BuildRecipeDocument(QDate(2026, 3, 14));
    } catch (const std::exception&) {
        // A state the writer refuses is reported by it; what counts here is
        // that nothing reads or writes out of bounds on the way.
    }
    return 0;
}
