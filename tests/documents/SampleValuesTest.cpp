// Every value of every sample configuration lies within its record's limits
// as the open works them out: a number between its minimum and maximum, a
// list value one of its list's entries with that entry's device code. A
// value outside would come back unchanged from every editor and go out to
// the device with the next send.
#include "support/SampleLimits.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(SampleValues, EveryValueOfEverySampleLiesWithinItsLimits)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    int checked = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        SCOPED_TRACE(sample.file.toStdString() + " " + sample.separator.toStdString());
        ResetProgramState();
        ScriptedPrompter prompter;
        const DocumentCommands::OpenResult r = OpenSample(install, sample);
        ASSERT_TRUE(r.whole());
        EXPECT_EQ(r.named, QStringList()) << "in its own variant a sample opens without a report";
        const QStringList faults = LimitFaults(&checked);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(checked, 0);
}

// What a number record's value would fail at the device: a register
// carries a number record's value times ten to its decimal places as a
// signed 16-bit word.
QString RegisterFault(const clsDescriptor& d)
{
    if (!IsNumber(d.raw_Value))
        return {};
    const double scaled = std::round(ToDouble(d.raw_Value) * std::pow(10.0, std::max<int>(d.decimal_points, 0)));
    return scaled < -32768 || scaled > 32767 ? QStringLiteral("beyond its register") : QString();
}

// Every sample opened in either locale variant: each number whose value
// lies outside its limits or its register, or is no number in the variant's
// notation (a sample written with the other separator), is named in the
// open's one report and kept as stored; the configuration stays the file's
// (not modified).
TEST(SampleValues, InEitherVariantTheOpenNamesEveryValueOutside)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    int named = 0, checked = 0;
    for (const QString& file : QDir(TempInstallation::sourceData()).entryList({"*.qrv"}, QDir::Files, QDir::Name)) {
        for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
            SCOPED_TRACE(file.toStdString() + " " + separator.toStdString());
            ResetProgramState();
            ScriptedPrompter prompter;
            const DocumentCommands::OpenResult r = OpenSample(install, {file, separator});
            ASSERT_TRUE(r.opened());
            EXPECT_EQ(Flags().ConfigurationModified, !r.whole());
            QStringList missing;
            for (int slot = 1; slot <= 9; ++slot) {
                const QString id = Slots().SlotModuleType[slot];
                if (id == QLatin1String("NULL"))
                    continue;
                for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n) {
                    const clsDescriptor& d = *LiveDescriptors().Item(n);
                    if (d.control_type != QLatin1String("TEXT") || d.data_type == QLatin1String("BIT"))
                        continue;
                    ++checked;
                    const QString fault = LimitFault(id, d) + RegisterFault(d);
                    if (fault.isEmpty())
                        continue;
                    ++named;
                    const QString name = QStringLiteral("%1 (slot %2), record %3")
                                             .arg(Slots().SlotModuleName[slot])
                                             .arg(slot)
                                             .arg(d.Record_number);
                    const auto line = std::find_if(r.named.begin(), r.named.end(), [&](const QString& l) {
                        return l.startsWith(name) && l.contains(QLatin1Char('"') + d.raw_Value + QLatin1Char('"'));
                    });
                    if (line == r.named.end())
                        missing << name + QStringLiteral(" ") + d.raw_Value + QStringLiteral(": ") + fault;
                }
            }
            EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
            if (!r.named.isEmpty())
                EXPECT_TRUE(prompter.boxTexts().join(QLatin1Char('\n')).contains(r.named.first()))
                    << "the named values are in the open's report";
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(named, 0) << "a sample opened in the other variant holds numbers written with the other separator";
}

} // namespace
