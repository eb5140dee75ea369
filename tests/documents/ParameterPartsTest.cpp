// A stored parameter's parts are found by their names: its Record_Number and
// its Text in any order. An element the program does not read beside them is
// named in the open's one report and passed over, a second Record_Number or
// Text is named and the first taken; the value is used and the save writes
// it back. The same by File > Open and by a file given at start-up (the
// start dialog opens the one or the other), in both number-format variants.
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

const QDate SavedOn(2030, 1, 2);

struct Parts {
    const char* name;
    QByteArray parameter; // what slot 1's parameter "0-4" (Sensor Type) holds
    QStringList lines;    // the open's report, line by line
};

// The value of slot 1's record 4 and its code.
QString sensorType()
{
    for (qint32 n = Slots().SlotFirstDescriptor[1]; n <= Slots().SlotLastDescriptor[1]; ++n)
        if (const DescriptorPtr d = LiveDescriptors().Item(n); d->Record_number == 4)
            return d->default_value + " [" + d->raw_Value + "]";
    return {};
}

TEST(ParameterParts, AreReadByTheirNamesOnEveryWayInAndInBothVariants)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    ScriptedPrompter prompter;
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray own = "<Record_Number>4</Record_Number><Text>Type J</Text>";
    const QByteArray from = "<Parameter Name=\"0-4\">" + own + "</Parameter>";
    ASSERT_TRUE(every.contains(from));
    const QString where = "slot 1 (TCMSGL100000), parameter \"0-4\"";
    const QString notRead = ": the program does not read it; the save leaves it out";
    const Parts table[] = {
        {"an element after the Text", own + "<Note>x</Note>", {where + ", element <Note>" + notRead}},
        {"the Text before the Record_Number", "<Text>Type J</Text><Record_Number>4</Record_Number>", {}},
        {"an element before the Record_Number", "<Note>x</Note>" + own, {where + ", element <Note>" + notRead}},
        {"an element between them, the Text first",
         "<Text>Type J</Text><Comment/><Record_Number>4</Record_Number>",
         {where + ", element <Comment>" + notRead}},
        {"two Texts",
         own + "<Text>Type K</Text>",
         {where + ": it holds 2 Text elements; the first is taken, and the save leaves the other out"}},
        {"two Record_Numbers",
         "<Record_Number>4</Record_Number><Record_Number>5</Record_Number><Text>Type J</Text>",
         {where + ": it holds 2 Record_Number elements; the first is taken, and the save leaves the other out"}},
        // Parts named otherwise are taken in their places, as before.
        {"the parts in small letters", "<record_number>4</record_number><text>Type J</text>", {}},
    };
    const QString path = install.path("data/parts.qrv");
    const QString saved = install.path("data/saved.qrv");
    using DocumentCommands::OpenSource;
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
            install.write("data/parts.qrv",
                          QByteArray(every).replace(from, "<Parameter Name=\"0-4\">" + c.parameter + "</Parameter>"));
            for (const bool byDialog : {true, false}) {
                SCOPED_TRACE(byDialog ? "File > Open" : "the command line");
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
                const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
                    byDialog ? OpenSource::chosenByUser() : OpenSource::commandLine());
                ASSERT_TRUE(opened.opened());
                EXPECT_EQ(opened.skipped.join('\n').toStdString(), c.lines.join('\n').toStdString());
                EXPECT_TRUE(opened.named.isEmpty()) << opened.named.join('\n').toStdString();
                EXPECT_EQ(prompter.boxTexts().size(), c.lines.isEmpty() ? 0 : 1);
                EXPECT_EQ(Flags().ConfigurationModified, !c.lines.isEmpty());
                EXPECT_EQ(sensorType(), value);
                EXPECT_EQ(BuildRecipeDocument(SavedOn).toStdString(), ownSave.toStdString());
                ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
                EXPECT_TRUE(readFile(saved).contains(from));
            }
        }
    }
}

} // namespace
