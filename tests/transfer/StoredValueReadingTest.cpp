// One reading of a stored or typed number on every path, over the pty to the
// scripted device: a table of number texts read alike in both locales by
// every reader (the plain readings, the open's and the send's check, the
// send's word, the editors and the wizards); an exponent in a file named as
// no number in both locales and left out of the send; a blank stored value
// of a record that holds a number, list entry or bit given the default of
// the module's stored state, named, saved and sent as that value; a value
// whose places are zeros sent as its number.
#include "documents/DocumentCommands.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "transfer/ParameterValue.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class StoredValueReading : public TransferTest {
protected:
    void TearDown() override
    {
        SetDecimalSeparator(".");
        TransferTest::TearDown();
    }

    // A sample with the text of one record of one module replaced (the
    // record's whole Text element when `element` is set).
    QString changedSample(const char* file, const char* module, int r, const QByteArray& text, bool element = false)
    {
        QFile sample(inst.install.path(QStringLiteral("data/") + file));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray bytes = sample.readAll();
        const qsizetype at = bytes.indexOf(QByteArray("ModName=\"") + module + '"');
        EXPECT_GE(at, 0) << module;
        const QByteArray head = "<Record_Number>" + QByteArray::number(r) + "</Record_Number>";
        const qsizetype from = bytes.indexOf(head, at) + head.size();
        const qsizetype end = bytes.indexOf("</Text>", from) + 7;
        EXPECT_TRUE(from > at && end > from) << module << " record " << r;
        if (element)
            bytes.replace(from, end - from, text);
        else
            bytes.replace(from + 6, end - 7 - from - 6, text);
        const QString changed = QStringLiteral("data/changed-") + file;
        inst.install.write(changed, bytes);
        return inst.install.path(changed);
    }

    static DescriptorPtr record(qint16 slot, int r)
    {
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n)
            if (LiveDescriptors().Item(n)->Record_number == r)
                return LiveDescriptors().Item(n);
        return nullptr;
    }
    static quint16 registerOf(qint16 slot, int r)
    {
        const DescriptorPtr d = record(slot, r);
        return quint16(Calc_Address(d->Class, d->Instance, d->parameter_address, slot));
    }
    QStringList writesTo(quint16 reg) const
    {
        const QString head = WriteRegisters(reg, {0}).left(12);
        QStringList out;
        for (const QString& f : framesWithoutCrc())
            if (f.startsWith(head))
                out << f;
        return out;
    }
};

// Every reader of a number text gives the same verdict and the same number,
// in both locales: a plain decimal with the locale's mark is a number, an
// exponent, the other locale's mark, a hexadecimal form or grouping is not.
TEST_F(StoredValueReading, EveryReaderReadsANumberTextAlikeInBothLocales)
{
    constexpr qint64 NoWord = -99999;
    struct Case {
        const char* text; // {D}: the locale's mark, {O}: the other locale's
        bool number;
        double value;
        qint64 tenths; // the scaled reading at one place; NoWord beyond 18 digits
        const char* why;
    };
    const Case cases[] = {
        {"760", true, 760, 7600, "plain"},
        {"-210{D}5", true, -210.5, -2105, "a sign and the locale's mark"},
        {"+3", true, 3, 30, "a plus sign"},
        {" 7\t", true, 7, 70, "blanks around"},
        {"-0{D}25", true, -0.25, -2, "a half of a tenth to the even neighbour"},
        {"{D}5", true, 0.5, 5, "no whole digits"},
        {"5{D}", true, 5, 50, "no places after the mark"},
        {"000000000000000000000012", true, 12, 120, "digits past 19, leading zeros"},
        {"12345678901234567890", true, 12345678901234567890.0, NoWord, "digits past 19: a number, too large"},
        {"+", false, 0, 0, "a sign alone"},
        {"{D}", false, 0, 0, "a mark alone"},
        {"--1", false, 0, 0, "two signs"},
        {"12{O}5", false, 0, 0, "the other locale's mark"},
        {"1e3", false, 0, 0, "an exponent"},
        {"2E2", false, 0, 0, "... in capitals"},
        {"12e1", false, 0, 0, "... after two digits"},
        {"3e-1", false, 0, 0, "... negative"},
        {"1{D}5e2", false, 0, 0, "... after places"},
        {"1e", false, 0, 0, "... without digits"},
        {"0x10", false, 0, 0, "hexadecimal"},
        {"1 000", false, 0, 0, "grouped digits"},
    };
    for (const char* sep : {".", ","}) {
        const QString separator = QString::fromLatin1(sep);
        const QString other = separator == "." ? QStringLiteral(",") : QStringLiteral(".");
        SetDecimalSeparator(separator);
        ASSERT_TRUE(
            inst.open(inst.install.path(separator == "." ? "data/full-system.qrv" : "data/full-system-eu.qrv")));
        // Range High of a Type J loop in tenths: limits -210 to 760.
        const DescriptorPtr live = record(1, 6);
        ASSERT_EQ(live->decimal_points, 1);
        ValueEditContext editor = ValueEditContext::live(1);
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text).replace("{D}", separator).replace("{O}", other);
            SCOPED_TRACE(QStringLiteral("\"%1\" with \"%2\": %3").arg(text, separator, c.why).toStdString());

            EXPECT_EQ(IsNumber(text, separator), c.number);
            double value = -1;
            EXPECT_EQ(ReadNumber(text, separator, value), c.number);
            if (c.number) {
                EXPECT_EQ(value, c.value);
                EXPECT_EQ(ReadAsNumber(text, separator), c.value);
                EXPECT_EQ(ToDouble(text), c.value);
            } else {
                EXPECT_THROW(ToDouble(text), Failure);
                try {
                    ToInt16(text);
                    ADD_FAILURE() << "ToInt16 read it";
                } catch (const Failure& f) {
                    EXPECT_EQ(f.number(), Failure::TypeMismatch);
                }
            }
            qint64 tenths = 0;
            const bool scaled = ScaledWholeNumber(text, separator, 1, &tenths);
            EXPECT_EQ(scaled, c.number && c.tenths != NoWord);
            if (scaled)
                EXPECT_EQ(tenths, c.tenths);

            // The value stored: the open's and the send's check, the word.
            clsDescriptor d = *live;
            d.default_value = d.raw_Value = text;
            const ::StoredValueReading stored = ReadStoredValue(d);
            EXPECT_EQ(stored.outcome == ::StoredValueReading::NotANumber, !c.number);
            if (c.number)
                EXPECT_EQ(stored.value, c.value);
            const QString problem = StoredValueProblem(d);
            const SendValue word = WordValue(d, separator);
            if (!c.number) {
                EXPECT_TRUE(problem.contains("is not a number")) << problem.toStdString();
                EXPECT_FALSE(word.ok);
                EXPECT_EQ(word.problem, "the value \"" + TrimmedBlanks(text).toString() + "\" is not a number");
            } else if (c.tenths == NoWord) {
                EXPECT_FALSE(word.ok);
                EXPECT_TRUE(word.problem.contains("does not fit its register")) << word.problem.toStdString();
            } else {
                EXPECT_TRUE(word.ok) << word.problem.toStdString();
                EXPECT_EQ(word.value, c.tenths);
            }

            // A typed value: the editors and the wizards.
            const ValueEditResult typed = PrepareValueEdit(editor, 6, text);
            EXPECT_EQ(typed.status == ValueEditStatus::NotANumber, !c.number);
            EXPECT_EQ(WithinDescriptorRange(text, *live), c.number && c.value >= -210 && c.value <= 760);
        }
    }
}

// "1e3" in the Dryer's Range High (limits -210 to 760) is no number in
// either locale: the open names it alike, the send names it and leaves it
// out, and the value stays as stored.
TEST_F(StoredValueReading, AnExponentInAFileIsNamedAlikeInBothLocalesAndNotSent)
{
    constexpr qint16 Dryer = 1;
    QStringList lines;
    for (const char* sep : {".", ","}) {
        const QString separator = QString::fromLatin1(sep);
        SCOPED_TRACE(sep);
        SetDecimalSeparator(separator);
        const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
            DocumentCommands::OpenSource::file(changedSample("every-module.qrv", "Dryer", 6, "1e3")));
        ASSERT_TRUE(opened.opened());
        const QString why =
            "the value \"1e3\" is not a number written with \"" + separator + "\" as the decimal separator";
        EXPECT_EQ(opened.named, QStringList {"Dryer (slot 1), record 6 Range High: " + why + "; kept as it is"});
        lines << QString(opened.named.value(0)).replace("\"" + separator + "\"", "{D}");
        EXPECT_EQ(record(Dryer, 6)->default_value, "1e3");

        device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
        Flags().ConfigurationModified = false;
        device.clearRequests();
        const SendResult sent = send();
        EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
        EXPECT_EQ(sent.skipped, QStringList {"Dryer (slot 1), record 6 Range High: the value \"1e3\" is not a number"});
        EXPECT_TRUE(writesTo(registerOf(Dryer, 6)).isEmpty()) << "nothing goes to Range High";
        EXPECT_EQ(record(Dryer, 6)->default_value, "1e3");
    }
    EXPECT_EQ(lines[0], lines[1]) << "the same line but for the locale's separator";
}

// A blank stored value of a record that holds a number, a list entry or a
// bit is one the open cannot read: it takes the default of the module's
// stored state, the open's one report names it with that value, the save
// writes it and the send puts it on the wire. A text keeps its blank.
TEST_F(StoredValueReading, ABlankStoredValueTakesTheStoredStateDefaultNamedSavedAndSent)
{
    struct Case {
        const char* module;
        qint16 slot;
        int record;
        const char* parameter;
        QByteArray element; // what stands for the record's Text element
        const char* given;  // the value it takes; nullptr: the blank stays
    };
    const Case cases[] = {
        // Type J in tenths, -210 to 760.
        {"Furnace Zone 1", 1, 6, "0-6", "<Text></Text>", "760.0"},
        {"Furnace Zone 1", 1, 6, "0-6", "<Text/>", "760.0"},
        {"Furnace Zone 1", 1, 6, "0-6", "<Text> </Text>", "760.0"},
        {"Furnace Zone 1", 1, 6, "0-6", "<Text>  \t </Text>", "760.0"},
        // Pt100, whole degrees.
        {"Furnace Zone 2", 2, 6, "1-34", "<Text></Text>", "850"},
        {"Furnace Zone 1", 1, 15, "0-15", "<Text></Text>", "100"},
        // A list: the sensor takes the driver's, and the range follows it.
        {"Furnace Zone 1", 1, 4, "0-4", "<Text></Text>", "Type K"},
        // A bit shown as a list, and a word of check boxes.
        {"Furnace Zone 1", 1, 22, "0-22", "<Text/>", "No"},
        {"Furnace Zone 1", 1, 20, "0-20", "<Text/>", "5"},
        // A version text keeps its blank.
        {"Furnace Zone 1", 1, 2, "0-2", "<Text/>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 record %2 as %3").arg(c.module).arg(c.record).arg(c.element).toStdString());
        const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
            DocumentCommands::OpenSource::file(changedSample("full-system.qrv", c.module, c.record, c.element, true)));
        ASSERT_TRUE(opened.opened());
        const DescriptorPtr d = record(c.slot, c.record);
        if (!c.given) {
            EXPECT_TRUE(opened.skipped.isEmpty()) << opened.skipped.join('\n').toStdString();
            EXPECT_EQ(d->default_value, "");
            EXPECT_EQ(d->raw_Value, "") << "the one text the value is read from";
            continue;
        }
        EXPECT_EQ(d->default_value, c.given);
        EXPECT_FALSE(StoredNumberText(*d).trimmed().isEmpty());
        ASSERT_EQ(opened.skipped.size(), 1) << opened.skipped.join('\n').toStdString();
        const QString line = opened.skipped[0];
        EXPECT_TRUE(line.startsWith(QStringLiteral("%1 (slot %2), record %3 ").arg(c.module).arg(c.slot).arg(c.record)))
            << line.toStdString();
        EXPECT_TRUE(line.endsWith(
            QStringLiteral(": unreadable (parameter \"%1\": the value is blank); it takes its default \"%2\"")
                .arg(c.parameter, c.given)))
            << line.toStdString();
        if (IsRegisterNumber(*d)) {
            const std::optional<ValueSpan> span = ValueSpanOf(*d);
            ASSERT_TRUE(span);
            EXPECT_TRUE(span->holds(ToDouble(d->default_value)));
        }

        const QString saved = inst.install.path("data/blank-saved.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray stored = "<Record_Number>" + QByteArray::number(c.record) + "</Record_Number><Text>"
                                  + QByteArray(c.given) + "</Text>";
        EXPECT_TRUE(bytes.indexOf(stored, bytes.indexOf(QByteArray("ModName=\"") + c.module)) >= 0)
            << "the save writes the value given";

        device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
        Flags().ConfigurationModified = false;
        device.clearRequests();
        const SendResult sent = send();
        EXPECT_TRUE(sent.skipped.isEmpty()) << sent.skipped.join('\n').toStdString();
        const SendValue expected = IsBitParameter(*d) ? CoilValue(*d, ".") : WordValue(*d, ".");
        ASSERT_TRUE(expected.ok) << expected.problem.toStdString();
        if (!IsBitParameter(*d))
            EXPECT_EQ(device.reg(0x60, registerOf(c.slot, c.record)), quint16(expected.value))
                << "the device holds the value the report named";
    }
}

// A number record whose driver gives no default (a tag shown as a text box):
// a blank stored value takes that blank default, so the open's report says
// that it stays blank and is not sent, and the send indeed leaves it out
// (named) and keeps it blank.
TEST_F(StoredValueReading, ABlankValueWhoseDefaultIsBlankIsNamedAsStayingBlankAndNotSent)
{
    constexpr qint16 Zone = 1;
    // Furnace Zone 1's Setpoint (record 15) given no default by its driver.
    const QString driver = QStringLiteral("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml");
    QFile file(inst.install.path(driver));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype at = bytes.indexOf("<Record_Number>15</Record_Number>");
    ASSERT_GE(at, 0);
    const qsizetype from = bytes.indexOf("<Default_Value>", at) + 15;
    const qsizetype end = bytes.indexOf("</Default_Value>", from);
    ASSERT_TRUE(from > at && end >= from);
    bytes.remove(from, end - from);
    inst.install.write(driver, bytes);

    const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
        DocumentCommands::OpenSource::file(changedSample("full-system.qrv", "Furnace Zone 1", 15, "<Text/>", true)));
    ASSERT_TRUE(opened.opened());
    ASSERT_EQ(opened.skipped.size(), 1) << opened.skipped.join('\n').toStdString();
    EXPECT_TRUE(opened.skipped[0].endsWith(
        "record 15 Setpoint: unreadable (parameter \"0-15\": the value is blank); it stays blank and is not sent"))
        << opened.skipped[0].toStdString();
    EXPECT_EQ(record(Zone, 15)->default_value, "");

    device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
    device.clearRequests();
    const SendResult sent = send();
    EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
    EXPECT_EQ(sent.skipped,
              QStringList {"Furnace Zone 1 (slot 1), record 15 Setpoint: the value \"\" is not a number"});
    EXPECT_TRUE(writesTo(registerOf(Zone, 15)).isEmpty()) << "nothing goes to the setpoint";
    EXPECT_EQ(record(Zone, 15)->default_value, "");
}

// A value whose places are all zeros ("85.0" for a whole-degree setpoint)
// is its number: not named, sent as 85, in both locales.
TEST_F(StoredValueReading, AValueWithZeroPlacesForAWholeDegreeRecordIsItsNumber)
{
    constexpr qint16 Quench = 4;
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        const QString separator = QString::fromLatin1(sep);
        SetDecimalSeparator(separator);
        const char* file = separator == "." ? "full-system.qrv" : "full-system-eu.qrv";
        const QByteArray text = "85" + QByteArray(sep) + "0";
        const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
            DocumentCommands::OpenSource::file(changedSample(file, "Quench Tank", 44, text)));
        ASSERT_TRUE(opened.opened());
        ASSERT_EQ(record(Quench, 44)->decimal_points, 0);
        EXPECT_TRUE(opened.named.isEmpty()) << opened.named.join('\n').toStdString();
        device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
        Flags().ConfigurationModified = false;
        device.clearRequests();
        const SendResult sent = send();
        EXPECT_EQ(sent.outcome, SendOutcome::Sent) << sent.skipped.join('\n').toStdString();
        EXPECT_EQ(qint16(device.reg(0x60, registerOf(Quench, 44))), 85);
        EXPECT_EQ(record(Quench, 44)->default_value, QString::fromLatin1(text)) << "kept as stored";
    }
}

} // namespace
