// Module names in a configuration file are matched to the installed modules
// without regard to letter case: a file another program wrote with its
// module names in lower or mixed case opens as the installed modules, and
// the save writes their installed spelling, byte for byte what the save of
// the original gives; the word of an empty slot is read in any case too. A
// loop module no installed module names in any case leaves its slot empty
// and is named in the open's one report; such a bus module is kept as the
// file stores it.
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

QString mixedCase(const QString& id)
{
    QString out = id;
    for (qsizetype i = 0; i < out.size(); i += 2)
        out[i] = out[i].toLower();
    return out;
}

// The file's bytes with each module name (of the slot elements and of the
// two lists' Name attribute, which repeat the bus module's) respelt.
QByteArray respelt(const QByteArray& bytes, const std::function<QString(const QString&)>& spell)
{
    QString text = QString::fromUtf8(bytes);
    static const QRegularExpression name(
        QStringLiteral("<(Module|BCM-Module|DataAssemblies|MonitorParameters) Name=\"([^\"]*)\""));
    QString out;
    qsizetype from = 0;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString id = m.captured(2);
        out += text.mid(from, m.capturedStart(2) - from);
        out += id == QLatin1String("No Module") ? id : spell(id);
        from = m.capturedEnd(2);
    }
    out += text.mid(from);
    return out.toUtf8();
}

// The sample opened and saved as it is: what a changed copy must save as
// (empty when the open or the save fails).
QByteArray savedSample(TempInstallation& install, const char* sample)
{
    ResetProgramState();
    ScriptedPrompter prompts;
    if (!OpenSample(install, {sample, "."}).whole()
        || !DocumentCommands::SaveAs(install.path("original-saved.qrv")).saved())
        return {};
    return readFile(install.path("original-saved.qrv"));
}

struct Row {
    const char* name;
    const char* sample;
    std::function<QString(const QString&)> spell;
};

TEST(ModuleNameCase, AFileWithTheNamesInAnotherCaseOpensAsTheInstalledModules)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const Row rows[] = {
        {"lower case", "full-system.qrv", [](const QString& id) { return id.toLower(); }},
        {"mixed case", "full-system.qrv", mixedCase},
        {"lower case, every module type", "every-module.qrv", [](const QString& id) { return id.toLower(); }},
        {"mixed case, every module type", "every-module.qrv", mixedCase},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The original, opened and saved.
        ResetProgramState();
        QByteArray original;
        QString installed[10];
        {
            ScriptedPrompter prompts;
            ASSERT_TRUE(OpenSample(install, {r.sample, "."}).whole());
            for (int s = 1; s <= 9; ++s)
                installed[s] = Slots().SlotModuleType[s];
            ASSERT_TRUE(DocumentCommands::SaveAs(install.path("original-saved.qrv")).saved());
            original = readFile(install.path("original-saved.qrv"));
        }
        ASSERT_FALSE(original.isEmpty());

        // The same file with its module names respelt.
        const QByteArray source = readFile(TempInstallation::sourceData() + "/" + r.sample);
        const QByteArray other = respelt(source, r.spell);
        ASSERT_NE(other, source);
        install.write("data/respelt.qrv", other);
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"respelt.qrv", "."});
        ASSERT_TRUE(opened.opened()) << prompts.boxTexts().join('|').toStdString();
        EXPECT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString()
                                    << opened.leftOutModules.join('|').toStdString();
        EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
        for (int s = 1; s <= 9; ++s)
            EXPECT_EQ(Slots().SlotModuleType[s], installed[s]) << "slot " << s << ": the installed spelling";
        ASSERT_TRUE(DocumentCommands::SaveAs(install.path("respelt-saved.qrv")).saved());
        EXPECT_EQ(readFile(install.path("respelt-saved.qrv")), original);
    }
}

// A name no installed module has in any case stays out: its slot is left
// empty and the open's one report names it; the other modules open.
TEST(ModuleNameCase, ANameNoInstalledModuleHasLeavesItsSlotEmpty)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray source = readFile(TempInstallation::sourceData() + "/full-system.qrv");
    install.write("data/unknown.qrv", respelt(source, [](const QString& id) {
                      return id == QLatin1String("TCMPRO100011") ? QStringLiteral("tcmpro100099") : id.toLower();
                  }));
    ResetProgramState();
    ScriptedPrompter prompts;
    const DocumentCommands::OpenResult opened = OpenSample(install, {"unknown.qrv", "."});
    ASSERT_TRUE(opened.opened());
    EXPECT_EQ(opened.leftOutModules, QStringList {"tcmpro100099"});
    EXPECT_EQ(Slots().SlotModuleType[2], "NULL");
    EXPECT_EQ(Slots().SlotModuleType[1], "TCMSGL100000");
    EXPECT_EQ(Slots().SlotModuleType[4], "TCMTRI300000");
    EXPECT_EQ(Slots().SlotModuleType[9], "GWENETIP");
    EXPECT_TRUE(prompts.boxTexts().join('|').contains("tcmpro100099")) << "the open's report names it";
}

// The word of an empty slot, "No Module", in another letter case is still
// that word: the slot opens empty, and the save writes the word as the
// program spells it, byte for byte what the save of the original gives.
TEST(ModuleNameCase, TheWordOfAnEmptySlotIsReadInAnyCase)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray original = savedSample(install, "every-module.qrv");
    ASSERT_FALSE(original.isEmpty());
    const QByteArray source = readFile(TempInstallation::sourceData() + "/every-module.qrv");
    ASSERT_EQ(source.count("<Module Name=\"No Module\"/>"), 3) << "slots 6 to 8 are empty";
    for (const char* word : {"no module", "NO MODULE", "nO mOdUlE", "No module"}) {
        SCOPED_TRACE(word);
        install.write("data/word.qrv",
                      QByteArray(source).replace("Name=\"No Module\"", QByteArray("Name=\"") + word + '"'));
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"word.qrv", "."});
        ASSERT_TRUE(opened.opened()) << prompts.boxTexts().join('|').toStdString();
        EXPECT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString();
        EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
        for (int s = 6; s <= 8; ++s)
            EXPECT_EQ(Slots().SlotModuleType[s], "NULL") << "slot " << s;
        ASSERT_TRUE(DocumentCommands::SaveAs(install.path("word-saved.qrv")).saved());
        EXPECT_EQ(readFile(install.path("word-saved.qrv")), original);
    }
}

// The element of one slot, from its start tag to its end tag.
QByteArray busElement(const QByteArray& file)
{
    const qsizetype start = file.indexOf("<BCM-Module");
    const qsizetype end = file.indexOf("</BCM-Module>");
    return start < 0 || end < 0 ? QByteArray() : file.mid(start, end + 13 - start);
}

// A bus module that no installed module names in any case is kept as the
// file stores it: the open's one report says so, the save writes its
// element, its values and the two lists back as read (the rest of the file
// as the save of the original gives it), the system tree shows slot 9 as
// not installed, and what was kept goes when another bus module takes the
// slot, the slot is emptied or another configuration is opened.
TEST(ModuleNameCase, ABusModuleNoInstalledModuleNamesIsKeptAsTheFileStoresIt)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray original = savedSample(install, "every-module.qrv");
    ASSERT_FALSE(original.isEmpty());
    const QByteArray source = UnknownBusModuleSample();
    ASSERT_EQ(source.count("\"GWZZZZ\""), 3);
    install.write("data/unknown-bus.qrv", source);
    const auto openUnknown = [&] { return OpenSample(install, {"unknown-bus.qrv", "."}); };

    ResetProgramState();
    ScriptedPrompter prompts;
    const DocumentCommands::OpenResult opened = openUnknown();
    ASSERT_TRUE(opened.opened()) << prompts.boxTexts().join('|').toStdString();
    const QString line = "slot 9 (GWZZZZ): the module is not installed; its stored values and the entries naming its "
                         "slot are kept and saved as the file stores them, but cannot be shown or sent";
    EXPECT_EQ(opened.kept, QStringList {line});
    EXPECT_TRUE(opened.leftOutModules.isEmpty()) << "the slot is not left empty";
    // Kept as stored, the module is the file's: the open changed nothing.
    EXPECT_TRUE(opened.skipped.isEmpty()) << opened.skipped.join('|').toStdString();
    EXPECT_TRUE(opened.whole());
    EXPECT_FALSE(Flags().ConfigurationModified);
    ASSERT_EQ(prompts.boxTexts().size(), 1) << prompts.boxTexts().join('|').toStdString();
    EXPECT_TRUE(prompts.boxTexts()[0].contains(
        "Modules kept as the configuration file stores them; they are not shown or sent:\r\n- " + line))
        << prompts.boxTexts()[0].toStdString();
    EXPECT_EQ(Slots().SlotModuleType[9], "GWZZZZ");
    EXPECT_TRUE(SlotModuleKept(9));

    // The system tree: not installed, not a fitted module.
    EXPECT_EQ(SystemSlots::NodeText(9), "Bus Module Not Installed [ GWZZZZ ]");
    EXPECT_EQ(SystemSlots::NodeImage(9), SystemSlots::ImageEmptySlot);

    // The save: the file's bus module element and lists, as read.
    ASSERT_TRUE(DocumentCommands::SaveAs(install.path("unknown-saved.qrv")).saved());
    const QByteArray saved = readFile(install.path("unknown-saved.qrv"));
    ASSERT_FALSE(busElement(source).isEmpty());
    EXPECT_EQ(busElement(saved).toStdString(), busElement(source).toStdString());
    QByteArray expected = original;
    expected.replace(busElement(original), busElement(source)).replace("Name=\"GWPROFIB\"", "Name=\"GWZZZZ\"");
    EXPECT_EQ(saved.toStdString(), expected.toStdString());

    // Another bus module dropped into the slot: its own values, nothing kept.
    ASSERT_TRUE(FitModule("GWPROFIB", 9, DriverBus));
    EXPECT_FALSE(SlotModuleKept(9));
    EXPECT_EQ(Slots().SlotKeptModule[9], nullptr);
    EXPECT_EQ(SystemSlots::NodeText(9), SystemSlots::FittedText(9));
    QByteArray written = BuildRecipeDocument(QDate::currentDate());
    EXPECT_FALSE(written.contains("GWZZZZ"));
    EXPECT_NE(busElement(written), busElement(source));

    // The slot emptied.
    openUnknown();
    ASSERT_TRUE(SlotModuleKept(9));
    prompts.answer(Prompt::Yes);
    ASSERT_TRUE(DeleteModule(9));
    EXPECT_EQ(Slots().SlotKeptModule[9], nullptr);
    written = BuildRecipeDocument(QDate::currentDate());
    EXPECT_FALSE(written.contains("GWZZZZ"));
    EXPECT_TRUE(written.contains("<Module Name=\"No Module\"/><DataAssemblies")) << "slot 9 empty";

    // Another configuration opened.
    openUnknown();
    ASSERT_TRUE(SlotModuleKept(9));
    ASSERT_TRUE(OpenSample(install, {"full-system.qrv", "."}).whole());
    EXPECT_EQ(Slots().SlotKeptModule[9], nullptr);
    EXPECT_EQ(Slots().SlotModuleType[9], "GWENETIP");
    EXPECT_FALSE(BuildRecipeDocument(QDate::currentDate()).contains("GWZZZZ"));
}

// A kept bus module's lists keep the Name the file gave them (it repeats a
// bus module id, which the file may spell otherwise than its bus element): a
// file that renamed its bus element alone, or gave a list a Name of its own,
// saves them as read. A bus module dropped into the slot names them again.
TEST(ModuleNameCase, AKeptBusModulesListsAreSavedWithTheNamesTheFileGaveThem)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray original = savedSample(install, "every-module.qrv");
    ASSERT_FALSE(original.isEmpty());
    QFile file(TempInstallation::sourceData() + QStringLiteral("/every-module.qrv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sample = file.readAll();
    const QByteArray bus = "<BCM-Module Name=\"GWPROFIB\"";
    const QByteArray assemblies = "<DataAssemblies Name=\"GWPROFIB\"";
    const QByteArray monitor = "<MonitorParameters Name=\"GWPROFIB\"";
    for (const QByteArray& b : {sample, original})
        ASSERT_TRUE(b.count(bus) == 1 && b.count(assemblies) == 1 && b.count(monitor) == 1);
    const struct {
        const char* what;
        QByteArray assembliesAs, monitorAs;
    } cases[] = {
        {"the bus element renamed alone", assemblies, monitor},
        {"each list named otherwise", "<DataAssemblies Name=\"gwzzzz\"", "<MonitorParameters Name=\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray source = QByteArray(sample)
                                      .replace(bus, "<BCM-Module Name=\"GWZZZZ\"")
                                      .replace(assemblies, c.assembliesAs)
                                      .replace(monitor, c.monitorAs);
        install.write("data/renamed.qrv", source);
        ResetProgramState();
        ScriptedPrompter prompts;
        ASSERT_TRUE(OpenSample(install, {"renamed.qrv", "."}).opened()) << prompts.boxTexts().join('|').toStdString();
        ASSERT_TRUE(SlotModuleNotInstalled(BusSlot));
        ASSERT_TRUE(DocumentCommands::SaveAs(install.path("renamed-saved.qrv")).saved());
        QByteArray expected = original;
        expected.replace(busElement(original), busElement(source))
            .replace(assemblies, c.assembliesAs)
            .replace(monitor, c.monitorAs);
        EXPECT_EQ(readFile(install.path("renamed-saved.qrv")).toStdString(), expected.toStdString());

        ASSERT_TRUE(FitModule("GWPROFIB", 9, DriverBus));
        const QByteArray written = BuildRecipeDocument(QDate::currentDate());
        EXPECT_TRUE(written.contains(assemblies) && written.contains(monitor));
    }
}

// A bus module id that is blank (empty, or spaces only), or that has a space
// at its start or end, is named alike by the open's report and the system
// tree, in both locales: in double quotes, never as nothing, and never so
// that the space does not show.
TEST(ModuleNameCase, ABlankOrSpacedBusModuleIdIsQuotedAsTheReportNamesIt)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray bus = "<BCM-Module Name=\"GWENETIP\"";
    for (const char* sampleFile : {"full-system.qrv", "full-system-eu.qrv"}) {
        const QString separator = sampleFile == std::string("full-system.qrv") ? "." : ",";
        QFile file(TempInstallation::sourceData() + QStringLiteral("/") + sampleFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray sample = file.readAll();
        ASSERT_EQ(sample.count(bus), 1);
        for (const QString& id : {QString(), QStringLiteral("   "), QStringLiteral("GWPROFIB "),
                                  QStringLiteral(" GWPROFIB"), QStringLiteral(" GW ZZ ")}) {
            SCOPED_TRACE(std::string(sampleFile) + " \"" + id.toStdString() + '"');
            install.write("data/blank.qrv", QByteArray(sample).replace(bus, "<BCM-Module Name=\"" + id.toUtf8() + '"'));
            ResetProgramState();
            ScriptedPrompter prompts;
            const DocumentCommands::OpenResult opened = OpenSample(install, {"blank.qrv", separator});
            ASSERT_TRUE(opened.opened());
            const QString named = '"' + id + '"';
            ASSERT_EQ(opened.kept.size(), 1) << opened.kept.join('|').toStdString();
            EXPECT_TRUE(opened.kept[0].startsWith("slot 9 (" + named + "): the module is not installed"))
                << opened.kept[0].toStdString();
            EXPECT_EQ(SystemSlots::NodeText(BusSlot), "Bus Module Not Installed [ " + named + " ]");
        }
    }
}

} // namespace
