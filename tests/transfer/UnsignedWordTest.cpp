// A TCP port above 32767, over the pty to the scripted device: the Modbus
// TCP bus module's port (record 9, register 0xE007, limits 1 to 65535) is an
// unsigned word. A sample storing 50000 or 65535 opens without a report
// line, saves as stored, goes out as its word (0xC350, 0xFFFF), reads back
// as the number it is (never -15536 or -1) and saves so, is shown so by the
// monitor, and the grid takes a port up to 65535. A signed record's 0xFFFF
// still reads back as -0.1 at one place. In both locales.
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorPoll.h"
#include "documents/DocumentCommands.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr qint16 Zone1 = 1;
constexpr int PortRecord = 9;
constexpr quint16 PortRegister = 0xE007;
constexpr quint16 ModbusTcpCode = 40;
constexpr quint16 Zone1Setpoint = 0x1201; // record 15: class 2, parameter 1
constexpr quint8 Zone1Slave = 0x61;

class UnsignedWord : public TransferTest {
protected:
    void TearDown() override
    {
        SetDecimalSeparator(".");
        TransferTest::TearDown();
    }

    // The Modbus TCP sample with the given port stored; in the comma
    // locale its numbers written with a comma.
    QString sampleWithPort(const QString& port, const QString& separator)
    {
        QFile sample(inst.install.path("data/full-system-mt.qrv"));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(sample.readAll());
        const QString stored = "<Record_Number>9</Record_Number><Text>502</Text>";
        const qsizetype at = text.indexOf(stored, text.indexOf("ModName=\"Line Modbus TCP\""));
        EXPECT_GE(at, 0);
        text.replace(at, stored.size(), "<Record_Number>9</Record_Number><Text>" + port + "</Text>");
        if (separator != ".") {
            // Numbers with a decimal part; a version ("1.0.3") is no match,
            // and the bus module's address halves keep their points.
            static const QRegularExpression tenths(QStringLiteral("<Text>(-?\\d+)\\.(\\d+)</Text>"));
            QString out;
            qsizetype last = 0;
            auto it = tenths.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype record = text.lastIndexOf("<Record_Number>", m.capturedStart());
                const QString number = text.mid(record + 15, text.indexOf('<', record + 15) - record - 15);
                // The bus module's address halves (records 4 to 7) stay dotted.
                const bool busModule = record > text.indexOf("<BCM-Module");
                out += text.mid(last, m.capturedStart() - last);
                out += busModule && number.toInt() >= 4 && number.toInt() <= 7
                           ? m.captured(0)
                           : "<Text>" + m.captured(1) + separator + m.captured(2) + "</Text>";
                last = m.capturedEnd();
            }
            text = out + text.mid(last);
        }
        const QString path = inst.install.path("data/port.qrv");
        inst.install.write("data/port.qrv", text.toUtf8());
        return path;
    }

    static DescriptorPtr record(qint16 slot, int r)
    {
        const qint32 first = Slots().SlotFirstDescriptor[slot];
        return LiveDescriptors().Item(first + r - LiveDescriptors().Item(first)->Record_number);
    }

    // The port's <Text> in a saved file.
    QString savedPort()
    {
        const QString path = inst.install.path("data/saved.qrv");
        EXPECT_TRUE(DocumentCommands::SaveAs(path).saved());
        QFile saved(path);
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        const QString head = "<Record_Number>9</Record_Number><Text>";
        const qsizetype at = text.indexOf(head, text.indexOf("<BCM-Module"));
        EXPECT_GE(at, 0);
        return text.mid(at + head.size(), text.indexOf("</Text>", at) - at - head.size());
    }
};

TEST_F(UnsignedWord, APortAbove32767GoesOutReadsBackAndSavesAsItIs)
{
    struct Port {
        const char* text;
        quint16 word;
    };
    for (const QString separator : {".", ","}) {
        for (const Port port : {Port {"50000", 0xC350}, Port {"65535", 0xFFFF}}) {
            SCOPED_TRACE(("[" + separator + "] " + port.text).toStdString());
            SetDecimalSeparator(separator);
            const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(
                DocumentCommands::OpenSource::file(sampleWithPort(port.text, separator)));
            ASSERT_TRUE(opened.opened());
            EXPECT_EQ(opened.named, QStringList()) << opened.named.join('\n').toStdString();
            const DescriptorPtr d = record(BusSlot, PortRecord);
            EXPECT_EQ(d->minimum_value, "1");
            EXPECT_EQ(d->maximum_value, "65535");
            EXPECT_EQ(d->default_value, port.text);
            EXPECT_EQ(savedPort(), port.text);

            // The send writes the word.
            device.setReg(0x60, 0xEF09, ModbusTcpCode);
            device.clearRequests();
            const SendResult sent = send();
            ASSERT_EQ(sent.outcome, SendOutcome::Sent) << sent.skipped.join('\n').toStdString();
            EXPECT_EQ(device.reg(0x60, PortRegister), port.word);

            // A signed record's 0xFFFF still reads back as -0.1 at one place.
            device.setReg(Zone1Slave, Zone1Setpoint, 0xFFFF);
            Transfer().ReadCancelled = false;
            const ReadResult back = ReadDeviceRecipe(progress);
            ASSERT_TRUE(back.ok()) << back.detail.toStdString();
            EXPECT_EQ(back.named, QStringList());
            EXPECT_EQ(back.defaulted, QStringList());
            EXPECT_EQ(record(BusSlot, PortRecord)->default_value, port.text);
            EXPECT_EQ(record(BusSlot, PortRecord)->raw_Value, port.text);
            EXPECT_EQ(record(BusSlot, PortRecord)->maximum_value, "65535");
            EXPECT_EQ(record(Zone1, 15)->default_value, "-0" + separator + "1");
            EXPECT_EQ(savedPort(), port.text);

            // The monitor shows the word as the port it is.
            EXPECT_EQ(MonitorValueText(*record(BusSlot, PortRecord), port.word, "c5793-mt"), port.text);
            EXPECT_EQ(MonitorValueText(*record(Zone1, 15), 0xFFFF, "TCMSGL100000"), "-0" + separator + "1");

            // The grid's edit takes a port up to 65535, and no further.
            ValueEditContext context = ValueEditContext::live(BusSlot);
            const ValueEditResult taken = EditParameterValue(context, PortRecord, "65535");
            ASSERT_TRUE(taken.ok()) << ValueEditMessage(taken).toStdString();
            EXPECT_EQ(record(BusSlot, PortRecord)->default_value, "65535");
            const ValueEditResult refused = EditParameterValue(context, PortRecord, "65536");
            EXPECT_EQ(refused.status, ValueEditStatus::OutOfRange);
            EXPECT_EQ(ValueEditMessage(refused), "The value must lie between 1 and 65535: nothing was changed.");
            ASSERT_TRUE(EditParameterValue(context, PortRecord, port.text).ok());
            EXPECT_EQ(savedPort(), port.text);
        }
    }
}

} // namespace
