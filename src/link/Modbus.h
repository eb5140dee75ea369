#pragma once
// The Modbus client: single requests, register block writes, module header
// writes and the loop-back test. Every exchange returns its outcome as a
// ModbusReply, leaves it in the link results as well (SerialLink():
// CommsFailed, ResponseBytes, LastReadValue) and writes its lines to the
// session log.
//
// Slave addresses and function codes are passed in digit form: the decimal
// digits of the number are the two hex digits of the byte (60 is 0x60, 10
// is 0x10).
//
// One exchange runs at a time: a request started while another runs (from a
// timer or a handler run during a wait) is Refused, and the link results
// show it as no answer (CommsFailed true).
#include "model/IndexedArray.h"
#include "link/LinkState.h"

#include <QString>
#include <QVector>
#include <array>
#include <memory>

// A hex piece brought to two digits: a shorter one gets a leading "0"; a
// longer one shows "Error In Passing Data..This Should Never Happen" and
// comes back unchanged.
QString ErrFormat(const QString& piece);

// ---------------------------------------------------------------------------
// The typed client. Every exchange returns a ModbusReply: what a sequence
// checks (`if (!reply.ok()) ...`). The link results and the log lines are
// still written exactly as before, for the callers that read them.
struct ModbusReply {
    enum class Kind {
        Answer,    // an intact answer from the addressed device
        NoAnswer,  // no intact answer in any try: silence, another slave id,
                   // a damaged or cut-short reply, a closed port
        Exception, // the addressed device refused the request with an
                   // exception reply (function + 0x80): see exceptionCode
        Refused,   // nothing was sent: the frame could not be built, or
                   // another exchange was running (a nested request)
    };
    Kind kind = Kind::NoAnswer;
    // Answer to a single request: the decoded value, as LastReadValue (a
    // register as a signed 16-bit number: a reader of a record's value
    // takes its 16 bits and decodes them by the record).
    qint32 value = 0;
    // Answer to a read of registers (function 3 or 4): every register read,
    // in order, as the 16-bit patterns that came.
    QVector<quint16> registers;
    // Exception: the device's exception code (1 illegal function, 2 illegal
    // address, 3 illegal value, 4 device failure, ...).
    quint8 exceptionCode = 0;

    bool ok() const { return kind == Kind::Answer; }
};

// The name of a reply kind ("Answer", "NoAnswer", "Exception", "Refused").
const char* ModbusReplyKindName(ModbusReply::Kind kind);

// One request for one register or coil (functions 1 to 6; a read of
// registers may ask for up to 61, the most that a reply of 128 bytes, the
// longest one read, holds): up to five tries, each a send and a read. A reply
// counts only when its CRC is intact, it echoes the slave address and the
// function code, and its length fits the function. An answer is decoded into
// ResponseBytes and LastReadValue. Every try that goes out is logged with
// its sent line as it goes, and every try without an answer with DIAG4:
// the log holds a sent line for each frame written, no more. The tries go
// on after an exception reply; the outcome is Exception when no try
// answered and at least one got an exception (the last code).
// When not one byte came in any try, the port is opened again once
// (ReopenPortAfterSilence) and one more try goes out; this holds for every
// exchange, the block writes and the loop-back request included. Once the
// user has cancelled the sequence the request belongs to
// (SequenceCancelled), the try on the line is the last.
// Slave address and function code in digit form; value is the data field
// (the value to write, the coil state 0xFF00/0, or the count to read).
ModbusReply ModbusRequest(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint32 value);

// ModbusRequest with the older argument list and no result: the caller
// reads CommsFailed, ResponseBytes and LastReadValue. Slot and parameter id
// are not used.
void SendModbusGeneral(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint16 slot, qint32 value,
                       const QString& parameterId);

// Writes entries 1 to count (0 to 64) of BlockWriteValues from startRegister
// on with function 16. A count outside 0 to 64 takes the error path (its
// boxes and the SND3 line) and is Refused.
ModbusReply SendModBusString(qint16 functionCode, qint16 slaveAddress, qint32 startRegister, qint16 count,
                             const QString& parameterName);
// Writes one register (value: a whole decimal number) with function 16; a
// value text that is not a number takes the error path and is Refused.
ModbusReply SendModBusString11(qint16 functionCode, qint16 slaveAddress, qint32 registerAddress, qint16 count,
                               const QString& value);

// The loop-back request 60 08 00 00 00 00; it counts as answered when the
// device echoes it with an intact CRC.
enum class LoopBackForm {
    Test, // up to five tries; each try without an answer adds 10 to
          // ProgressBarCounter while it is below 100
    Once, // one try, no progress step
};
ModbusReply LoopBack(LoopBackForm form);
// LoopBack(Test).ok() and LoopBack(Once).ok().
bool LoopBackTest();
bool LoopBackOnce();

// A user's action that talks to the device (an online write, a send, a
// read-back, a calibration), started while another exchange is on the line
// (its handler runs during one of that exchange's waits), takes its turn:
// the reply that exchange awaits is read to its end first, on the event loop
// and at most for the read time; then the requests made while the turn
// lives go out,
// and the interrupted exchange goes on afterwards with its own reply and
// its link results as it left them. A transfer, or a sequence that holds the
// link, gives no turn: its requests follow one another with nothing between
// them. With no exchange on the line the turn is granted at once.
class LineTurn {
public:
    LineTurn();
    ~LineTurn();
    LineTurn(const LineTurn&) = delete;
    LineTurn& operator=(const LineTurn&) = delete;
    bool granted() const { return granted_; }

private:
    bool granted_ = true;
    bool interrupted_ = false;
    std::shared_ptr<ReplyRead> awaited_;
    IndexedArray<QString, 1, 256> responseBytes_;
    IndexedArray<QString, 1, 256> requestBytes_;
    qint32 lastReadValue_ = 0;
    bool commsFailed_ = false;
};

// Panel 2 of the status bar while Work Online is on and the last loop-back
// test had no answer. The mode stays on (the port open, the poll testing
// again), so the panel says online, and that the device does not answer;
// the offline text is for the mode switched off.
QString OnlineWithoutAnswerText();

// The header registers of the modules, gathered before a send: per row the
// register (column 1; 99999 for none) and the value (column 2).
struct RecipeHeaderTables {
    using Row = std::array<qint32, 2>;
    IndexedArray<Row, 1, 9> HeaderParam9Table;
    IndexedArray<Row, 1, 9> HeaderParam10Table;
    IndexedArray<Row, 0, 200> HeaderParam31Table;
    RecipeHeaderTables();
};
constexpr qint32 NoHeaderRegister = 99999;

// Writes the header registers of one slot (1 to 8 loop, 9 bus) with
// function 6 at 0x60 and, for the bus slot, the assembly header word.
// Answer when every write answered; otherwise the outcome of the first
// write that did not, with CommsFailed true and the assembly header word
// not written (once the user has cancelled, no write follows a failed one).
// Only the header's own writes decide: a CommsFailed left set by an earlier
// exchange does not fail it (a slot with nothing to write answers at once).
ModbusReply SendHeader(qint16 slot, const RecipeHeaderTables& tables);

// The time of day as the log lines show it.
QString TimeOfDayText();
