#include "link/SerialPort.h"
#include "link/LinkState.h"

#include "link/Crc16.h"
#include "link/IniFile.h"
#include "model/Delay.h"
#include "model/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <future>

namespace {

constexpr int MaxFrameDigits = 512;
constexpr int ReadChunk = 128;
constexpr int InvalidParameterCode = 87;

LinkState& link() { return SerialLink(); }

QIODevice* openPort()
{
    auto& l = link();
    if (!l.PortOpen || !l.port || !l.port->isOpen())
        return nullptr;
    return l.port.get();
}

// Drops what is waiting in the input.
void discardInput(QIODevice* port)
{
    if (auto* serial = qobject_cast<QSerialPort*>(port))
        serial->clear(QSerialPort::Input);
    port->readAll();
}

// Pushes out what is waiting in the output (a serial port buffers it).
void pushOutput(QIODevice* port)
{
    if (auto* serial = qobject_cast<QSerialPort*>(port))
        serial->flush();
}

// Applies the line settings to a serial port; false when one is refused.
bool applyLineSettings(QSerialPort& port, const LineSettings& s)
{
    const QSerialPort::Parity parity = s.parity == 'E'   ? QSerialPort::EvenParity
                                       : s.parity == 'O' ? QSerialPort::OddParity
                                       : s.parity == 'M' ? QSerialPort::MarkParity
                                       : s.parity == 'S' ? QSerialPort::SpaceParity
                                                         : QSerialPort::NoParity;
    const QSerialPort::StopBits stop = s.stopBits == 2    ? QSerialPort::TwoStop
                                       : s.stopBits == 15 ? QSerialPort::OneAndHalfStop
                                                          : QSerialPort::OneStop;
    return port.setBaudRate(s.baud) && port.setParity(parity)
           && port.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) && port.setStopBits(stop)
           && port.setFlowControl(QSerialPort::NoFlowControl);
}

void releasePort()
{
    auto& l = link();
    if (l.port && l.port->isOpen()) {
        pushOutput(l.port.get());
        l.port->close();
    }
    l.PortOpen = false;
}

QString explicitMapping(int n)
{
    const QByteArray env = qgetenv(QStringLiteral("CONFIGURATOR_COM%1").arg(n).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return ReadIniValue(KilnyardIniPath(), QStringLiteral("PortMap"), QStringLiteral("COM%1").arg(n));
}

QString defaultMapping(int n)
{
    if (n >= 1 && n <= 4)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (n >= 5 && n <= 7)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 5);
    if (n >= 8 && n <= 9)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 8);
    return QString();
}

// The device paths of the system's serial ports; `list` replaces the
// system's listing (tests). Called on the worker thread of a listing in the
// background too: it touches no program state.
QStringList listSystemPorts(const std::function<QStringList()>& list)
{
    if (list)
        return list();
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

void configFailure(const QString& text, const QString& inserted, int code)
{
    Prompt::msgBox(text + inserted + QStringLiteral(" Error: ") + QString::number(code), Prompt::OKOnly);
    releasePort();
}

} // namespace

QString PortName(int portNumber) { return QStringLiteral("Com%1:").arg(portNumber); }

int PortNumberOf(const QString& portName)
{
    static const QRegularExpression re(QStringLiteral("^\\s*com(\\d{1,3}):?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(portName);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString PortDevicePath(int portNumber)
{
    if (portNumber < 1)
        return QString();
    const QString mapped = explicitMapping(portNumber);
    return mapped.isEmpty() ? defaultMapping(portNumber) : mapped;
}

bool ParseSettings(const QString& settings, LineSettings* out)
{
    const QStringList f = settings.split(QLatin1Char(','));
    if (f.size() != 4)
        return false;
    LineSettings s;
    bool ok = false;
    s.baud = f[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    const QString p = f[1].trimmed().toUpper();
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
        return false;
    s.parity = p.at(0).toLatin1();
    s.dataBits = f[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    const QString stop = f[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = 1;
    else if (stop == QLatin1String("2"))
        s.stopBits = 2;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = 15;
    else
        return false;
    if (out)
        *out = s;
    return true;
}

bool OpenPort(const QString& portName, const QString& settings)
{
    auto& l = link();
    l.openedPortName.clear();
    l.openedSettings.clear();
    try {
        const QString path = PortDevicePath(PortNumberOf(portName));
        if (path.isEmpty()) {
            l.PortOpen = false;
            return false;
        }
        if (l.standInLine)
            l.port = l.standInLine;
        else if (!qobject_cast<QSerialPort*>(l.port.get()))
            l.port = std::make_shared<QSerialPort>();
        QIODevice& port = *l.port;
        auto* serial = qobject_cast<QSerialPort*>(&port);
        auto attempt = [&] {
            if (port.isOpen())
                return false; // held already: the exclusive open fails
            if (serial)
                serial->setPortName(path);
            return port.open(QIODevice::ReadWrite);
        };
        if (!attempt()) {
            releasePort();
            if (!attempt()) {
                l.PortOpen = false;
                return false;
            }
        }
        LineSettings s;
        if (!ParseSettings(settings, &s)) {
            configFailure(QStringLiteral("Unable to build Comm DCB..Exceptional Case.. "), settings,
                          InvalidParameterCode);
            return false;
        }
        if (serial && !applyLineSettings(*serial, s)) {
            configFailure(QStringLiteral("Unable to set Comm DCB...Exceptional Case.. "), settings,
                          static_cast<int>(serial->error()));
            return false;
        }
        if (serial)
            serial->clear();
        l.PortOpen = true;
        l.openedPortName = portName;
        l.openedSettings = settings;
        l.awaitedReply.reset();
        return true;
    } catch (const std::exception&) {
        releasePort();
        return false;
    }
}

void ClosePort()
{
    auto& l = link();
    if (l.PortOpen && l.port && l.port->isOpen())
        l.port->close();
    l.PortOpen = false;
    l.openedPortName.clear();
    l.openedSettings.clear();
}

bool PortKeptOpen() { return !link().openedPortName.isEmpty(); }

bool ReopenPortAfterSilence()
{
    auto& l = link();
    if (l.openedPortName.isEmpty())
        return false;
    // A line replaced under the same path (an adapter pulled and plugged in
    // again) is a new device there: only a new open reaches it.
    const QString name = l.openedPortName;
    const QString settings = l.openedSettings;
    releasePort();
    if (OpenPort(name, settings))
        return true;
    // Still meant to be open: the next request that gets nothing tries again.
    l.openedPortName = name;
    l.openedSettings = settings;
    return false;
}

void FlushPort()
{
    QIODevice* port = openPort();
    if (!port)
        return;
    pushOutput(port);
    discardInput(port);
}

bool WritePort(const QString& hex)
{
    try {
        if (hex.size() > MaxFrameDigits)
            return false;
        bool ok = false;
        const QByteArray bytes = HexToBytes(hex, &ok);
        if (!ok)
            return false;
        QIODevice* port = openPort();
        if (!port)
            return false;
        const QByteArray frame = WithCrc(bytes);
        if (port->write(frame) != frame.size())
            return false;
        link().awaitedReply = std::make_shared<ReplyRead>();
        pushOutput(port);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Reads reply r to its end: it ends when 128 bytes have come, when the line
// has been silent longer than the read interval after the first byte, or
// after the total read time from its start. A read finished by a handler run
// during one of its waits (a user's request taking its turn on the line)
// ends there.
void readReply(ReplyRead& r)
{
    auto& l = link();
    if (r.done)
        return;
    if (!openPort()) {
        r.done = true;
        return;
    }
    // Held for the read: a handler run during a wait may close the port but
    // never destroys it under the read.
    const std::shared_ptr<QIODevice> held = l.port;
    const LinkTiming& t = l.timing;
    const int interval = State().comm.BaudRate < 4800 ? t.readIntervalSlowMs : t.readIntervalMs;
    Clock& clock = programClock();
    // The read sleeps on the event loop: bytes arriving or the port closing
    // end the wait at once, the timeouts end it otherwise.
    QObject context;
    QObject::connect(held.get(), &QIODevice::readyRead, &context, [&clock] { clock.wake(); });
    QObject::connect(held.get(), &QIODevice::aboutToClose, &context, [&clock] { clock.wake(); });
    if (!r.started) {
        r.startMs = clock.nowMs();
        r.lastByteMs = r.startMs;
        r.started = true;
    }
    while (!r.done) {
        QIODevice* port = openPort();
        if (!port)
            break;
        const QByteArray chunk = port->read(ReadChunk - r.got.size());
        const quint32 now = clock.nowMs();
        if (!chunk.isEmpty()) {
            r.got += chunk;
            r.lastByteMs = now;
        }
        if (r.got.size() >= ReadChunk)
            break;
        const quint32 elapsed = elapsedMs(r.startMs, now);
        if (elapsed >= static_cast<quint32>(t.readTotalMs))
            break;
        int wait = t.readTotalMs - static_cast<int>(elapsed);
        if (!r.got.isEmpty()) {
            // Between bytes: the read ends after more than the interval of
            // silence.
            const int silent = static_cast<int>(elapsedMs(r.lastByteMs, now));
            if (silent > interval)
                break;
            wait = std::min(wait, interval + 1 - silent);
        }
        clock.waitMs(std::max(1, wait));
    }
    r.done = true;
}

} // namespace

QString ReadPort()
{
    auto& l = link();
    try {
        CRC16Setup();
        // The reply to the frame written last, perhaps read to its end
        // already by a request that took its turn meanwhile.
        std::shared_ptr<ReplyRead> r = l.awaitedReply ? l.awaitedReply : std::make_shared<ReplyRead>();
        l.awaitedReply = r;
        readReply(*r);
        if (l.awaitedReply == r)
            l.awaitedReply.reset();
        const QByteArray got = r->got;
        if (got.isEmpty()) {
            FlushPort();
            return QString();
        }
        if (CRCgen(got) == 0)
            l.CrcRetryCount = 0;
        else if (++l.CrcRetryCount >= 5)
            l.CrcRetryCount = 0;
        // A bad reply is handed back as it came; the caller counts it as a
        // try without an answer. Nothing is written again from here.
        return BytesToHex(got);
    } catch (const std::exception&) {
        return QString();
    }
}

void FinishAwaitedReply()
{
    if (const std::shared_ptr<ReplyRead> r = link().awaitedReply)
        readReply(*r);
}

bool SendPortString(const QString& hex)
{
    auto& l = link();
    Delay(static_cast<float>(l.timing.sendPauseMs));
    l.LastSentText = hex;
    // What is still waiting in the input belongs to an earlier exchange.
    if (QIODevice* port = openPort())
        discardInput(port);
    const bool written = WritePort(hex);
    Delay(static_cast<float>(l.timing.sendPauseMs));
    return written;
}

qint16 PortExists(qint16 portNumber)
{
    if (portNumber < 1)
        return 0;
    const QString mapped = explicitMapping(portNumber);
    if (!mapped.isEmpty())
        return QFileInfo::exists(mapped) ? 1 : 0;
    const QString path = defaultMapping(portNumber);
    if (path.isEmpty())
        return 0;
    // One listing of the system's ports answers for a while (LinkState).
    auto& l = link();
    const quint32 now = programClock().nowMs();
    const auto fresh = [&](quint32 listedAt) {
        return elapsedMs(listedAt, now) <= static_cast<quint32>(l.timing.portListKeptMs);
    };
    if (l.listingUnderWay.valid()) {
        // A listing started in the background counts from its start.
        auto listing = std::move(l.listingUnderWay);
        l.listingUnderWay = {};
        if (fresh(l.listingStartedAtMs)) {
            l.listedPorts = listing.get();
            l.portsListedAtMs = l.listingStartedAtMs;
            l.portsListed = true;
        }
    }
    if (!l.portsListed || !fresh(l.portsListedAtMs)) {
        l.listedPorts = listSystemPorts(l.listSystemPorts);
        l.portsListedAtMs = now;
        l.portsListed = true;
    }
    return l.listedPorts.contains(path) ? 1 : 0;
}

void RefreshPortListing()
{
    auto& l = link();
    if (l.listingUnderWay.valid()) {
        l.listingUnderWay.wait();
        l.listingUnderWay = {};
    }
    l.listedPorts = listSystemPorts(l.listSystemPorts);
    l.portsListedAtMs = programClock().nowMs();
    l.portsListed = true;
}

void StartPortListing()
{
    auto& l = link();
    if (l.listingUnderWay.valid())
        return;
    l.listingStartedAtMs = programClock().nowMs();
    l.listingUnderWay = std::async(std::launch::async, [list = l.listSystemPorts] { return listSystemPorts(list); });
}
