// The read-back's one report from a device that holds nothing but the
// identities of the full sample's modules and a data-assembly map of one
// word that names empty slot 3: every other register reads 0, so that many
// list codes name no entry and many values lie outside their limits. The box lists every line (it scrolls; nothing is
// counted away), the session log holds the same lines, and a record that took a default lying outside its limits is
// named once, on the line that says so.
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "link/support/LineInMemory.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferScreen.h"
#include "transfer/support/TransferFixture.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class ReadBackReport : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        SetDecimalSeparator(QStringLiteral("."));
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        ASSERT_TRUE(DocumentCommands::OpenConfiguration(
                        DocumentCommands::OpenSource::file(inst.install.path("data/full-system.qrv")))
                        .opened());
        device.setReg(0x60, 0x1F09, 17);
        device.setReg(0x60, 0x2F09, 18);
        device.setReg(0x60, 0x4F09, 19);
        device.setReg(0x60, 0xEF09, EtherNetIPCode);
        device.setReg(0x60, 0xE4FF, 0x0101); // one word, in the read area
        device.setReg(0x60, 0xE400, 0x3201);
    }
};

// The record a report line names: its text before the first ": ".
QString recordOf(const QString& line) { return line.section(QStringLiteral(": "), 0, 0); }

TEST_F(ReadBackReport, EveryLineIsInTheBoxAndTheSessionLogAndEachRecordIsNamedOnce)
{
    inst.prompter.clear();
    State().diagnosticsLog.clearSessionText();
    TransferScreenResult r;
    ASSERT_TRUE(OverLineInMemory(device, [&] { r = ReadBackConfiguration(progress, {}); }));
    ASSERT_TRUE(r.completed) << r.read.detail.toStdString();
    const ValuesReport& report = r.read.report;

    QStringList lines;
    for (int k = 0; k < ValuesReport::KindCount; ++k)
        lines << report.lines(static_cast<ValuesReport::Kind>(k));
    ASSERT_GT(lines.size(), 20) << "more than a box once showed";

    const QStringList boxes = inst.prompter.boxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    const QString& box = boxes.first();
    EXPECT_FALSE(box.contains(QRegularExpression("\\(and \\d+ more\\)"))) << box.toStdString();
    EXPECT_EQ(box.count("\r\n- "), lines.size()) << "one line in the box for each line of the report";
    const QString log = State().diagnosticsLog.sessionText();
    for (const QString& line : lines) {
        EXPECT_TRUE(box.contains("\r\n- " + line + "\r\n") || box.endsWith("\r\n- " + line)) << line.toStdString();
        EXPECT_TRUE(log.contains("\r\n- " + line)) << "the session log: " << line.toStdString();
    }

    // One line per record: none named as taking its default and again as
    // kept as read.
    QSet<QString> records;
    for (const QString& line : lines) {
        const QString record = recordOf(line);
        EXPECT_FALSE(records.contains(record)) << "named twice: " << record.toStdString();
        records.insert(record);
    }
    // A record whose code read names no entry, and whose default lies
    // outside the limits the values read give (an output's cycle time of
    // "1 s", code 10, where the output type read takes 50 to 600), says both
    // on its one line.
    // The map entry naming a slot the read left empty is left out.
    EXPECT_EQ(report.lines(ValuesReport::Kind::Skipped),
              QStringList({"read word 1, map entry 3201 (slot 3, class 2, instance 0, parameter 1): it names slot 3, "
                           "which holds no module; the word is left free"}));
    EXPECT_EQ(Assemblies().RDALength, 0);
    const QStringList outside = report.lines(ValuesReport::Kind::Defaulted).filter("which lies outside its limits");
    EXPECT_EQ(outside.size(), 8) << report.lines(ValuesReport::Kind::Defaulted).join("\n").toStdString();
    EXPECT_TRUE(outside.contains("Zone 1 (slot 1), record 41 Output Cycle Time: the device's code 0 is no entry of "
                                 "the record's list; it takes its default \"1 s\", which lies outside its limits "
                                 "(code 10, limits 50 to 600)"))
        << outside.join("\n").toStdString();
}

} // namespace
