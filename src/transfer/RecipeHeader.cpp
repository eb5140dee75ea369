/*
 * Collects, ahead of a send, the register number and value of the few instance-0 parameters that
 * each module's header is written from. It walks the live descriptors slot by slot, checks that
 * each match can form a register and holds a 32-bit whole number, and stores the pair in one of
 * three tables. The first failure ends the walk and is returned as text, so a caller must look at
 * ok before using the tables.
 */
#include "transfer/RecipeHeader.h"

#include "drivers/NumberText.h"
#include "drivers/StoredValues.h"
#include "model/Conversions.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "transfer/DeviceRegisters.h"
#include "transfer/ParameterValue.h"

#include <limits>

namespace {

// The identity parameter is class 15, instance 0, parameter 9 (model/Conversions.h).
constexpr int HeaderInstance = IdentityInstance;
constexpr int HeaderClass = IdentityClass;
constexpr int Parameter10 = 10;
constexpr int Parameter31 = 31;
constexpr int EntriesPerSlot = 20;

} // namespace

HeaderGathering CalculateRecipeHeader(RecipeHeaderTables& tables)
{
    // Resetting every row first keeps a slot that is now empty from carrying a register left by an
    // earlier send.
    const RecipeHeaderTables::Row none {NoHeaderRegister, NoHeaderRegister};
    tables.HeaderParam9Table.fill(none);
    tables.HeaderParam10Table.fill(none);
    tables.HeaderParam31Table.fill(none);

    HeaderGathering result;
    auto stop = [&](int slot, const clsDescriptor& d, const QString& why) {
        result.ok = false;
        result.failure = QStringLiteral("slot %1, record %2: %3").arg(slot).arg(d.Record_number).arg(why);
        ShowTrappedError(QStringLiteral("Error In SendRecipeCalculateRecipeHeaderHandler"));
        return result;
    };
    try {
        for (int slot = FirstSlot; slot <= BusSlot; ++slot) {
            const QString& id = Slots().SlotModuleType[slot];
            if (id == QLatin1String("NULL") || id.isEmpty())
                continue;
            const int first = Slots().SlotFirstDescriptor[slot];
            const int last = Slots().SlotLastDescriptor[slot];
            // A first position below 1 skips the loop, so a slot without descriptors adds nothing.
            for (int position = first; position >= 1 && position <= last; ++position) {
                const clsDescriptor& d = *LiveDescriptors().Item(position);
                if (d.Instance != HeaderInstance)
                    continue;
                const bool identity = d.Class == HeaderClass && d.parameter_address == IdentityParameter;
                const bool parameter10 = d.Class == HeaderClass && d.parameter_address == Parameter10;
                // The class is not tested here, because parameter 31 is gathered for every class.
                const bool parameter31 = d.parameter_address == Parameter31;
                if (!identity && !parameter10 && !parameter31)
                    continue;
                if (!RegisterFieldsFit(d.Class, HeaderInstance, d.parameter_address))
                    return stop(slot, d, QStringLiteral("class %1 does not fit a register number").arg(d.Class));
                // A list record's value is its entry's device code.
                const QString& text = StoredNumberText(d);
                qint64 value = 0;
                // The range check comes before the narrowing cast below, which would otherwise
                // silently change a value beyond 32 bits.
                if (!ScaledWholeNumber(text, LocaleSeparator(), 0, &value) || value < std::numeric_limits<qint32>::min()
                    || value > std::numeric_limits<qint32>::max())
                    return stop(slot, d, QStringLiteral("the value \"%1\" is not a number").arg(text));
                const RecipeHeaderTables::Row row {Calc_Address(d.Class, HeaderInstance, d.parameter_address, slot),
                                                   static_cast<qint32>(value)};
                if (identity)
                    tables.HeaderParam9Table[slot] = row;
                if (parameter10)
                    tables.HeaderParam10Table[slot] = row;
                // Slot 2, class 3 lands in entry (2 - 1) * 20 + 3 = 23. The register check above
                // has already refused classes too large for the slot's block.
                if (parameter31)
                    tables.HeaderParam31Table[(slot - 1) * EntriesPerSlot + d.Class] = row;
            }
        }
    } catch (const std::exception& e) {
        // An exception from the walk is turned into a failed result here, so it does not reach the
        // caller.
        result.ok = false;
        result.failure = QString::fromUtf8(e.what());
        ShowTrappedError(QStringLiteral("Error In SendRecipeCalculateRecipeHeaderHandler"));
    }
    return result;
}
