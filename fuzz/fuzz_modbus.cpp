// Fuzz target: the Modbus client's handling of what comes back on the line.
// A pseudo-terminal stands in for the port; on every frame the client writes,
// the input's reply bytes are written back at once. The first input byte
// picks the request and how the reply is made:
//   bits 0-2  the request: a single request of function 1, 2, 3, 4, 5, 6 or
//             8, or (7) by the next byte a block write, a one-register
//             write or the loop-back test;
//   bit 6     the reply begins with the request's slave id and function;
//   bit 7     the reply ends with its own intact CRC.
#include "link/Crc16.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/Pty.h"
#include "model/ProgramState.h"
#include "support/FuzzSupport.h"

#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<PtyPair> pty;
std::unique_ptr<QSocketNotifier> notifier;
QByteArray body;       // the reply as the input gives it
bool echoHead = false; // begin with the request's slave id and function
bool withCrc = false;  // end with an intact CRC

// The device: each frame the client writes is answered with the reply.
void answer()
{
    char buf[512];
    QByteArray request;
    for (;;) {
        const ssize_t n = ::read(pty->master(), buf, sizeof buf);
        if (n <= 0)
            break;
        request.append(buf, n);
    }
    if (request.isEmpty())
        return;
    QByteArray reply = echoHead ? request.left(2) + body : body;
    if (withCrc)
        reply = WithCrc(reply);
    if (!reply.isEmpty() && ::write(pty->master(), reply.constData(), size_t(reply.size())) < 0)
        std::perror("write");
}

void shortTimings()
{
    auto& t = SerialLink().timing;
    t.sendPauseMs = 0;
    t.readTotalMs = 3;
    t.readIntervalMs = 0;
    t.readIntervalSlowMs = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The link waits on the real clock: the device answers during the waits.
    Fuzz::start(argc, argv, false);
    Fuzz::freshState();
    LinkTestSetup::installLanguageTexts();
    SetCommunicationDefaults();
    pty = std::make_unique<PtyPair>();
    if (!pty->ok()) {
        std::fprintf(stderr, "No pseudo-terminal\n");
        std::exit(1);
    }
    LinkTestSetup::mapPort(1, pty->slavePath());
    shortTimings();
    if (!OpenPort(PortName(1), QStringLiteral("57600,N,8,1"))) {
        std::fprintf(stderr, "The pseudo-terminal does not open as a port\n");
        std::exit(1);
    }
    notifier = std::make_unique<QSocketNotifier>(pty->master(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] { answer(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int how = data[0];
    const int detail = data[1];
    echoHead = how & 0x40;
    withCrc = how & 0x80;
    body = Fuzz::bytes(data + 2, size - 2);
    auto& l = SerialLink();
    l.CommsFailed = false;
    l.ProgressBarCounter = 0;
    State().diagnosticsLog.clearSessionText();
    static const qint16 functions[] = {1, 2, 3, 4, 5, 6, 8};
    switch (how & 0x07) {
    case 7:
        switch (detail % 3) {
        case 0:
            for (int k = 1; k <= 64; ++k)
                l.BlockWriteValues[k] = k * 257;
            (void)SendModBusString(10, 60, 0xE000, qint16(detail % 65), QStringLiteral("block"));
            break;
        case 1: (void)SendModBusString11(10, 60, 0xE4FF, 1, QString::number(detail - 128)); break;
        default: (void)LoopBack(LoopBackForm::Once); break;
        }
        break;
    default: {
        // A read asks for 1 to 4 items; a write sends the detail byte.
        const qint16 function = functions[how & 0x07];
        const bool read = function <= 4;
        (void)ModbusRequest(60, function, 0x1000 + detail, read ? 1 + detail % 4 : detail);
        break;
    }
    }
    return 0;
}
