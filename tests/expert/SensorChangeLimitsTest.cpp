// A loop's sensor or resolution changed as the expert grid changes it (the
// value-edit path on the live set), on every loop module of the samples:
// what each record of the module holds afterwards - decimal places, limits,
// and the number a send puts on the device - is what a Save As and an open
// of the saved file give. A setpoint names the range's limits and decimal
// places without being on the sensor's relation list; it follows at once.
#include "documents/DocumentCommands.h"
#include "drivers/NumberText.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ValueLists.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/SlotLimits.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "transfer/ParameterValue.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The records of a slot the user picks a sensor or a resolution with.
QVector<qint32> SensorRecords(int slot)
{
    QVector<qint32> out;
    ParameterListDocument list;
    EXPECT_TRUE(list.load(Slots().SlotModuleType[slot]));
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        const ParameterListDocument::Entry* e = list.byText(QString::number(d.Record_number));
        if (e && e->screenText && (*e->screenText == "Sensor Type" || *e->screenText == "Display Resolution"))
            out << d.Record_number;
    }
    return out;
}

TEST(SensorChangeLimits, EveryRecordHoldsAfterTheChangeWhatSaveAndOpenGiveIt)
{
    TempInstallation install;
    ScriptedPrompter prompter;
    const QVector<SampleOpening> samples = {
        {"full-system.qrv", "."}, {"full-system-eu.qrv", ","}, {"every-module.qrv", "."}};
    int changes = 0;
    for (const SampleOpening& sample : samples) {
        SCOPED_TRACE(sample.file.toStdString());
        ResetProgramState();
        ASSERT_TRUE(OpenSample(install, sample).whole());
        const QString saved = install.path("data/changed.qrv");
        for (int slot = FirstSlot; slot <= LastLoopSlot; ++slot) {
            if (Slots().SlotModuleType[slot] == "NULL")
                continue;
            for (const qint32 record : SensorRecords(slot)) {
                const auto entries =
                    ValueListIndex::open(Slots().SlotModuleType[slot])->entries(QString::number(record));
                for (const ValueListEntry& entry : entries) {
                    SCOPED_TRACE(QStringLiteral("%1 record %2 %3")
                                     .arg(Slots().SlotModuleName[slot])
                                     .arg(record)
                                     .arg(entry.description)
                                     .toStdString());
                    ValueEditContext context = ValueEditContext::live(static_cast<qint16>(slot));
                    const ValueEditResult edit = EditParameterValue(context, record, entry.description);
                    if (edit.status == ValueEditStatus::OutOfRange)
                        continue; // an entry the list editor does not offer
                    ASSERT_TRUE(edit.ok()) << ValueEditMessage(edit).toStdString();
                    const QStringList after = SlotLimits(slot);
                    ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
                    ASSERT_TRUE(
                        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(saved)).opened());
                    const QStringList reopened = SlotLimits(slot);
                    const QStringList differ = SlotLimitsDiffer(after, reopened, "reopened");
                    EXPECT_TRUE(differ.isEmpty()) << differ.join('\n').toStdString();
                    ++changes;
                }
            }
        }
    }
    EXPECT_GT(changes, 60);
}

} // namespace
