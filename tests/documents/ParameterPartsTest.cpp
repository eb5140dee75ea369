// A stored parameter's parts are found by their names in any letter case:
// its Record_Number and its Text in any order, and so are an entry's Key and
// Value. An element the program does not read beside them is named in the
// open's one report and passed over, a second one of a part is named and the
// first taken; the value is used and the save writes it back in the usual
// spelling. A part that is not there is missing, never taken from another
// element's place: a parameter without its Text leaves its record to the
// default, named, and an entry without a Key or a Value reads as one whose
// Key or Value is empty. The same by File > Open and by a file given at
// start-up (the start dialog opens the one or the other), in both
// number-format variants.
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

const QDate SavedOn(2030, 1, 2);
const QString NotRead = ": the program does not read it; the save leaves it out";

// Opens a changed every-module.qrv in each variant and by each way in.
class ReadByName : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(install.ok()); }

    // Opens bytes as the file given at start-up or by File > Open.
    DocumentCommands::OpenResult open(const QByteArray& bytes, const QString& separator, bool byDialog)
    {
        using DocumentCommands::OpenSource;
        const QString path = install.write("data/parts.qrv", bytes);
        ResetProgramState();
        prompter.clear();
        SetDecimalSeparator(separator);
        Flags().ShowErrorMessages = 1;
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        if (byDialog)
            prompter.answerFile(path);
        else
            State().file.CommandLineFile = path;
        return DocumentCommands::OpenConfiguration(byDialog ? OpenSource::chosenByUser() : OpenSource::commandLine());
    }

    // What Save As writes of what is open.
    QByteArray saved()
    {
        const QString path = install.path("data/saved.qrv");
        EXPECT_TRUE(DocumentCommands::SaveAs(path).saved());
        return readFile(path);
    }

    // Opens bytes and checks the open's report (what it left out or gave
    // another value, `lines`, and the values it kept but names, `named`), its
    // one box, the modified mark and the configuration it builds against
    // `save`.
    // `then` checks more after each open.
    void check(const QByteArray& bytes, const QString& separator, const QStringList& lines, const QByteArray& save,
               const QStringList& named = {}, const std::function<void()>& then = {})
    {
        for (const bool byDialog : {true, false}) {
            SCOPED_TRACE(byDialog ? "File > Open" : "the command line");
            const DocumentCommands::OpenResult opened = open(bytes, separator, byDialog);
            ASSERT_TRUE(opened.opened());
            EXPECT_EQ(opened.skipped.join('\n').toStdString(), lines.join('\n').toStdString());
            EXPECT_EQ(opened.named.join('\n').toStdString(), named.join('\n').toStdString());
            EXPECT_EQ(prompter.boxTexts().size(), lines.isEmpty() ? 0 : 1);
            EXPECT_EQ(Flags().ConfigurationModified, !lines.isEmpty());
            EXPECT_EQ(BuildRecipeDocument(SavedOn).toStdString(), save.toStdString());
            if (then)
                then();
        }
    }

    TempInstallation install;
    ScriptedPrompter prompter;
    const QByteArray every = SampleBytes("every-module.qrv");
};

struct Parts {
    const char* name;
    QByteArray parameter;     // what slot 1's parameter "0-4" (Sensor Type) holds
    QStringList lines;        // the open's report, line by line
    QString value = "Type J"; // what the record then holds
    QStringList named = {};   // the values the open names, kept as they are
};

// The value of slot 1's record 4 and its code.
QString sensorType()
{
    for (qint32 n = Slots().SlotFirstDescriptor[1]; n <= Slots().SlotLastDescriptor[1]; ++n)
        if (const DescriptorPtr d = LiveDescriptors().Item(n); d->Record_number == 4)
            return d->default_value + " [" + d->raw_Value + "]";
    return {};
}

// A stored parameter's Record_Number and Text.
class ParameterParts : public ReadByName {};

TEST_F(ParameterParts, AreReadByTheirNamesOnEveryWayInAndInBothVariants)
{
    const QByteArray own = "<Record_Number>4</Record_Number><Text>Type J</Text>";
    const QByteArray from = "<Parameter Name=\"0-4\">" + own + "</Parameter>";
    ASSERT_TRUE(every.contains(from));
    const QString where = "slot 1 (TCMSGL100000), parameter \"0-4\"";
    const Parts table[] = {
        {"an element after the Text", own + "<Note>x</Note>", {where + ", element <Note>" + NotRead}},
        {"the Text before the Record_Number", "<Text>Type J</Text><Record_Number>4</Record_Number>", {}},
        {"an element before the Record_Number", "<Note>x</Note>" + own, {where + ", element <Note>" + NotRead}},
        {"an element between them, the Text first",
         "<Text>Type J</Text><Comment/><Record_Number>4</Record_Number>",
         {where + ", element <Comment>" + NotRead}},
        {"two Texts",
         own + "<Text>Type K</Text>",
         {where + ": it holds 2 Text elements; the first is taken, and the save leaves the other out"}},
        {"two Record_Numbers",
         "<Record_Number>4</Record_Number><Record_Number>5</Record_Number><Text>Type J</Text>",
         {where + ": it holds 2 Record_Number elements; the first is taken, and the save leaves the other out"}},
        // The names in any letter case, in any order.
        {"the parts in small letters", "<record_number>4</record_number><text>Type J</text>", {}},
        {"the parts in capitals, the Text first", "<TEXT>Type J</TEXT><RECORD_NUMBER>4</RECORD_NUMBER>", {}},
        {"an element before the parts in mixed letters",
         "<Note>x</Note><Record_number>4</Record_number><tEXT>Type J</tEXT>",
         {where + ", element <Note>" + NotRead}},
        {"two Texts in two spellings",
         "<Record_Number>4</Record_Number><text>Type J</text><Text>Type K</Text>",
         {where + ": it holds 2 Text elements; the first is taken, and the save leaves the other out"}},
        // A part that is not there is missing: no other element stands in.
        {"an element and the Record_Number without a Text",
         "<Note>x</Note><Record_Number>4</Record_Number>",
         {where + ", element <Note>" + NotRead,
          "Dryer (slot 1), record 4 Sensor Type: unreadable (parameter \"0-4\": no value); it takes its default "
          "\"Type K\""},
         "Type K",
         {"Dryer (slot 1), record 7 Range Low: the value \"-210\" lies outside the limits -200 to 1369; kept as it "
          "is"}},
    };
    for (const QString separator : {".", ","}) {
        SCOPED_TRACE(separator.toStdString());
        // The sample's own open and save in this variant.
        ResetProgramState();
        ASSERT_TRUE(OpenSample(install, {"every-module.qrv", separator}).whole());
        const QString value = sensorType();
        ASSERT_TRUE(value.startsWith("Type J [")) << value.toStdString();
        const QByteArray ownSave = BuildRecipeDocument(SavedOn);
        for (const Parts& c : table) {
            SCOPED_TRACE(c.name);
            const QByteArray changed =
                QByteArray(every).replace(from, "<Parameter Name=\"0-4\">" + c.parameter + "</Parameter>");
            // The save writes the value the record holds, in the usual
            // spelling.
            const QByteArray stored = "<Parameter Name=\"0-4\"><Record_Number>4</Record_Number><Text>"
                                      + c.value.toUtf8() + "</Text></Parameter>";
            check(changed, separator, c.lines, QByteArray(ownSave).replace(from, stored), c.named, [&] {
                // The record holds the value and its code.
                if (c.value == "Type J")
                    EXPECT_EQ(sensorType(), value);
                else
                    EXPECT_TRUE(sensorType().startsWith(c.value + " [") && !sensorType().endsWith("[]"))
                        << sensorType().toStdString();
                EXPECT_TRUE(saved().contains(stored));
            });
        }
    }
}

struct EntryCase {
    const char* name;
    QByteArray from, to; // every-module.qrv with `from` (its first occurrence) replaced
    QStringList lines;   // the open's report, line by line
    // Where given, the file the open takes the changed one for: the save is
    // its save (and, with sameLines, the report its report).
    QByteArray twinTo = {};
    bool sameLines = false;
};

// A data-assembly word's or bit's and a monitor entry's Key and Value.
class EntryParts : public ReadByName {};

TEST_F(EntryParts, AreReadByTheirNamesOnEveryWayInAndInBothVariants)
{
    const QByteArray key7 = "<Key>1_15-Control-0#T-Setpoint-RW_ChangedWord006</Key>";
    const QByteArray value7 = "<Value>Setpoint&lt;Dryer,Control-1&gt;</Value>";
    const QByteArray bitKey = "<Key>002_4_23-Control-0#F-Autotune Request-RW_ChangedBit_00201</Key>";
    const QByteArray bitValue = "<Value>Autotune Request&lt;Tempering Oven,Control-1&gt;</Value>";
    const QByteArray writeKey3 = "<Key>3_44-Control-1#T-Setpoint-RW_ChangedWord002</Key>";
    const QByteArray monitorKey1 = "<Key>0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW</Key>";
    const QByteArray monitorValue1 = "<Value>Tunnel Kiln -&gt; Control-1 -&gt; Setpoint [ No Value ]</Value>";
    const auto spelled = [](QByteArray part, const char* from, const char* to) { return part.replace(from, to); };
    const EntryCase table[] = {
        // The names in any letter case, in any order.
        {"a read word's parts in small letters",
         key7 + value7,
         spelled(spelled(key7, "Key>", "key>"), "Value>", "value>") + spelled(value7, "Value>", "value>"),
         {}},
        {"a read word's parts in capitals, the Value first",
         key7 + value7,
         spelled(value7, "Value>", "VALUE>") + spelled(key7, "Key>", "KEY>"),
         {}},
        {"a read bit's Value first in mixed letters",
         bitKey + bitValue,
         spelled(bitValue, "Value>", "vAlue>") + bitKey,
         {}},
        {"a write word's Key in small letters", writeKey3, spelled(writeKey3, "Key>", "key>"), {}},
        {"a monitor entry's parts in capitals, the Value first",
         monitorKey1 + monitorValue1,
         spelled(monitorValue1, "Value>", "VALUE>") + spelled(monitorKey1, "Key>", "KEY>"),
         {}},
        {"two Keys in two spellings",
         key7,
         key7 + "<KEY>3_44-Control-1#T-Setpoint-RW_ChangedWord006</KEY>",
         {"ReadWord \"7\": it holds 2 Key elements; the first is taken, and the save leaves the other out"}},
        // A part that is not there is missing: no other element stands in.
        {"a read word with an element and a Value, without a Key",
         key7 + value7,
         "<Foo/><Value>v</Value>",
         {"ReadWord \"7\", element <Foo>" + NotRead,
          "read word 7 \"v\": it has no key, so it names no parameter; the word is left free"},
         "<Key></Key><Value>v</Value>"},
        {"a read word with a Key alone", value7, "", {}, "<Value></Value>", true},
        {"a read bit with a Value alone", bitKey, "", {}, "<Key></Key>", true},
        {"a monitor entry with a Value alone", monitorKey1, "", {}, "<Key></Key>", true},
        {"a monitor entry with a Key alone", monitorValue1, "", {}, "<Value></Value>", true},
    };
    for (const QString separator : {".", ","}) {
        SCOPED_TRACE(separator.toStdString());
        ResetProgramState();
        ASSERT_TRUE(OpenSample(install, {"every-module.qrv", separator}).whole());
        const QByteArray ownSave = BuildRecipeDocument(SavedOn);
        for (const EntryCase& c : table) {
            SCOPED_TRACE(c.name);
            const qsizetype at = every.indexOf(c.from);
            ASSERT_GE(at, 0);
            QStringList lines = c.lines, named;
            QByteArray save = ownSave;
            if (!c.twinTo.isEmpty()) {
                const DocumentCommands::OpenResult twin =
                    open(QByteArray(every).replace(at, c.from.size(), c.twinTo), separator, false);
                ASSERT_TRUE(twin.opened());
                if (c.sameLines) {
                    lines = twin.skipped;
                    named = twin.named;
                }
                save = BuildRecipeDocument(SavedOn);
            }
            check(QByteArray(every).replace(at, c.from.size(), c.to), separator, lines, save, named);
        }
    }
}

} // namespace
