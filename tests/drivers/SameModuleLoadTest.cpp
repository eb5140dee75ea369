// Several slots of one module loaded and their limits worked out again in
// one operation (as an open does) come out exactly as each slot on its own:
// the later slots may take copies of the first slot's load and its limits,
// but never its stored values or limits that follow them, never where an
// evaluation reads outside its own slot, and never without the messages a
// load of their own would show. Each slot on its own, with the limits'
// inputs kept from its load, comes out as the plain load that keeps
// nothing.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "platform/FileScope.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using I = DriverInstallation;
const QString Other = QStringLiteral("SAMEMOD00");
const QString Module = QStringLiteral("SAMEMOD01");

QString describe(const clsDescriptor& d)
{
    return QStringList {d.Key,
                        QString::number(d.Module),
                        QString::number(d.Record_number),
                        d.module_name,
                        d.attrib,
                        "max=" + d.maximum_value,
                        "min=" + d.minimum_value,
                        "value=" + d.default_value,
                        "dp=" + QString::number(d.decimal_points),
                        d.control_type,
                        "raw=" + d.raw_Value}
        .join('|');
}

struct Outcome {
    QStringList descriptors; // of every slot
    QStringList limitInputs; // of the last slot: what its limits read
    qsizetype messages = 0;
};

// Slot 1 holds `Other`, slots 2 to 4 hold `Module`. Each slot is loaded,
// given its stored value of record 1 (slots 2 and 4 the same, slot 3
// another) and has its limits worked out again, in turn. An open fills the
// slot tables first; other callers load into tables not filled yet. Without
// keepInputs, the re-evaluation gets nothing kept from the load.
Outcome loadSlots(I& env, bool oneOperation, bool tablesFilled, bool keepInputs = true)
{
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    env.prompter.clear();
    std::optional<FileScope> operation;
    if (oneOperation)
        operation.emplace();
    Outcome o;
    const QString modules[] = {Other, Module, Module, Module};
    const QString stored[] = {"7", "5", "94", "5"};
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = tablesFilled && s <= 4 ? modules[s - 1] : QStringLiteral("NULL");
    for (qint16 s = 1; s <= 4; ++s) {
        SlotLimitInputs inputs;
        EXPECT_TRUE(LoadDriverValues(modules[s - 1], s, keepInputs ? &inputs : nullptr));
        for (const SlotLimitInputs::Record& r : inputs.records)
            o.limitInputs << QStringLiteral("%1:%2+%3%4")
                                 .arg(r.descriptor->Record_number)
                                 .arg(r.firstRead)
                                 .arg(r.reads)
                                 .arg(r.always);
        for (const SlotLimitInputs::Read& r : inputs.reads)
            o.limitInputs
                << QStringLiteral("%1/%2=%3").arg(r.descriptor->Module).arg(r.descriptor->Record_number).arg(r.value);
        SlotView {s}.record(1)->default_value = stored[s - 1];
        EXPECT_TRUE(ReloadDriverLimits(modules[s - 1], s, keepInputs ? &inputs : nullptr));
    }
    for (const auto& d : LiveDescriptors())
        o.descriptors << describe(*d);
    o.messages = env.prompter.shown.size();
    return o;
}

TEST(SameModuleInOneOperation, EverySlotComesOutAsItsOwnLoad)
{
    I env; // the records are named for its variant
    struct Case {
        const char* why;
        QString records;
    };
    const auto r = [](int n, const QString& dp, const QString& value, const QString& max = "100") {
        return I::record(Module, n, dp, value, max);
    };
    const Case cases[] = {
        {"values and limits that read the slot's own records, stored values after the load",
         r(1, "1", "5", "200") + r(2, "#1.Decimal_Points", "#1.Default_Value+1", "#1.Maximum_Value-5")
             + r(3, "#IF(1.Default_Value=5)2#IF(1.Default_Value=94)3#", "#IF(1.Default_Value>4)7#",
                 "#IF(1.Default_Value=5)50#IF(1.Default_Value=94)60#")},
        {"records not numbered one after the other", r(1, "1", "5", "200")
                                                         + r(3, "#IF(1.Default_Value=5)2#", "#1.Default_Value+1",
                                                             "#IF(1.Default_Value=94)60#IF(2.Default_Value=8)70#")
                                                         + r(2, "0", "8", "#1.Maximum_Value-5")},
        {"a record numbered below the slot's first reads the slot before it",
         r(1, "0", "5") + r(2, "0", "#0.Default_Value") + r(3, "0", "8", "300")},
        {"a text that never settles is reported by every slot's load",
         r(1, "0", "A#B") + r(2, "0", "5") + r(3, "0", "#IF(2.Default_Value=5)1.Default_Value#")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        env.writeModule(Other, I::record(Other, 1, "0", "3") + I::record(Other, 2, "0", "4", "400"));
        env.writeModule(Module, c.records);
        const Outcome separate = loadSlots(env, false, true);
        EXPECT_EQ(separate.descriptors.size(), 2 + 3 * 3);
        const Outcome plain = loadSlots(env, false, true, false);
        EXPECT_EQ(plain.descriptors.join('\n').toStdString(), separate.descriptors.join('\n').toStdString());
        EXPECT_EQ(plain.messages, separate.messages);
        for (const bool tablesFilled : {true, false}) {
            SCOPED_TRACE(tablesFilled ? "slot tables filled first" : "slot tables not filled");
            const Outcome together = loadSlots(env, true, tablesFilled);
            EXPECT_EQ(together.descriptors.join('\n').toStdString(), separate.descriptors.join('\n').toStdString());
            EXPECT_EQ(together.limitInputs.join(' ').toStdString(), separate.limitInputs.join(' ').toStdString());
            EXPECT_EQ(together.messages, separate.messages);
        }
    }
}

} // namespace
