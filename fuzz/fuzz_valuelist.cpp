// Fuzz target: a loop module's value-list file. The module is loaded into
// slot 1 from the sample driver with the input as its value lists (the load
// turns each list record's stored code into its shown text), its limits are
// worked out again, and every list record of the slot is looked up as the
// expert grid and the wizards look it up: its entries, the shown text of its
// code and the code of its shown text. The input is fed from memory; the
// rest of the installation is read once.
#include "drivers/DriverLoader.h"
#include "drivers/ValueLists.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/FuzzSupport.h"

#include <exception>

namespace {
const QString Module = QStringLiteral("TCMSGL100000");
const QString ValueListPath = QStringLiteral("Drivers/%1/En/%1_prmv_En.xml").arg(Module);
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fuzz::InputState state;
    Slots().SlotModuleType[1] = Module;
    const Fuzz::Operation read(ValueListPath, Fuzz::bytes(data, size));
    // A list the readers refuse is reported by a failure; the caller shows
    // it. Only what happens on the way counts here.
    try {
        if (!LoadDriverValues(Module, 1) || !ReloadDriverLimits(Module, 1))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    const auto lists = ValueListIndex::open(Module, false);
    const coll_Descriptor& live = LiveDescriptors();
    for (qint32 i = Slots().SlotFirstDescriptor[1]; i >= 1 && i <= Slots().SlotLastDescriptor[1]; ++i) {
        const DescriptorPtr d = live.Item(i);
        if (!d || d->control_type != QLatin1String("COMBO"))
            continue;
        const QString record = QString::number(d->Record_number);
        try {
            (void)lists->entries(record);
            (void)lists->codeOf(record, d->default_value);
        } catch (const std::exception&) {
        }
        try {
            (void)GetComboValue(Module, record, d->raw_Value);
            (void)GetComboRaw(Module, record, d->default_value);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
