// The value-list file read once for all its readers: the loader's codes
// (ValueListIndex) and the open's and read-back's texts (ValueListDocument)
// answer from one index, each with its own rules.
#include "drivers/ValueLists.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <gtest/gtest.h>

namespace {

QByteArray record(const char* number, const char* descriptions, const char* codes, const QByteArray& inner = {})
{
    return QByteArray("<LM1101_prmv_en><CM_Record_Number>") + number + "</CM_Record_Number><Value_Description>"
           + descriptions + "</Value_Description><Value_List>" + codes + "</Value_List>" + inner + "</LM1101_prmv_en>";
}

class ValueListFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(".");
        Flags().ShowErrorMessages = 1;
    }
    void write(const QByteArray& records)
    {
        install.write("data/Drivers/LM1101/En/LM1101_prmv_En.xml", "<data><list>" + records + "</list></data>");
    }
    TempInstallation install {false};
    ScriptedPrompter prompts;
};

TEST_F(ValueListFiles, EachReaderKeepsItsRulesOverTheOneIndex)
{
    // Record 5 holds a record 6; record 7 is written "07" and " 8" has a
    // blank; a second record 5 follows.
    write(record("5", "Off;On;#", "0;1;#", record("6", "Inner;#", "9;#")) + record("07", "Low;High;#", "2;3;#")
          + record(" 8", "A;#", "4;#") + record("5", "Late;#", "8;#")
          + record("9",
                   "\xC2\xB0"
                   "C;\xC2\xB0"
                   "F;Of;Off;\xC3\xA9t\xC3\xA9;#",
                   "c;f;1;2;\xC3\xA9;#"));
    const FileScope scope;
    const auto index = ValueListIndex::open("LM1101");
    const auto document = ValueListDocument::open("LM1101");
    struct Case {
        const char* what;
        const char* number;
        const char* shown;
        const char* code;     // the loader's rule: by value, outermost records, every record of the number
        const char* comboRaw; // the open's rule: by text, every record, the first of the number only
    };
    const Case cases[] = {
        {"plain", "5", "On", "1", "1"},
        {"a later record of the number", "5", "Late", "8", ""},
        {"a record inside a record", "6", "Inner", "", "9"},
        {"number written with a zero", "7", "High", "3", ""},
        {"number text as written", "07", "High", "3", "3"},
        {"number with a blank", "8", "A", "4", ""},
        {"number with a blank, as written", " 8", "A", "4", "4"},
        {"a number past 18 digits", "1234567890123456789", "A", "", ""},
        // Entries compared and codes given as the file's UTF-8 reads.
        {"an entry beyond ASCII", "9", "\u00B0F", "f", "f"},
        {"a shorter entry first", "9", "Off", "2", "2"},
        {"a wanted text shorter than the entries", "9", "O", "", ""},
        {"a wanted text beginning as an entry", "9", "Offf", "", ""},
        {"a code beyond ASCII", "9", "\u00E9t\u00E9", "\u00E9", "\u00E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index->codeOf(c.number, c.shown), c.code) << c.what;
        EXPECT_EQ(document->raw(c.number, c.shown), c.comboRaw) << c.what;
    }
    EXPECT_EQ(document->value("5", "1"), "On");
    EXPECT_EQ(document->value("9", "\u00E9"), "\u00E9t\u00E9");
    ASSERT_EQ(index->entries("5").size(), 3);
    EXPECT_EQ(index->entries("5")[2].description, "Late");
    EXPECT_EQ(index->entries("07").size(), 2);
    EXPECT_TRUE(index->entries("7").isEmpty());
    EXPECT_EQ(index->entries(" 8").size(), 1);
    EXPECT_TRUE(prompts.boxTexts().isEmpty());
}

TEST_F(ValueListFiles, ReadOncePerOperationAndAfreshInTheNext)
{
    write(record("5", "Off;On;#", "0;1;#"));
    {
        const FileScope scope;
        EXPECT_EQ(ValueListRecords::open("LM1101"), ValueListRecords::open("LM1101"));
        EXPECT_EQ(ValueListIndex::open("LM1101")->codeOf("5", "On"), "1");
        // Changed on disk within the operation: the operation's reading holds.
        write(record("5", "Off;On;#", "0;7;#"));
        EXPECT_EQ(ValueListDocument::open("LM1101")->raw("5", "On"), "1");
        EXPECT_EQ(ValueListIndex::open("LM1101")->codeOf("5", "On"), "1");
    }
    EXPECT_EQ(ValueListDocument::open("LM1101")->raw("5", "On"), "7");
    EXPECT_EQ(ValueListIndex::open("LM1101")->codeOf("5", "On"), "7");

    // A list that does not close fails where the walk reaches it, for
    // every reader, however often it is asked.
    write(record("5", "Off;On", "0;1"));
    const FileScope scope;
    const auto index = ValueListIndex::open("LM1101");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(index->codeOf("5", "Off"), "0");
        EXPECT_THROW(index->codeOf("5", "Heat"), Failure);
        prompts.clear();
        EXPECT_EQ(ValueListDocument::open("LM1101")->raw("5", "Heat"), "");
        EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrGetComboRawHandler"});
    }
}

} // namespace
