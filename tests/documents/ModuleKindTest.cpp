// A slot takes a module of its kind only. A file naming a loop module in the
// bus slot keeps that element as a bus module no installation holds is kept:
// the open's one report says what the name is, the views show the slot as
// not installed, and the save writes the element, its values and the two
// lists back as read; nothing of it is read as a loop module's. A bus module
// named in a loop slot leaves that slot empty, and the report calls it a
// bus module. An empty slot's element that holds values opens empty, and
// the report names what it leaves out.
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "expert/ExpertTree.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/SystemSlots.h"
#include "wizards/WizardsTree.h"

#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

const QString KeptHeading =
    QStringLiteral("Modules kept as the configuration file stores them; they are not shown or sent:");
const QString SkippedHeading = QStringLiteral("Parts of the configuration file could not be applied and were skipped:");

// The bus module's element, from its start tag to its end tag.
QByteArray busElement(const QByteArray& file)
{
    const qsizetype start = file.indexOf("<BCM-Module");
    const qsizetype end = file.indexOf("</BCM-Module>");
    return start < 0 || end < 0 ? QByteArray() : file.mid(start, end + 13 - start);
}

// The bus module's id as the file names it.
QByteArray busId(const QByteArray& file)
{
    const QByteArray tag = "<BCM-Module Name=\"";
    const qsizetype from = file.indexOf(tag) + tag.size();
    return file.mid(from, file.indexOf('"', from) - from);
}

QString boxes(const ScriptedPrompter& prompts) { return prompts.boxTexts().join('|'); }

// Every sample with a bus module, in each locale it opens in, with that bus
// module renamed to a loop module's id: the slot is kept, not fitted.
TEST(ModuleKind, ALoopModuleNamedInTheBusSlotIsKeptAsTheFileStoresIt)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    int samples = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        for (const QByteArray& loop : {QByteArray("TCMSGL100000"), QByteArray("tcmpro100011")}) {
            const QByteArray source = SampleWithBusModuleNamed(sample.file, loop);
            if (source.isEmpty())
                continue; // no bus module
            SCOPED_TRACE((sample.file + " in \"" + sample.separator + "\", " + loop).toStdString());
            ++samples;
            ASSERT_EQ(busId(source), loop);
            ASSERT_EQ(source.count("<DataAssemblies Name=\"" + loop + '"'), 1);
            ASSERT_EQ(source.count("<MonitorParameters Name=\"" + loop + '"'), 1);

            // The sample as it is, opened and saved.
            ResetProgramState();
            QByteArray original, originalBus;
            {
                ScriptedPrompter prompts;
                ASSERT_TRUE(OpenSample(install, sample).whole());
                ASSERT_TRUE(DocumentCommands::SaveAs(install.path("original-saved.qrv")).saved());
                original = readFile(install.path("original-saved.qrv"));
                originalBus = busId(original);
            }
            ASSERT_FALSE(originalBus.isEmpty());

            install.write("data/loop-in-bus-slot.qrv", source);
            ResetProgramState();
            ScriptedPrompter prompts;
            const DocumentCommands::OpenResult opened = OpenSample(install, {"loop-in-bus-slot.qrv", sample.separator});
            ASSERT_TRUE(opened.opened()) << boxes(prompts).toStdString();
            const QString line = "slot 9 (" + QString::fromUtf8(loop)
                                 + "): a loop module; slot 9 holds the bus module; its stored values and the entries "
                                   "naming its slot are kept and saved as the file stores them, but cannot be shown "
                                   "or sent";
            EXPECT_EQ(opened.kept, QStringList {line});
            EXPECT_TRUE(opened.skipped.isEmpty()) << "no loop record is named";
            EXPECT_FALSE(Flags().ConfigurationModified) << "keeping the file's module changes nothing";
            EXPECT_TRUE(opened.leftOutModules.isEmpty());
            ASSERT_EQ(prompts.boxTexts().size(), 1) << boxes(prompts).toStdString();
            EXPECT_TRUE(prompts.boxTexts()[0].contains(KeptHeading + "\r\n- " + line))
                << prompts.boxTexts()[0].toStdString();

            // Kept, with no descriptors: shown as not installed everywhere.
            EXPECT_EQ(Slots().SlotModuleType[9], QString::fromUtf8(loop));
            EXPECT_TRUE(SlotModuleKept(9));
            EXPECT_TRUE(SlotModuleNotInstalled(9));
            EXPECT_GT(Slots().SlotFirstDescriptor[9], Slots().SlotLastDescriptor[9]);
            const QString notInstalled = "Bus Module Not Installed [ " + QString::fromUtf8(loop) + " ]";
            EXPECT_EQ(SystemSlots::NodeText(9), notInstalled);
            EXPECT_EQ(SystemSlots::NodeImage(9), SystemSlots::ImageEmptySlot);
            const ExpertTree expert = LoadExpertTree(true);
            QStringList busNodes;
            for (const ExpertTreeNode& n : expert.nodes) {
                if (n.key == "9_Mod")
                    busNodes << n.text;
                EXPECT_NE(n.parentKey, "9_Mod") << "the bus slot's node stands alone: " << n.text.toStdString();
            }
            EXPECT_EQ(busNodes, QStringList {notInstalled});
            QVector<WizardNode> wizards;
            BuildWizardNodes(wizards);
            ASSERT_GE(wizards.size(), 2);
            EXPECT_EQ(wizards[1].text, notInstalled);

            // The save: the file's bus element and lists, as read; the rest as
            // the save of the sample gives it.
            ASSERT_TRUE(DocumentCommands::SaveAs(install.path("loop-in-bus-slot-saved.qrv")).saved());
            const QByteArray saved = readFile(install.path("loop-in-bus-slot-saved.qrv"));
            ASSERT_FALSE(busElement(source).isEmpty());
            EXPECT_EQ(busElement(saved).toStdString(), busElement(source).toStdString());
            QByteArray expected = original;
            expected.replace(busElement(original), busElement(source))
                .replace("Name=\"" + originalBus + '"', "Name=\"" + loop + '"');
            EXPECT_EQ(saved.toStdString(), expected.toStdString());
        }
    }
    EXPECT_EQ(samples, 20) << "ten openings of a sample with a bus module, two names each";
}

// A bus module named in a loop slot leaves that slot empty with its entries
// named, and the report says the name is a bus module's (in the file's
// spelling), not that a loop module is not installed.
TEST(ModuleKind, ABusModuleNamedInALoopSlotLeavesItEmptyAndIsCalledABusModule)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    struct Row {
        const char* sample;
        const char* separator;
        const char* bus;
    };
    const Row rows[] = {
        {"full-system.qrv", ".", "GWPROFIB"},
        {"full-system.qrv", ".", "c5793-pb"},
        {"full-system-eu.qrv", ",", "gwenetip"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.sample) + ", " + r.bus);
        QByteArray source = readFile(TempInstallation::sourceData() + "/" + r.sample);
        ASSERT_EQ(source.count("<Module Name=\"TCMPRO100011\""), 1);
        source.replace("<Module Name=\"TCMPRO100011\"", QByteArray("<Module Name=\"") + r.bus + '"');
        install.write("data/bus-in-loop-slot.qrv", source);
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"bus-in-loop-slot.qrv", r.separator});
        ASSERT_TRUE(opened.opened()) << boxes(prompts).toStdString();
        const QString line = QStringLiteral("slot 2 (%1): a bus module; slots 1 to 8 hold loop modules; the slot is "
                                            "left empty, and its stored values and the entries naming it are left out")
                                 .arg(QString::fromLatin1(r.bus));
        ASSERT_FALSE(opened.skipped.isEmpty());
        EXPECT_EQ(opened.skipped[0], line);
        EXPECT_EQ(opened.leftOutModules, QStringList {QString::fromLatin1(r.bus)});
        EXPECT_EQ(Slots().SlotModuleType[2], "NULL");
        EXPECT_FALSE(SlotModuleKept(2));
        EXPECT_EQ(Slots().SlotModuleType[1], "TCMSGL100000") << "the other slots open";
        ASSERT_EQ(prompts.boxTexts().size(), 1) << boxes(prompts).toStdString();
        EXPECT_TRUE(prompts.boxTexts()[0].contains(SkippedHeading + "\r\n- " + line))
            << prompts.boxTexts()[0].toStdString();
        EXPECT_FALSE(prompts.boxTexts()[0].contains("not installed")) << prompts.boxTexts()[0].toStdString();
    }
}

// An empty slot's element that holds values opens empty; the report names
// how many values it leaves out. One that holds none says nothing.
TEST(ModuleKind, AnEmptySlotHoldingValuesNamesWhatItLeavesOut)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray ghost = "<Module Name=\"No Module\" ModName=\"Ghost\"><Parameter Name=\"1-1\"><Record_Number>1"
                             "</Record_Number><Text>18</Text></Parameter></Module>";
    struct Row {
        const char* name;
        const char* sample;
        const char* separator;
        QByteArray from, to;
        int slot;
        QString line; // empty: no box
    };
    const Row rows[] = {
        {"the bus slot", "full-system.qrv", ".", "<BCM-Module Name=\"GWENETIP\"", "<BCM-Module Name=\"no module\"", 9,
         "slot 9 is empty (no module); its 12 stored values are left out"},
        {"the bus slot, comma locale", "full-system-eu.qrv", ",", "<BCM-Module Name=\"GWENETIP\"",
         "<BCM-Module Name=\"No Module\"", 9, "slot 9 is empty (no module); its 12 stored values are left out"},
        {"a loop slot", "full-system.qrv", ".", "<Module Name=\"No Module\"/>", ghost, 3,
         "slot 3 is empty (no module); its 1 stored value is left out"},
        {"a loop slot, comma locale", "full-system-eu.qrv", ",", "<Module Name=\"No Module\"/>", ghost, 3,
         "slot 3 is empty (no module); its 1 stored value is left out"},
        {"a loop slot holding no values",
         "full-system.qrv",
         ".",
         "<Module Name=\"No Module\"/>",
         "<Module Name=\"No Module\" ModName=\"Ghost\"></Module>",
         3,
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray source = readFile(TempInstallation::sourceData() + "/" + r.sample);
        const qsizetype at = source.indexOf(r.from);
        ASSERT_GE(at, 0);
        source.replace(at, r.from.size(), r.to);
        install.write("data/empty-slot-values.qrv", source);
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"empty-slot-values.qrv", r.separator});
        ASSERT_TRUE(opened.opened()) << boxes(prompts).toStdString();
        EXPECT_EQ(Slots().SlotModuleType[r.slot], "NULL");
        EXPECT_FALSE(SlotModuleKept(r.slot));
        if (r.line.isEmpty()) {
            EXPECT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString();
            EXPECT_TRUE(prompts.boxTexts().isEmpty()) << boxes(prompts).toStdString();
            continue;
        }
        EXPECT_EQ(opened.skipped, QStringList {r.line});
        ASSERT_EQ(prompts.boxTexts().size(), 1) << boxes(prompts).toStdString();
        EXPECT_TRUE(prompts.boxTexts()[0].contains(SkippedHeading + "\r\n- " + r.line))
            << prompts.boxTexts()[0].toStdString();
    }
}

} // namespace
