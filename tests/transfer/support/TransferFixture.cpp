/*
 * Sets up and tears down a scripted device on a live link, sends to it, and turns the traffic and
 * session log into text a test can compare. SetUp connects over the device's port, while
 * cancelWhenSilent swaps that connection for a line in memory and leaves the port closed. Captured
 * frames lose their last two bytes, the CRC, so they compare directly with the text from Request
 * and WriteRegisters.
 */
#include "transfer/support/TransferFixture.h"

#include "assemblies/DataAssemblies.h"
#include "assemblies/Placement.h"
#include "link/Crc16.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LineInMemory.h"
#include "link/support/LinkTestSetup.h"
#include "transfer/TransferState.h"
#include "link/support/MemoryLine.h"
#include "support/FakeClock.h"

#include <QRegularExpression>
#include <memory>

void TransferTest::SetUp()
{
    ASSERT_TRUE(inst.install.ok());
    ASSERT_TRUE(device.ok());
    SetCommunicationDefaults();
    ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
    device.setRoutesModules(true);
    device.setReg(0x60, 0xEF09, EtherNetIPCode);
    // Only consecutive repeats are dropped: A, A, B, A is kept as A, B, A.
    progress.changed = [this] {
        if (statuses.isEmpty() || statuses.last() != progress.status)
            statuses << progress.status;
    };
}

void TransferTest::TearDown()
{
    ClosePort();
    LinkTestSetup::unmapAllPorts();
}

// A failed ASSERT returns from this helper only; the calling test runs on unless it checks for the
// failure.
void TransferTest::smallConfiguration()
{
    ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
    Slots().SlotModuleName[9] = QStringLiteral("Gateway");
    ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
    Slots().SlotModuleName[1] = QStringLiteral("Zone 1");
    BuildDataAssemblyTrees();
    ASSERT_TRUE(DropOnAssembly(Area::Read, NodeRef::wordSlot(0), WordParameter(1, 15)).placed);
    // The answer must be queued before the drop that asks for it.
    inst.prompter.answer(Prompt::Yes); // a bit-populated word
    ASSERT_TRUE(DropOnAssembly(Area::Read, NodeRef::wordSlot(1), BitParameter(1, 22, "RW", "Autotune Request")).placed);
    ASSERT_TRUE(
        DropOnAssembly(Area::Write, NodeRef::wordSlot(0), WordParameter(1, 6, "RW", "Range High", "Input")).placed);
}

SendResult TransferTest::send() { return SendDeviceRecipe(progress); }

SendResult TransferTest::fillDevice()
{
    SendResult r;
    // ADD_FAILURE, because ASSERT macros cannot return from a non-void function; the caller then
    // gets a default result.
    if (!OverLineInMemory(device, [&] { r = send(); }))
        ADD_FAILURE() << "the line in memory did not open";
    return r;
}

QStringList TransferTest::framesWithoutCrc() const { return FramesWithoutCrc(device); }

QVector<QByteArray> TransferTest::cancelWhenSilent(const QString& silentFrom, const std::function<void()>& cancel,
                                                   const std::function<void()>& work)
{
    ClosePort();
    QVector<QByteArray> wire;
    bool silent = false;
    auto line = std::make_shared<MemoryLine>();
    // The frame is recorded before silence is decided, so the one that starts the silence is in
    // the result too. Once set, silent stays set.
    line->answer = [&](const QByteArray& frame) {
        wire << frame;
        silent = silent || BytesToHex(frame.left(frame.size() - 2)) == silentFrom;
        return silent ? QByteArray() : device.answerAtOnce(frame);
    };
    {
        FakeClock instant;
        bool cancelled = false;
        instant.onWait = [&](quint32) {
            if (silent && !cancelled) {
                // Set before the call, so cancel runs once however many waits follow, even waits
                // within cancel itself.
                cancelled = true;
                cancel();
            }
        };
        if (LinkTestSetup::connect(line, LinkTestSetup::Timings::Program))
            work();
        else
            ADD_FAILURE() << "the line in memory did not open";
        ClosePort();
        // The line's answer refers to locals of this function, so the link must let go of it
        // before they end.
        SerialLink().standInLine.reset();
    }
    return wire;
}

QStringList FramesWithoutCrc(const ScriptedDevice& device)
{
    QStringList out;
    for (const QByteArray& f : device.requests())
        out << BytesToHex(f.left(f.size() - 2));
    return out;
}

QString LoggedBytes(const QByteArray& frame)
{
    QStringList bytes;
    // Without the cast, a signed char from 80 up would widen to a negative number and print more
    // than two digits.
    for (const char b : frame)
        bytes << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(','));
}

QStringList LogLinesFrom(const QString& text)
{
    const QString log = LinkTestSetup::logText();
    const qsizetype at = log.lastIndexOf(text);
    if (at < 0)
        return {};
    QStringList lines;
    static const QRegularExpression timeOfDay(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    // Backs up to the start of the line holding the match; with no line break before it, that is
    // the log's start.
    const qsizetype lineStart = log.lastIndexOf(QStringLiteral("\r\n"), at);
    for (QString line : log.mid(lineStart < 0 ? 0 : lineStart + 2).split(QStringLiteral("\r\n")))
        if (!line.remove(timeOfDay).isEmpty())
            lines << line;
    return lines;
}

// Function 3, address 0xEF09 and value 1 give "6003EF090001".
QString Request(quint8 function, quint16 address, quint16 value)
{
    return QStringLiteral("60%1%2%3")
        .arg(function, 2, 16, QLatin1Char('0'))
        .arg(address, 4, 16, QLatin1Char('0'))
        .arg(value, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString WriteRegisters(quint16 first, const QVector<quint16>& values)
{
    // First 0x10 with values 1 and 0x2A gives "60100010000204", then "0001002A". The byte count
    // has two digits up to 127 values; 128 would need a third and shift what follows.
    QString out = QStringLiteral("6010%1%2%3")
                      .arg(first, 4, 16, QLatin1Char('0'))
                      .arg(values.size(), 4, 16, QLatin1Char('0'))
                      .arg(values.size() * 2, 2, 16, QLatin1Char('0'));
    for (quint16 v : values)
        out += QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
    return out.toUpper();
}

QString WriteRegisters(quint16 first, std::initializer_list<quint16> values)
{
    // The explicit QVector selects the other overload; the bare list would call this one again.
    return WriteRegisters(first, QVector<quint16>(values));
}
