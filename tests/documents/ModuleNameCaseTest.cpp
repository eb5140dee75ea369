// Module names in a configuration file are matched to the installed modules
// without regard to letter case: a file another program wrote with its
// module names in lower or mixed case opens as the installed modules, and
// the save writes their installed spelling, byte for byte what the save of
// the original gives; the word of an empty slot is read in any case too. A
// name no installed module has in any case leaves its slot empty and is
// named in the open's one report.
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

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
    ResetProgramState();
    QByteArray original;
    {
        ScriptedPrompter prompts;
        ASSERT_TRUE(OpenSample(install, {"every-module.qrv", "."}).whole());
        ASSERT_TRUE(DocumentCommands::SaveAs(install.path("original-saved.qrv")).saved());
        original = readFile(install.path("original-saved.qrv"));
    }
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

} // namespace
