#pragma once
// The Modbus client: single requests, register block writes, module header
// writes and the loop-back test. Every exchange leaves its outcome in the
// link results (SerialLink(): CommsFailed, ResponseBytes, LastReadValue)
// and writes its lines to the session log.
//
// Slave addresses and function codes are passed in digit form: the decimal
// digits of the number are the two hex digits of the byte (60 is 0x60, 10
// is 0x10).
//
// One exchange runs at a time: a request started while another runs (from a
// timer or a handler run during a wait) is refused as no answer.
#include "model/IndexedArray.h"
#include "link/LinkState.h"

#include <QString>
#include <array>

// A hex piece brought to two digits: a shorter one gets a leading "0"; a
// longer one shows "Error In Passing Data..This Should Never Happen" and
// comes back unchanged.
QString ErrFormat(const QString& piece);

// One request for one register or coil (functions 1 to 6): up to five tries,
// each a send and a read; a reply counts only when its CRC is intact, it
// echoes the slave address and the function code, and its length fits the
// function. An answer is decoded into ResponseBytes and LastReadValue.
// A request that cannot be built (an address or function code outside 0 to
// 99) writes nothing and fails.
void SendModbusGeneral(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint16 slot,
                       qint32 value, const QString& parameterId);

// The outcome of one request, typed: what a sequence checks instead of the
// shared link results (which are still set as above).
struct ModbusReply {
    enum class Kind {
        Answer,       // an intact answer: value holds the decoded value
        NoAnswer,     // no intact answer after every try
        Exception,    // the device answered with an exception (function + 0x80)
        Refused,      // the frame could not be built, or another exchange runs
    };
    Kind kind = Kind::NoAnswer;
    qint32 value = 0;           // the decoded value of an answer (as LastReadValue)
    quint8 exceptionCode = 0;   // for Kind::Exception
    bool ok() const { return kind == Kind::Answer; }
};

// SendModbusGeneral with its outcome returned.
ModbusReply ModbusRequest(qint16 slaveAddress, qint16 functionCode, qint32 registerAddress, qint16 slot,
                          qint32 value, const QString& parameterId);

// Writes entries 1 to count (0 to 64) of BlockWriteValues from startRegister
// on with function 16.
void SendModBusString(qint16 functionCode, qint16 slaveAddress, qint32 startRegister, qint16 count,
                      const QString& parameterName);
// Writes one register (value: a whole decimal number) with function 16.
void SendModBusString11(qint16 functionCode, qint16 slaveAddress, qint32 registerAddress, qint16 count,
                        const QString& value);

// Up to five tries of the loop-back request 60 08 00 00 00 00; true as soon
// as the device echoes it with an intact CRC. Each try without an answer
// adds 10 to ProgressBarCounter while it is below 100.
bool LoopBackTest();
// One try, no progress step.
bool LoopBackOnce();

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
// Returns false, with CommsFailed true, when any write got no answer.
bool SendHeader(qint16 slot, const RecipeHeaderTables& tables);

// The time of day as the log lines show it.
QString TimeOfDayText();
