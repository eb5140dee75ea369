// Fuzz target: one driver value expression worked out by every caller's
// rules of the expression engine, in both locale variants, against the
// sample loop module loaded into slot 1. The input is the expression text.
#include "drivers/DriverDocument.h"
#include "drivers/DriverFieldEvaluation.h"
#include "drivers/DriverLoader.h"
#include "drivers/ExpressionEngine.h"
#include "model/ProgramState.h"
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

const QString Module = QStringLiteral("TCMSGL100000");
DriverDocument* driver = nullptr;

// Slot 1 loaded in the locale of the separator (again only when it changes:
// working out an expression changes no descriptor).
void loadSlot(const QString& separator)
{
    static QString loadedWith;
    if (loadedWith == separator)
        return;
    loadedWith = separator;
    Fuzz::freshState();
    SetDecimalSeparator(separator);
    Slots().SlotModuleType[1] = Module;
    if (!LoadDriverValues(Module, 1)) {
        std::fprintf(stderr, "The sample module %s does not load\n", qPrintable(Module));
        std::exit(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    static DriverDocument document;
    if (!document.load(Module))
        std::exit(1);
    driver = &document;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Preset = EvaluationRules (*)(DriverField);
    static const Preset presets[] = {LoaderRules,   ReloadRules,   ResolverRules,       DropRules,
                                     ReadBackRules, RelationRules, WorkingSetBuildRules};
    static const DriverField fields[] = {DriverField::Decimal_Points, DriverField::Default_Value,
                                         DriverField::Maximum_Value, DriverField::Minimum_Value};
    // The first byte picks the separator, the rest is the expression.
    if (size < 1)
        return 0;
    const QString separator = data[0] & 1 ? QStringLiteral(",") : QStringLiteral(".");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    loadSlot(separator);
    const EvaluationContext context = DriverFieldContext(*driver, Module, 1);
    for (const Preset preset : presets) {
        for (const DriverField field : fields) {
            try {
                (void)EvaluateExpression(field, text, preset(field), context);
            } catch (const std::exception&) {
                // A malformed expression is a failure the caller reports.
            }
        }
    }
    return 0;
}
