// Fuzz target: the Modbus client's handling of what comes back on the line.
// A line held in memory stands in for the port and the program clock is
// instant; on every frame the client writes, the input's reply bytes come
// back at once. The first input byte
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
#include "model/ProgramState.h"
#include "support/FuzzSupport.h"
#include "link/support/MemoryLine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QByteArray body;       // the reply as the input gives it
bool echoHead = false; // begin with the request's slave id and function
bool withCrc = false;  // end with an intact CRC

// The device: each frame the client writes is answered with the reply.
QByteArray answer(const QByteArray& request)
{
    QByteArray reply = echoHead ? request.left(2) + body : body;
    if (withCrc)
        reply = WithCrc(reply);
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The clock is instant; without the pauses around every frame, an
    // exchange waits on it only when the reply is short or missing.
    Fuzz::start(argc, argv);
    Fuzz::freshState();
    LinkTestSetup::installLanguageTexts();
    SetCommunicationDefaults();
    auto line = std::make_shared<MemoryLine>();
    line->answer = answer;
    SerialLink().timing.sendPauseMs = 0;
    if (!LinkTestSetup::connect(line, LinkTestSetup::Timings::Program)) {
        std::fprintf(stderr, "The line in memory does not open as a port\n");
        std::exit(1);
    }
    // The line must carry an exchange, or every input would only meet
    // silence: one register of 0x1234 read back.
    echoHead = true;
    withCrc = true;
    body = QByteArray::fromHex("021234");
    const ModbusReply check = ModbusRequest(60, 3, 0x1000, 1);
    if (!check.ok() || check.value != 0x1234) {
        std::fprintf(stderr, "The line in memory does not carry an exchange\n");
        std::exit(1);
    }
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
