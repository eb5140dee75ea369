/*
 * Moves the communication settings between the INI file, the texts of a dialog and the link. Two
 * shared places hold them: State().comm keeps the separate values, and SerialLink().GNVComm keeps
 * the port number and the settings string that an open can use. Startup reading fills only the
 * port; storing the dialog texts fills both places and then writes the port back to the INI file.
 * Detection puts a candidate string in the holder, runs the loop-back test and copies baud rate
 * and parity into State().comm only on an answer.
 */
#include "link/PortSettings.h"

#include "link/IniFile.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"

#include <QFileInfo>

#include <algorithm>

const QString NoPortsAvailable = QStringLiteral("No Ports Available");

// Failed loop-back tries add 10 while the counter is below 100, so one at 95 would reach 105 and
// is shown as 100; the counter itself is not changed.
int ProgressPercent() { return std::clamp<int>(SerialLink().ProgressBarCounter, 0, 100); }

QStringList AvailablePortEntries()
{
    // PortExists answers from a listing kept for a while, so without this a port plugged in a
    // moment ago could be missed.
    RefreshPortListing();
    QStringList entries;
    for (qint16 n = 1; n <= 9; ++n)
        if (PortExists(n) == 1)
            entries << QStringLiteral("Com%1").arg(n);
    if (entries.isEmpty())
        entries << NoPortsAvailable;
    return entries;
}

QString BuildSettingsString()
{
    // ParseSettings accepts exactly four fields and a one-letter parity, hence "None" is cut to
    // "N".
    const auto& c = State().comm;
    return QStringLiteral("%1,%2,%3,%4").arg(c.BaudRate).arg(c.ParityText.left(1)).arg(c.DataBits).arg(c.StopBits);
}

void NormaliseParityText()
{
    // A reference, so the shared text is changed in place. Detection leaves a single letter there,
    // which this turns back into a word.
    QString& p = State().comm.ParityText;
    const QString first = p.left(1).toUpper();
    if (first == QLatin1String("N"))
        p = QStringLiteral("None");
    else if (first == QLatin1String("E"))
        p = QStringLiteral("Even");
    else if (first == QLatin1String("O"))
        p = QStringLiteral("Odd");
}

QString IniPortFailureText(const QString& path)
{
    const QFileInfo file(path);
    // This check only picks the wording: a readable file reached this message because its port
    // value is missing, not a number or out of range.
    const QString failure =
        file.isFile() && file.isReadable()
            ? QStringLiteral("The INI file gives no port number (key Port of section [Connection]).")
            : QStringLiteral("The INI file could not be read.");
    return Prompt::fileText(failure, path,
                            QStringLiteral("Port COM1 is used until a port is chosen in Communication Properties."));
}

void Get_INI_Values()
{
    auto& holder = SerialLink().GNVComm;
    try {
        const QString path = KilnyardIniPath();
        const QString text = ReadIniValue(path, QStringLiteral("Connection"), QStringLiteral("Port"));
        bool ok = false;
        const int port = text.trimmed().toInt(&ok);
        // The range check keeps the cast below from wrapping: 70000 would otherwise become 4464. A
        // number such as 12 passes here and is settled by the scan of ports 1 to 9.
        if (!ok || port < -32768 || port > 32767) {
            holder.CommPort = 1;
            Prompt::msgBox(IniPortFailureText(path), Prompt::OKOnly);
            return;
        }
        holder.CommPort = static_cast<qint16>(port);
        int firstExisting = 0;
        bool configuredExists = false;
        for (qint16 n = 1; n <= 9; ++n) {
            if (PortExists(n) != 1)
                continue;
            if (!firstExisting)
                firstExisting = n;
            if (n == holder.CommPort)
                configuredExists = true;
        }
        // With 5 configured and only 2 and 3 present, port 2 is taken. When none of the nine
        // exists, the configured number stays and no box appears.
        if (!configuredExists && firstExisting) {
            Prompt::msgBox(LangText(QStringLiteral("START19")), Prompt::OKOnly);
            holder.CommPort = static_cast<qint16>(firstExisting);
        }
    } catch (const std::exception&) {
        holder.CommPort = 1;
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSplashGet_INI_Values"));
    }
}

bool StoreCommunicationProperties(const PropertyTexts& texts, QString* failure)
{
    auto& s = State();
    auto& holder = SerialLink().GNVComm;
    const qint16 oldPort = holder.CommPort;
    bool ok = false;
    // Dropping three characters turns "Com3" into 3, while "No Ports Available" leaves "Ports
    // Available", which is no number and is rejected.
    const int newPort = texts.port.mid(3).trimmed().toInt(&ok);
    if (!ok || newPort < 1 || newPort > 9) {
        if (failure)
            *failure = Failure::typeMismatch().description();
        holder.CommPort = oldPort;
        return false;
    }
    if (newPort != oldPort)
        holder.CommPort = static_cast<qint16>(newPort);
    Delay(static_cast<float>(SerialLink().timing.propertiesOkPauseMs));

    // After the checkpoints a step that fails is skipped and the next runs.
    bool n = false;
    const double stop = texts.stopBits.trimmed().toDouble(&n);
    if (n)
        s.comm.StopBits = static_cast<qint16>(stop);
    const int baud = texts.speed.trimmed().toInt(&n);
    if (n)
        s.comm.BaudRate = baud;
    s.comm.ParityText = texts.parity;
    const int dataBits = texts.dataBits.trimmed().toInt(&n);
    if (n)
        s.comm.DataBits = static_cast<qint16>(dataBits);
    s.comm.CommPortNumber = static_cast<qint16>(newPort);
    // Must follow the assignments above, since the string is built from State().comm. A speed text
    // that did not parse leaves the former baud rate in it.
    holder.Settings = BuildSettingsString();
    s.comm.ProtocolName = QStringLiteral("ModBus");
    if (SerialLink().hooks.connectionLabelsChanged)
        SerialLink().hooks.connectionLabelsChanged();
    // The port is used for this session whether or not the INI file keeps
    // it for the next start; where it cannot, the user is told why.
    const QString ini = KilnyardIniPath();
    // Only the port number goes to the file. A failed write shows the box but still returns true,
    // as the settings are already in use.
    if (const WholeFile::Outcome written = WriteIniValue(ini, QStringLiteral("Connection"), QStringLiteral("Port"),
                                                         QString::number(s.comm.CommPortNumber));
        !written)
        Prompt::msgBox(Prompt::fileText(QStringLiteral("The INI file could not be written (%1).").arg(written.reason),
                                        ini,
                                        QStringLiteral("Port COM%1 is used for this session but is not kept for the "
                                                       "next start.")
                                            .arg(s.comm.CommPortNumber)),
                       Prompt::OKOnly | Prompt::Exclamation);
    return true;
}

QString AutoDetectCandidate(int index)
{
    static const char* const bauds[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    static const char parities[] = {'N', 'E', 'O'};
    // Keeps both array lookups below in range; other indexes give a null string.
    if (index < 1 || index > 24)
        return QString();
    // The baud rate changes fastest, the parity every eight entries: 7 gives "57600,N,8,1", 9
    // gives "1200,E,8,1" and 24 gives "115200,O,8,1".
    const int i = index - 1;
    return QStringLiteral("%1,%2,8,1").arg(QLatin1String(bauds[i % 8])).arg(QLatin1Char(parities[i / 8]));
}

void CommsAutoDetect()
{
    auto& s = State();
    auto status = [](const QString& text) {
        if (SerialLink().hooks.sendCommsSettings)
            SerialLink().hooks.sendCommsSettings(text);
        if (SerialLink().hooks.readCommsSettings)
            SerialLink().hooks.readCommsSettings(text);
    };
    try {
        // Both bounds are inclusive, so the loop runs once, with entry 7.
        constexpr int first = 7, last = 7;
        for (int index = first; index <= last; ++index) {
            const QString candidate = AutoDetectCandidate(index);
            SerialLink().GNVComm.Settings = candidate;
            status(QStringLiteral("Checking LoopBack At: ") + candidate);
            Delay(static_cast<float>(SerialLink().timing.autoDetectPauseMs));
            // A closed port cannot answer: open it for the test, with the
            // candidate, and close it again after.
            bool openedHere = false;
            if (!SerialLink().PortOpen)
                openedHere = OpenPort(PortName(SerialLink().GNVComm.CommPort), candidate);
            const bool answered = LoopBackTest();
            // Closed before the result is looked at, so both outcomes leave the port as it was
            // found; a port that was already open is left open.
            if (openedHere)
                ClosePort();
            if (answered) {
                s.comm.BaudRate = candidate.section(QLatin1Char(','), 0, 0).toInt();
                s.comm.ParityText = candidate.section(QLatin1Char(','), 1, 1).left(1);
                status(QStringLiteral("Detected Settings At: ") + candidate);
                return;
            }
            // Asked only after a test without an answer, so a device that answered is still
            // adopted.
            if (SerialLink().hooks.sendCancelled && SerialLink().hooks.sendCancelled())
                break;
        }
        status(QStringLiteral("No Device Detected"));
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error in ErrCommsAutoDetectHandler"));
    }
}
