// Driver files that do not load or do not make sense: a clear report, a
// consistent slot, no crash.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "platform/Failure.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using I = DriverInstallation;
const QString Module = QStringLiteral("BADTEST00");

// Slot 1 holds a good module; slot 2 is loaded with the bad one.
void loadGoodFirst() { ASSERT_TRUE(LoadDriverValues(DriverSamples::SingleLoop, 1)); }

// An empty range has its last position one below its first: with 20 descriptors in the list it is
// 21 to 20, the place where the slot's own would have begun.
void expectSlot2Empty(qint32 countBefore)
{
    EXPECT_EQ(LiveDescriptors().Count(), countBefore);
    EXPECT_EQ(Slots().SlotFirstDescriptor[2], countBefore + 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[2], countBefore);
}

TEST(BadDriverFiles, FilesThatDoNotLoadAreReportedAndLeaveAnEmptyRange)
{
    // Well-formed XML, so only its depth can be the reason to refuse it. The array has to outlive
    // the cases, which keep bare pointers into it.
    const QByteArray deep = "<r>" + QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000) + "</r>";
    // nullptr means that the file is not written, while an empty text means a file of zero bytes.
    struct Case {
        const char* why;
        const char* drv;
        const char* prmv;
    };
    const Case cases[] = {
        {"missing driver file", nullptr, "<r/>"},
        {"missing value-list file", "<r/>", nullptr},
        {"driver file not XML", "<r><unclosed></r>", "<r/>"},
        {"value-list file not XML", "<r/>", "not xml at all"},
        {"empty driver file", "", "<r/>"},
        {"driver file nested 100,000 deep", deep.constData(), "<r/>"},
        {"value-list file nested 100,000 deep", "<r/>", deep.constData()},
    };
    for (const Case& c : cases) {
        // Program state outlives a pass of the loop, so it is reset before the good module is
        // loaded into slot 1 again.
        ResetProgramState();
        I env;
        SCOPED_TRACE(c.why);
        loadGoodFirst();
        const qint32 before = LiveDescriptors().Count();
        // A load that works sets both flags, as the one for slot 1 has just done. Cleared here,
        // they show whether the failed load touches them.
        Flags().ConfigurationModified = false;
        Flags().SystemChanged = false;
        env.prompter.clear();
        const QString folder = "data/Drivers/" + Module + "/En/";
        if (c.drv)
            env.install.write(folder + Module + "_drv_En.xml", c.drv);
        if (c.prmv)
            env.install.write(folder + Module + "_prmv_En.xml", c.prmv);
        // A file that cannot be loaded is an ordinary refusal: false and one box. A fault found
        // inside a readable file is thrown as a Failure instead, as a later test shows.
        EXPECT_FALSE(LoadDriverValues(Module, 2));
        EXPECT_EQ(env.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
        expectSlot2Empty(before);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_FALSE(Flags().SystemChanged);
        // The good slot is untouched.
        EXPECT_EQ(Slots().SlotFirstDescriptor[1], 1);
        EXPECT_EQ(Slots().SlotLastDescriptor[1], before);
    }
}

TEST(BadDriverFiles, AModuleIdOutsideTheDriverFolderIsNeverRead)
{
    I env;
    env.install.write("data/x_drv_en.xml", I::record("x", 1, "0", "1").toUtf8());
    EXPECT_FALSE(LoadDriverValues("../../data", 1));
    EXPECT_FALSE(LoadDriverValues("", 1));
    EXPECT_EQ(env.prompter.boxCount("Failed to load xml data from file."), 2);
    EXPECT_EQ(LiveDescriptors().Count(), 0);
}

TEST(BadDriverFiles, AFailurePartWayLeavesTheSlotAsItWas)
{
    SetDecimalSeparator("."); // the record texts below are written for the "En" variant
    struct Case {
        const char* why;
        QString records;
        const char* expect;
    };
    // The bad record comes after these two, so good ones stand before the fault, and neither of
    // them may stay behind.
    const QString good = I::record(Module, 1, "0", "5") + I::record(Module, 2, "0", "6");
    QString noHelp = I::record(Module, 3, "0", "7");
    // replace does nothing when the text is not found, so these searches must match exactly what
    // I::record writes; otherwise the case would hold a good record and the load would succeed.
    noHelp.replace("<Help_Index>1</Help_Index>", "");
    QString textNumber = I::record(Module, 3, "0", "7");
    textNumber.replace("<Record_Number>3</Record_Number>", "<Record_Number>three</Record_Number>");
    QString emptyOffset = I::record(Module, 3, "0", "7");
    emptyOffset.replace("<Bit_Offset>0</Bit_Offset>", "<Bit_Offset></Bit_Offset>");
    QString bigClass = I::record(Module, 3, "0", "7");
    bigClass.replace("<Class>0</Class>", "<Class>40000</Class>");
    // A record number written with any of these texts.
    auto numbered = [](const QString& text) {
        // Of the numbers tried, 32768 is one past the largest 16-bit number, 32767; -2147483649 is
        // one below the smallest 32-bit one; a 1 with 400 zeros is past a double's largest, about
        // 1.8e308. Each must end as an overflow rather than wrap round to a valid number.
        return I::record(Module, 3, "0", "7")
            .replace("<Record_Number>3</Record_Number>", QString("<Record_Number>%1</Record_Number>").arg(text));
    };
    // In the pair that refer to each other, record 1 has the default 5, so both conditions hold:
    // the maximum of record 3 asks for that of record 4, and the other way round.
    const Case cases[] = {
        {"a record without Help_Index", good + noHelp, "Help_Index"},
        {"a record number that is no number", good + textNumber, "Record_Number"},
        {"an empty Bit_Offset", good + emptyOffset, "Bit_Offset"},
        {"a class beyond the 16-bit range", good + bigClass, "Overflow"},
        {"a record number with more digits than an int holds", good + numbered("99999999999999999999"), "Overflow"},
        {"a record number past the 16-bit range", good + numbered("32768"), "Overflow"},
        {"a negative record number past the 16-bit range", good + numbered("-2147483649"), "Overflow"},
        {"a record number past the range of a double", good + numbered("1" + QString(400, '0')), "Overflow"},
        {"a reference to a later record",
         good + I::record(Module, 3, "0", "#4.Default_Value") + I::record(Module, 4, "0", "1"), "Record 4"},
        {"results that refer to each other",
         good + I::record(Module, 3, "0", "1", "#IF(1.Default_Value=5)4.Maximum_Value#")
             + I::record(Module, 4, "0", "1", "#IF(1.Default_Value=5)3.Maximum_Value#"),
         "Record 4"},
        {"a malformed chain", good + I::record(Module, 3, "0", "#IF(1.Default_Value=5"), "\")\""},
        {"a malformed value list", good + I::record(Module, 3, "0", "On", "1", "0", "COMBO"), "record 3"},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        I env;
        SCOPED_TRACE(c.why);
        loadGoodFirst();
        const qint32 before = LiveDescriptors().Count();
        // Unlike a file that does not load, a failure inside the file must leave the range of slot
        // 2 as it was, not set it to an empty one.
        const qint16 firstBefore = Slots().SlotFirstDescriptor[2];
        const qint16 lastBefore = Slots().SlotLastDescriptor[2];
        env.writeModule(Module, c.records, I::valueList(Module, 3, "Off;On", "0;1"));
        try {
            LoadDriverValues(Module, 2);
            ADD_FAILURE() << "the load did not fail";
        } catch (const Failure& f) {
            // The message has to name the cause or the record as well as the module, so that the
            // file can be put right.
            EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.expect))) << f.description().toStdString();
            EXPECT_TRUE(f.description().contains(Module)) << f.description().toStdString();
        }
        EXPECT_EQ(LiveDescriptors().Count(), before);
        EXPECT_EQ(Slots().SlotFirstDescriptor[2], firstBefore);
        EXPECT_EQ(Slots().SlotLastDescriptor[2], lastBefore);
        EXPECT_TRUE(env.prompter.shown.isEmpty());
        // The slot can be loaded again once the file is right.
        env.writeModule(Module, good);
        EXPECT_TRUE(LoadDriverValues(Module, 2));
        EXPECT_EQ(Slots().SlotFirstDescriptor[2], before + 1);
        EXPECT_EQ(Slots().SlotLastDescriptor[2], before + 2);
    }
}

TEST(BadDriverFiles, FieldsAreReadInAnyOrderTheFirstOfEachNameCounting)
{
    SetDecimalSeparator(".");
    I env;
    // The children of record 1 in reverse order.
    const QString plain = I::record(Module, 1, "0", "5", "100", "0");
    // The back reference wants the closing tag of the same name and [^<]* allows no tag within, so
    // the innermost fields match, not the record around them.
    const QRegularExpression field("<(\\w+)>[^<]*</\\1>");
    QStringList children;
    for (auto it = field.globalMatch(plain); it.hasNext();)
        children.prepend(it.next().captured(0));
    const QString open = plain.left(plain.indexOf('>') + 1);
    const QString close = plain.mid(plain.lastIndexOf("</"));
    const QString reversed = open + children.join(QString()) + close;
    // Record 2: a text and a character section between the fields, and a
    // second default after the first.
    const QString between = I::record(Module, 2, "0", "6", "100", "0", "TEXT", "<Default_Value>99</Default_Value>")
                                .replace("<Class>", "stray text<![CDATA[x]]><Class>");
    // Records 3 to 5: texts that repeat from record to record, then change
    // and come back.
    QString other = I::record(Module, 4, "0", "7", "200", "0");
    other.replace("<Module_Type>LCM</Module_Type>", "<Module_Type>BUS</Module_Type>");
    const QString records = reversed + between + I::record(Module, 3, "0", "7", "200", "0") + other
                            + I::record(Module, 5, "0", "7", "100", "0");
    env.writeModule(Module, records);
    ASSERT_TRUE(LoadDriverValues(Module, 1));
    const SlotView view {1};
    ASSERT_EQ(view.count(), 5);
    struct Expect {
        int record;
        const char* defaultValue;
        const char* maximum;
        const char* moduleType;
    };
    // Record 2 expects 6, not the 99 that comes later in it. A text wrongly carried over from the
    // record before would show in records 4 and 5, where the module type goes to BUS and back and
    // the maximum returns to 100.
    const Expect expected[] = {
        {1, "5", "100", "LCM"}, {2, "6", "100", "LCM"}, {3, "7", "200", "LCM"},
        {4, "7", "200", "BUS"}, {5, "7", "100", "LCM"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.record);
        const DescriptorPtr d = view.record(e.record);
        EXPECT_EQ(d->Record_number, e.record);
        EXPECT_EQ(d->default_value, e.defaultValue);
        EXPECT_EQ(d->maximum_value, e.maximum);
        EXPECT_EQ(d->module_type, e.moduleType);
        EXPECT_EQ(d->help_index, "1");
        EXPECT_EQ(d->attrib, "RW");
    }
    EXPECT_TRUE(env.prompter.shown.isEmpty());
}

TEST(BadDriverFiles, ValueListNumbersThatAreNoNumbersMatchNothing)
{
    SetDecimalSeparator(".");
    I env;
    // Nine characters that are not digits (nothing may be added up from
    // them) and a number past the 64-bit range: neither is record 1's list.
    auto numbered = [](const QString& number, const char* codes) {
        return I::valueList(Module, 1, "Off;On", codes)
            .replace("<CM_Record_Number>1</CM_Record_Number>", "<CM_Record_Number>" + number + "</CM_Record_Number>");
    };
    // The codes differ, so a wrong match would show which list was taken: "On" is the second text,
    // giving 1 from the first list and 6 from the second.
    const QString lists = numbered(QString(9, QChar(0xFFFD)), "0;1") + numbered("99999999999999999999", "5;6");
    env.writeModule(Module, I::record(Module, 1, "0", "On", "1", "0", "COMBO"), lists);
    ASSERT_TRUE(LoadDriverValues(Module, 1));
    EXPECT_EQ(LiveDescriptors().Item(1)->default_value, "On");
    // Without a list the text stays as the default and gets no raw value; this is no failure.
    EXPECT_EQ(LiveDescriptors().Item(1)->raw_Value, "");
    EXPECT_TRUE(env.prompter.shown.isEmpty());
}

TEST(BadDriverFiles, SlotZeroDoesNothingAndRecordsOfAnotherNameGiveAnEmptyRange)
{
    I env;
    EXPECT_TRUE(LoadDriverValues(DriverSamples::SingleLoop, 0));
    EXPECT_EQ(LiveDescriptors().Count(), 0);
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_TRUE(env.prompter.shown.isEmpty());

    // Only the case of the record name changes, which is enough to make it another name.
    QString upper = I::record(Module, 1, "0", "5");
    upper.replace(Module + "_drv_en", Module + "_drv_EN");
    env.writeModule(Module, upper);
    EXPECT_TRUE(LoadDriverValues(Module, 3));
    // The file itself loads, so the result is true and both flags are set, though the list is
    // still empty and the range is 1 to 0.
    EXPECT_EQ(Slots().SlotFirstDescriptor[3], 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[3], 0);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
}

} // namespace
