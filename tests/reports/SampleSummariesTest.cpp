// The sample configurations' data-assembly entries name their parameter as
// a drop names it (text, module, class and instance), so the summary of
// every sample fills each entry's module and loop cells.
#include "app/Settings.h"
#include "drivers/ParameterKey.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"
#include "reports/Summary.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Checks the sample configurations twice over the same *.qrv list. The first test reads each
// file's XML directly: it rebuilds a parameter key from each data-assembly key, parses it and
// compares the parts with the stored display text. The second opens each sample through the
// document code, builds the summary page from the global program state and reads the page's rows
// back with a pattern. Because that state is global, it is reset before each opening. The file
// list also gives the number of samples the second test must have covered.
QStringList sampleFiles() { return QDir(TempInstallation::sourceData()).entryList({"*.qrv"}, QDir::Files, QDir::Name); }

// The parameter key of a data-assembly key ("s_P_ChangedWordNNN",
// "s_P_ChangedWord_NNN" or "NNN_s_P_ChangedBit_NNNBB"): s "-Par-" P.
QString parameterKeyOf(const QString& key)
{
    // For example "4_35-Control-0#T-Setpoint-RW_ChangedWord000" gives
    // "4-Par-35-Control-0#T-Setpoint-RW".
    static const QRegularExpression word(QStringLiteral("^(\\d)_(.*)_ChangedWord_?\\d{3}$"));
    // The word number comes first here, so the slot is the digit after it:
    // "002_4_42-Control-1#F-Autotune Request-RW_ChangedBit_00200" gives
    // "4-Par-42-Control-1#F-Autotune Request-RW".
    static const QRegularExpression bit(QStringLiteral("^\\d{3}_(\\d)_(.*)_ChangedBit_\\d{5}$"));
    for (const QRegularExpression* form : {&word, &bit}) {
        const auto m = form->match(key);
        if (m.hasMatch())
            return m.captured(1) + QStringLiteral("-Par-") + m.captured(2);
    }
    // A key of neither form gives an empty string; the caller asserts that the result parses.
    return {};
}

TEST(SampleEntries, EveryEntryNamesTextModuleClassAndInstanceOfItsKey)
{
    // Neither module nor class may hold "<", ">" or ",", so the split falls on the last "<". "PV <
    // SP<Quench Tank,Alarm-3>" gives "PV < SP", "Quench Tank", "Alarm" and "3".
    static const QRegularExpression shown(QStringLiteral("^(.+)<([^<>,]+),([^<>,]+)-(\\d+)>$"));
    int entries = 0;
    for (const QString& file : sampleFiles()) {
        SCOPED_TRACE(file.toStdString());
        pugi::xml_document doc;
        ASSERT_TRUE(Xml::load(doc, TempInstallation::sourceData() + "/" + file));
        const pugi::xml_node root = doc.document_element();
        QStringList names; // display names of slots 1 to 9
        // Slots are taken by position: the root's first nine children, whatever their element
        // names.
        for (const pugi::xml_node& slot : root.children()) {
            if (names.size() < 9)
                names << QString::fromUtf8(slot.attribute("ModName").value());
        }
        // The names are indexed by slot - 1 below, so a short list has to stop the test here.
        ASSERT_EQ(names.size(), 9);
        for (const char* area : {"DataAssemblies/RDA/*", "DataAssemblies/WDA/*"}) {
            for (const pugi::xpath_node& e : root.select_nodes(area)) {
                const QString key = QString::fromUtf8(e.node().child_value("Key"));
                const QString value = QString::fromUtf8(e.node().child_value("Value"));
                SCOPED_TRACE(key.toStdString());
                const auto parts = ParseParameterKey(parameterKeyOf(key));
                // Fatal, because the parts are dereferenced in the checks that follow.
                ASSERT_TRUE(parts.has_value());
                const auto m = shown.match(value);
                ASSERT_TRUE(m.hasMatch()) << value.toStdString();
                EXPECT_EQ(m.captured(1), parts->screenText);
                EXPECT_EQ(m.captured(2), names[parts->slot - 1]);
                EXPECT_FALSE(m.captured(2).isEmpty());
                EXPECT_EQ(m.captured(3), parts->className);
                // The key counts instances from 0 and the display text from 1, so "Control-0" in a
                // key is "Control-1" in the text.
                EXPECT_EQ(m.captured(4).toInt(), parts->instance + 1);
                // The text a drop of the parameter gives.
                EXPECT_EQ(value, AssemblyDisplayText(*parts, names[parts->slot - 1]));
                ++entries;
            }
        }
    }
    // Without this the test would pass if the XPath queries found no entry at all.
    EXPECT_GT(entries, 0);
}

// The entry rows of a summary page: "word|parameter|module|loop".
QStringList entryRows(const QString& page)
{
    // Only the first four cells of a row are matched; the groups are lazy, so each ends at the
    // first closing markup that fits.
    static const QRegularExpression row(QStringLiteral(
        R"(<tr class="style21"><td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td><td bgcolor="#CCCCCC">(.*?)</td>)"
        R"(<td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td><td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td>)"));
    QStringList out;
    auto it = row.globalMatch(page);
    while (it.hasNext()) {
        const auto m = it.next();
        out << QStringList {m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(QLatin1Char('|'));
    }
    return out;
}

TEST(SampleEntries, SummaryOfEveryBusSampleHasModuleAndLoopCells)
{
    // A file can be opened under more than one decimal separator and so be listed twice; the
    // duplicates are removed before the count.
    QStringList opened;
    TempInstallation install;
    for (const SampleOpening& sample : SampleOpenings()) {
        SCOPED_TRACE(sample.file.toStdString() + " " + sample.separator.toStdString());
        ResetProgramState();
        // A new prompter for each sample, so the box texts checked below belong to this opening
        // alone.
        ScriptedPrompter prompter;
        const DocumentCommands::OpenResult open = OpenSample(install, sample);
        ASSERT_TRUE(open.opened());
        EXPECT_TRUE(open.whole());
        EXPECT_EQ(prompter.boxTexts(), QStringList());
        // A sample without a bus module still had to open whole and without a message; only its
        // rows are not looked at.
        if (Slots().SlotModuleType[BusSlot] == QLatin1String("NULL"))
            continue;
        opened << sample.file;
        const QStringList rows = entryRows(buildSummaryHtml(SummaryStamp {}));
        EXPECT_FALSE(rows.isEmpty());
        for (const QString& r : rows) {
            // Empty parts are kept by split, so cells 2 (module) and 3 (loop) exist even when they
            // are blank.
            const QStringList cells = r.split(QLatin1Char('|'));
            EXPECT_FALSE(cells[2].isEmpty()) << r.toStdString();
            EXPECT_FALSE(cells[3].isEmpty()) << r.toStdString();
        }
    }
    // Every sample but the empty one has a bus module and mapped words.
    opened.removeDuplicates();
    // Exactly one file may have been skipped above for its "NULL" bus module.
    EXPECT_EQ(opened.size(), sampleFiles().size() - 1);
}

} // namespace
