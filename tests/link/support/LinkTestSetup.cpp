#include "LinkTestSetup.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"

#include "model/ProgramState.h"

namespace LinkTestSetup {

void installLanguageTexts()
{
    auto& t = State().LanguageTexts;
    t.insert(QStringLiteral("DIAG4"), QStringLiteral("No response from the device"));
    t.insert(QStringLiteral("DIAG13"), QStringLiteral("Checksum error in the reply"));
    t.insert(QStringLiteral("DIAG28"), QStringLiteral("Received:"));
    t.insert(QStringLiteral("SND3"), QStringLiteral("The configuration could not be sent"));
    t.insert(QStringLiteral("SND4"), QStringLiteral("Send Configuration"));
    t.insert(QStringLiteral("START19"), QStringLiteral("The configured port does not exist"));
}

void shortenTimings()
{
    auto& t = SerialLink().timing;
    t.sendPauseMs = 1;
    t.readTotalMs = 150;
    // The scripted device writes each answer whole, so a few milliseconds of
    // silence end a read; every exchange of a test's send or read waits them
    // out once. Tests of a reply in parts set their own interval.
    t.readIntervalMs = 3;
    t.readIntervalSlowMs = 3;
    t.autoDetectPauseMs = 0;
    t.propertiesOkPauseMs = 0;
}

void awaitAnswers() { SerialLink().timing.readTotalMs = 60000; }

void mapPort(int n, const QString& path)
{
    const QByteArray name = QStringLiteral("CONFIGURATOR_COM%1").arg(n).toLatin1();
    if (path.isEmpty())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), path.toLocal8Bit());
}

void mapNoPorts()
{
    for (int n = 1; n <= 9; ++n)
        mapPort(n, QStringLiteral("/nonexistent/com%1").arg(n));
}

void unmapAllPorts()
{
    for (int n = 1; n <= 12; ++n)
        mapPort(n, QString());
}

namespace {

bool openPort3(Timings timings)
{
    if (timings == Timings::Short)
        shortenTimings();
    return OpenPort(PortName(3), QStringLiteral("57600,N,8,1"));
}

} // namespace

bool connect(const QString& path, Timings timings)
{
    mapPort(3, path);
    return openPort3(timings);
}

bool connect(std::shared_ptr<QIODevice> line, Timings timings)
{
    SerialLink().standInLine = std::move(line);
    return openPort3(timings);
}

int logCount(const QString& text) { return static_cast<int>(logText().count(text)); }
QString logText() { return State().diagnosticsLog.sessionText(); }

} // namespace LinkTestSetup
