#include "link/Modbus.h"
#include "link/LinkState.h"

#include "link/Crc16.h"
#include "link/LinkHold.h"
#include "link/SerialPort.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr int Tries = 5;

LinkState& link() { return SerialLink(); }

void log(const QString& text) { State().diagnosticsLog.write(text); }

// A language text, or nothing when the key is missing (the log line that
// needs it is left out).
bool langText(const QString& key, QString* text)
{
    try {
        *text = LangText(key);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The last four hex digits of the low 16 bits, padded to four.
QString hex4(qint64 value)
{
    return QStringLiteral("%1").arg(static_cast<quint16>(value & 0xFFFF), 4, 16, QLatin1Char('0')).toUpper();
}

QString pad2(const QString& piece)
{
    return piece.size() < 2 ? QStringLiteral("0").repeated(2 - piece.size()) + piece : piece;
}

// Marks one exchange as running for its lifetime.
class ExchangeGuard {
public:
    ExchangeGuard() : state_(link()) { state_.ExchangeBusy = true; }
    ~ExchangeGuard() { state_.ExchangeBusy = false; }
    ExchangeGuard(const ExchangeGuard&) = delete;
    ExchangeGuard& operator=(const ExchangeGuard&) = delete;

private:
    LinkState& state_;
};

void processPendingInput()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// True when the reply's length (CRC included) fits its function code: a read
// reply holds as many data bytes as its byte count says, a write or
// diagnostics reply has eight bytes; other functions need four bytes.
bool lengthFits(const QByteArray& reply, int functionCode)
{
    const int n = static_cast<int>(reply.size());
    switch (functionCode) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
        if (n < 5)
            return false;
        const int count = static_cast<quint8>(reply.at(2));
        const int least = functionCode <= 0x02 ? 1 : 2;
        return count >= least && n == count + 5;
    }
    case 0x05:
    case 0x06:
    case 0x08:
    case 0x0F:
    case 0x10: return n == 8;
    default: return n >= 4;
    }
}

// True when the reply answers the request of this wire text: its CRC is
// intact, it echoes the slave address and the function code, and its
// length fits the function.
bool isAnswer(const QString& reply, const QString& wire)
{
    if (reply.size() < 8 || reply.size() % 2 != 0 || reply.left(4) != wire.left(4))
        return false;
    bool ok = false;
    const QByteArray bytes = HexToBytes(reply, &ok);
    if (!ok || CRCgen(bytes) != 0)
        return false;
    return lengthFits(bytes, static_cast<quint8>(bytes.at(1)));
}

// The exception code when the reply is the addressed device's intact
// exception answer to the request of this wire text: the slave address, the
// function code + 0x80, the code and the CRC.
bool exceptionOf(const QString& reply, const QString& wire, quint8* code)
{
    if (reply.size() != 10 || reply.left(2) != wire.left(2) || !HexFrameCrcOk(reply))
        return false;
    const int function = wire.mid(2, 2).toInt(nullptr, 16);
    if (reply.mid(2, 2).toInt(nullptr, 16) != (function | 0x80))
        return false;
    *code = static_cast<quint8>(reply.mid(4, 2).toInt(nullptr, 16));
    return true;
}

// What the tries of one exchange came to.
struct TriesOutcome {
    bool answered = false;
    QString reply;          // the answer, or what the last try read
    bool exception = false; // a try got the addressed device's exception reply
    quint8 exceptionCode = 0;

    // The reply kind when not answered.
    ModbusReply failure() const
    {
        ModbusReply r;
        r.kind = exception ? ModbusReply::Kind::Exception : ModbusReply::Kind::NoAnswer;
        r.exceptionCode = exceptionCode;
        return r;
    }
};

// After the last try of a request: when not one byte came in any try, the
// device may sit behind a line that was replaced (an adapter pulled and
// plugged in again); the port is opened again once and one more try goes
// out before the request counts as not answered. Bytes of any kind (an
// exception, another slave, a damaged reply) came over a working line:
// nothing to open.
bool tryAgainOnNewOpen(bool anythingCame) { return !anythingCame && ReopenPortAfterSilence(); }

ModbusReply refused()
{
    ModbusReply r;
    r.kind = ModbusReply::Kind::Refused;
    return r;
}

// Discards pending input, then writes the frame up to Tries times and reads
// the reply after each write, until one answers the request. beforeWrite
// runs before each write, so only a try that goes out is ever logged;
// afterWrite after each write, onMiss after each try that got no answer
// (with what was read). CommsFailed tells the last try.
TriesOutcome exchange(const QString& wire, const std::function<void()>& beforeWrite,
                      const std::function<void()>& afterWrite, const std::function<void(const QString& missed)>& onMiss)
{
    auto& l = link();
    TriesOutcome out;
    FlushPort();
    int tries = Tries;
    bool anythingCame = false;
    for (int t = 1; t <= tries; ++t) {
        if (beforeWrite)
            beforeWrite();
        SendPortString(wire);
        if (afterWrite)
            afterWrite();
        out.reply = ReadPort();
        anythingCame = anythingCame || !out.reply.isEmpty();
        if (isAnswer(out.reply, wire)) {
            l.CommsFailed = false;
            out.answered = true;
            return out;
        }
        l.CommsFailed = true;
        quint8 code = 0;
        if (exceptionOf(out.reply, wire, &code)) {
            out.exception = true;
            out.exceptionCode = code;
        }
        onMiss(out.reply);
        // Once the user has cancelled, this try was the last.
        if (SequenceCancelled())
            break;
        if (t == Tries && tryAgainOnNewOpen(anythingCame))
            ++tries;
    }
    return out;
}

qint32 signed16(int high, int low)
{
    const int v = (high << 8) | low;
    return v >= 0x8000 ? v - 0x10000 : v;
}

int byteAt(const QString& hexText) { return hexText.toInt(nullptr, 16); }

} // namespace

QString TimeOfDayText() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

QString ErrFormat(const QString& piece)
{
    if (piece.size() > 2)
        Prompt::msgBox(QStringLiteral("Error In Passing Data..This Should Never Happen"), Prompt::OKOnly);
    if (piece.size() < 2)
        return QStringLiteral("0") + piece;
    return piece;
}

const char* ModbusReplyKindName(ModbusReply::Kind kind)
{
    switch (kind) {
    case ModbusReply::Kind::Answer: return "Answer";
    case ModbusReply::Kind::NoAnswer: return "NoAnswer";
    case ModbusReply::Kind::Exception: return "Exception";
    case ModbusReply::Kind::Refused: return "Refused";
    }
    return "?";
}

ModbusReply ModbusRequest(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint32 value)
{
    auto& l = link();
    auto noAnswer = [&l] {
        for (int k = 1; k <= 8; ++k)
            l.ResponseBytes[k] = QStringLiteral("X");
        l.CommsFailed = true;
    };
    if (l.ExchangeBusy) {
        noAnswer();
        return refused();
    }
    ExchangeGuard guard;
    CRC16Setup();

    const QString reg = hex4(registerAddress);
    const QString data = hex4(value);
    const QString pieces[6] = {QString::number(slaveAddress),
                               QString::number(functionCode),
                               reg.left(2),
                               reg.mid(2),
                               data.left(2),
                               data.mid(2)};
    QString wire;
    for (const QString& p : pieces)
        wire += ErrFormat(p);

    // A request that cannot be built goes nowhere: a misaligned frame could
    // reach another device or register.
    bool hexOk = false;
    const QByteArray bytes = HexToBytes(wire, &hexOk);
    if (!hexOk || wire.size() != 12 || slaveAddress < 0 || slaveAddress > 99 || functionCode < 0 || functionCode > 99) {
        noAnswer();
        return refused();
    }
    for (int k = 0; k < 6; ++k)
        l.RequestBytes[k + 1] = pad2(pieces[k]);
    const auto crc = static_cast<quint16>(CRCgen(bytes));
    l.RequestBytes[7] = hex4(crc).mid(2);
    l.RequestBytes[8] = hex4(crc).left(2);
    QStringList sentBytes;
    for (int k = 1; k <= 8; ++k)
        sentBytes << l.RequestBytes[k];
    const QString sentText = QStringLiteral("Sent:             ") + sentBytes.join(QLatin1Char(','));

    // Each cycle goes on with a new one only after a two-byte reply, which
    // can never be an intact answer: so one cycle decides.
    for (int k = 1; k <= 8; ++k)
        l.ResponseBytes[k] = QStringLiteral("X");
    // The sent line for every try as it goes out, with its time of day: a
    // try that the tries' end or the user's cancel rules out has none.
    const TriesOutcome tries = exchange(
        wire, [&] { log(CrLf + TimeOfDayText() + QLatin1Char(' ') + sentText); },
        [&] {
            processPendingInput();
            if (l.ProgressBarCounter < 100)
                l.ProgressBarCounter = static_cast<qint16>(l.ProgressBarCounter + 5);
        },
        [&](const QString&) {
            QString diag4;
            if (langText(QStringLiteral("DIAG4"), &diag4))
                log(CrLf + diag4);
        });
    if (!tries.answered)
        return tries.failure(); // ResponseBytes 1 to 8 "X", LastReadValue unchanged
    const QString& reply = tries.reply;

    const int n = static_cast<int>(reply.size() / 2);
    QStringList list;
    for (int k = 1; k <= n && k <= 256; ++k) {
        l.ResponseBytes[k] = reply.mid((k - 1) * 2, 2);
        list << l.ResponseBytes[k];
    }
    const int fc = byteAt(l.ResponseBytes[2]);
    switch (fc) {
    case 0x01:
    case 0x02: l.LastReadValue = byteAt(l.ResponseBytes[4]); break;
    case 0x03:
    case 0x04: l.LastReadValue = signed16(byteAt(l.ResponseBytes[4]), byteAt(l.ResponseBytes[5])); break;
    case 0x05: l.LastReadValue = byteAt(l.ResponseBytes[5]); break;
    case 0x06:
    case 0x08: l.LastReadValue = signed16(byteAt(l.ResponseBytes[5]), byteAt(l.ResponseBytes[6])); break;
    default: break;
    }
    QString diag28;
    if (langText(QStringLiteral("DIAG28"), &diag28))
        log(CrLf + TimeOfDayText() + QLatin1Char(' ') + diag28 + QStringLiteral("    ") + list.join(QLatin1Char(',')));

    ModbusReply answer;
    answer.kind = ModbusReply::Kind::Answer;
    answer.value = l.LastReadValue;
    if (fc == 0x03 || fc == 0x04) {
        // The length check has made sure the byte count fits the reply.
        const int count = byteAt(l.ResponseBytes[3]) / 2;
        for (int r = 0; r < count; ++r)
            answer.registers << static_cast<quint16>(reply.mid(6 + 4 * r, 4).toUInt(nullptr, 16));
    }
    return answer;
}

void SendModbusGeneral(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint16 /*slot*/, qint32 value,
                       const QString& /*parameterId*/)
{
    ModbusRequest(slaveAddress, functionCode, registerAddress, value);
}

namespace {

// The function-16 writer behind both block operations.
ModbusReply writeRegisters(qint16 functionCode, qint16 slaveAddress, qint32 startRegister, qint16 quantity,
                           const QVector<qint64>& values, bool checkReplyCrc, const QString& errorBoxText)
{
    auto& l = link();
    if (l.ExchangeBusy) {
        l.CommsFailed = true;
        return refused();
    }
    ExchangeGuard guard;
    try {
        CRC16Setup();
        if (slaveAddress < 0 || slaveAddress > 99 || functionCode < 0 || functionCode > 99)
            throw Failure::invalidArgument();
        const QString reg = hex4(startRegister);
        const QString qty = hex4(quantity);
        const int dataBytes = static_cast<int>(values.size()) * 2;
        QStringList pieces = {ErrFormat(QString::number(slaveAddress)),
                              ErrFormat(QString::number(functionCode)),
                              reg.left(2),
                              reg.mid(2),
                              qty.left(2),
                              qty.mid(2),
                              ErrFormat(QString::number(dataBytes, 16).toUpper())};
        for (const qint64 v : values) {
            const QString h = hex4(v);
            pieces << h.left(2) << h.mid(2);
        }
        const QString wire = pieces.join(QString());
        bool hexOk = false;
        const QByteArray bytes = HexToBytes(wire, &hexOk);
        if (!hexOk || wire.size() != 2 * (7 + dataBytes))
            throw Failure::invalidArgument();
        const auto crc = static_cast<quint16>(CRCgen(bytes));
        pieces << hex4(crc).mid(2) << hex4(crc).left(2);
        for (int k = 0; k < pieces.size(); ++k)
            l.RequestBytes[k + 1] = pad2(pieces[k]);

        for (int k = 1; k <= 256; ++k)
            l.ResponseBytes[k] = QStringLiteral("00");
        log(CrLf + QStringLiteral("Sent:         ") + pieces.join(QLatin1Char(',')));
        const TriesOutcome tries = exchange(wire, nullptr, nullptr, [&](const QString& missed) {
            QString text;
            if (checkReplyCrc && missed.left(4) == wire.left(4) && !HexFrameCrcOk(missed)
                && langText(QStringLiteral("DIAG13"), &text))
                log(CrLf + CrLf + text);
            if (langText(QStringLiteral("DIAG4"), &text)) {
                log(CrLf + text);
                if (l.hooks.sendStatus)
                    l.hooks.sendStatus(text);
            }
        });
        if (!tries.answered)
            return tries.failure(); // nothing that did not answer is ever taken as the reply
        QStringList list;
        for (int k = 1; k <= tries.reply.size() / 2 && k <= 256; ++k) {
            l.ResponseBytes[k] = tries.reply.mid((k - 1) * 2, 2);
            list << l.ResponseBytes[k];
        }
        log(CrLf + QStringLiteral("Received:  ") + list.join(QLatin1Char(',')));
        ModbusReply answer;
        answer.kind = ModbusReply::Kind::Answer;
        return answer;
    } catch (const std::exception&) {
        if (Flags().ShowErrorMessages == 1)
            Prompt::msgBox(errorBoxText, Prompt::OKOnly);
        QString snd3, snd4;
        const bool haveText = langText(QStringLiteral("SND3"), &snd3);
        langText(QStringLiteral("SND4"), &snd4);
        if (haveText) {
            Prompt::msgBox(snd3, Prompt::Critical, snd4);
            log(CrLf + snd3);
        }
        // The block did not reach the device: the caller must not go on.
        l.CommsFailed = true;
        return refused();
    }
}

} // namespace

ModbusReply SendModBusString(qint16 functionCode, qint16 slaveAddress, qint32 startRegister, qint16 count,
                             const QString& /*parameterName*/)
{
    auto& l = link();
    QVector<qint64> values;
    bool valid = count >= 0 && count <= 64;
    if (valid)
        for (int k = 1; k <= count; ++k)
            values << l.BlockWriteValues[k];
    if (!valid) {
        // Past the table: an unbuildable request, so the error path runs
        // before anything is sent or logged.
        values.clear();
        functionCode = -1;
    }
    return writeRegisters(functionCode, slaveAddress, startRegister, count, values, true,
                          QStringLiteral("Error In mod SendModBusStringHanlder"));
}

ModbusReply SendModBusString11(qint16 functionCode, qint16 slaveAddress, qint32 registerAddress, qint16 count,
                               const QString& value)
{
    bool ok = false;
    const qint64 v = value.trimmed().toLongLong(&ok);
    return writeRegisters(ok ? functionCode : qint16(-1), slaveAddress, registerAddress, count, {v}, false,
                          QStringLiteral("Error In SendModBusString SendModBusString11Hanlder"));
}

ModbusReply LoopBack(LoopBackForm form)
{
    auto& l = link();
    if (l.ExchangeBusy)
        return refused();
    ExchangeGuard guard;
    const bool progress = form == LoopBackForm::Test;
    const int tries = progress ? Tries : 1;
    CRC16Setup();
    State().comm.DeviceAddress = 96;
    const QString request = ErrFormat(QString::number(State().comm.DeviceAddress, 16).toUpper()) + QStringLiteral("08")
                            + QStringLiteral("00").repeated(4);
    ModbusReply outcome;
    FlushPort();
    int lastTry = tries;
    bool anythingCame = false;
    for (int t = 1; t <= lastTry; ++t) {
        log(CrLf + TimeOfDayText() + QStringLiteral(" Loopback Test   ") + request);
        SendPortString(request);
        const QString reply = ReadPort();
        anythingCame = anythingCame || !reply.isEmpty();
        log(CrLf + TimeOfDayText() + QStringLiteral(" Loopback Response   ") + reply);
        if (reply.size() > 7) {
            if (progress)
                processPendingInput();
            if (reply.left(12) == request && HexFrameCrcOk(reply)) {
                outcome.kind = ModbusReply::Kind::Answer;
                outcome.exceptionCode = 0;
                return outcome;
            }
        }
        if (exceptionOf(reply, request, &outcome.exceptionCode))
            outcome.kind = ModbusReply::Kind::Exception;
        if (progress && l.ProgressBarCounter < 100)
            l.ProgressBarCounter = static_cast<qint16>(l.ProgressBarCounter + 10);
        if (SequenceCancelled())
            break;
        if (t == tries && tryAgainOnNewOpen(anythingCame))
            ++lastTry;
    }
    return outcome;
}

LineTurn::LineTurn()
{
    auto& l = link();
    if (!l.ExchangeBusy)
        return;
    // The requests of a transfer or of a held sequence follow one another
    // with nothing between them.
    if (l.TransferRunning || LinkHeld()) {
        granted_ = false;
        return;
    }
    // The exchange on the line waits for its reply: the line is free once
    // that reply has come or its time has run out.
    FinishAwaitedReply();
    interrupted_ = true;
    awaited_ = l.awaitedReply;
    l.awaitedReply.reset();
    responseBytes_ = l.ResponseBytes;
    requestBytes_ = l.RequestBytes;
    lastReadValue_ = l.LastReadValue;
    commsFailed_ = l.CommsFailed;
    l.ExchangeBusy = false;
}

LineTurn::~LineTurn()
{
    if (!interrupted_)
        return;
    // The interrupted exchange goes on as it was left, with its reply.
    auto& l = link();
    l.ExchangeBusy = true;
    l.awaitedReply = awaited_;
    l.ResponseBytes = responseBytes_;
    l.RequestBytes = requestBytes_;
    l.LastReadValue = lastReadValue_;
    l.CommsFailed = commsFailed_;
}

bool LoopBackTest() { return LoopBack(LoopBackForm::Test).ok(); }
bool LoopBackOnce() { return LoopBack(LoopBackForm::Once).ok(); }

QString OnlineWithoutAnswerText() { return LangText(QStringLiteral("SBAR3")) + QStringLiteral(" (no answer)"); }

RecipeHeaderTables::RecipeHeaderTables()
{
    const Row none {NoHeaderRegister, NoHeaderRegister};
    HeaderParam9Table.fill(none);
    HeaderParam10Table.fill(none);
    HeaderParam31Table.fill(none);
}

ModbusReply SendHeader(qint16 slot, const RecipeHeaderTables& tables)
{
    auto& l = link();
    std::optional<ModbusReply> firstFailure;
    auto write = [&](qint32 reg, qint32 value) {
        // A header already failed goes no further once the user has
        // cancelled.
        if (firstFailure && SequenceCancelled())
            return;
        const ModbusReply r = ModbusRequest(60, 6, reg, value);
        if (!r.ok() && !firstFailure)
            firstFailure = r;
    };
    auto fail = [&] {
        // A failed write anywhere fails the header, not only the last one.
        l.CommsFailed = true;
        QString diag4;
        if (langText(QStringLiteral("DIAG4"), &diag4) && l.hooks.sendStatus)
            l.hooks.sendStatus(diag4);
        return firstFailure.value_or(ModbusReply {});
    };
    try {
        if (slot != 9 && tables.HeaderParam9Table[slot][0] != NoHeaderRegister)
            write(tables.HeaderParam9Table[slot][0], tables.HeaderParam9Table[slot][1]);
        if (tables.HeaderParam10Table[slot][0] != NoHeaderRegister)
            write(tables.HeaderParam10Table[slot][0], tables.HeaderParam10Table[slot][1]);
        for (int i = (slot - 1) * 20; i <= (slot - 1) * 20 + 19; ++i)
            if (tables.HeaderParam31Table[i][0] != NoHeaderRegister)
                write(tables.HeaderParam31Table[i][0], tables.HeaderParam31Table[i][1]);
        // Only this header's own writes decide: a CommsFailed left by an
        // earlier exchange fails nothing here.
        if (firstFailure)
            return fail();
        if (slot == 9) {
            const auto& a = Assemblies();
            write(0xE4FF, a.DAMapReadWords * 256 + (a.DAMapReadWords + a.DAMapWriteWords));
            if (firstFailure)
                return fail();
        }
        ModbusReply answer;
        answer.kind = ModbusReply::Kind::Answer;
        return answer;
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In SendModbusStringSendHeaderHandler"));
        return refused();
    }
}
