#pragma once
// A scripted test device on the master side of a pseudo-terminal. It frames
// the requests itself, answers the slave ids 0x60 to 0x68 the way the
// controller does (functions 1, 2, 3, 4, 5, 6, 8 sub-function 0 and 16 on
// a register and coil image per id, exceptions for the rest), keeps the
// words written to the command register and follows the send and read
// phases they open and close, and can be told to misbehave on the next
// requests or on requests of a given kind. It runs on a thread of its own in
// real time.
//
// With module routing on (setRoutesModules) it keeps a configuration the
// way the controller does, so that what a send wrote is what a read-back
// reads: the bus module (0x60) holds every module's registers and coils
// under the module field of their numbers; module field 0 at 0x60 is the
// bus module itself (field 14: 0x04FF reads what 0xE4FF holds); a loop
// module's own id 0x60 + s reaches its registers in field s, named with
// field 0 or s (0x61 reads 0x0F09 as 0x60 holds 0x1F09).
//
// No test framework in here: tests and benchmarks both use it.
#include "Pty.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// What the device does with one request.
struct DeviceFault {
    enum Kind {
        Normal,    // answers as it should
        Silent,    // no answer
        WrongId,   // the answer comes from slave id `param` (0: the id + 1)
        Exception, // an exception reply with code `param` (0: code 4)
        BadCrc,    // the answer with its last CRC byte damaged
        Truncated, // only the first `param` bytes of the answer (0: all but 3)
        Split,     // the answer in two parts, the second `param` ms after the first was written
        Garbage,   // `param` stray bytes before the answer (0: 3 bytes)
        Delay,     // the answer `param` ms late
        Altered,   // the answer with its last data byte changed (CRC made anew)
        Held,      // the answer waits until release() writes it
    };
    Kind kind = Normal;
    int param = 0;
};

// How far the send and read phases of the command register have come.
struct TransferPhases {
    int sendsStarted = 0, sendsCompleted = 0;
    int readsStarted = 0, readsCompleted = 0;
    bool sendOpen = false, readOpen = false;
};

// The register and coil image and the Modbus rules, without any port.
class DeviceModel {
public:
    // The reply frame (CRC included) to a request frame with an intact CRC,
    // or an empty array for no reply (an id the device does not own).
    QByteArray answer(const QByteArray& request);

    quint16 reg(quint8 id, quint16 address) const { return regs_.value(key(id, address), 0); }
    void setReg(quint8 id, quint16 address, quint16 value) { regs_[key(id, address)] = value; }
    bool coil(quint8 id, quint16 address) const { return coils_.value(key(id, address), false); }
    void setCoil(quint8 id, quint16 address, bool on) { coils_[key(id, address)] = on; }
    const QVector<quint16>& commandWords() const { return commands_; }
    const TransferPhases& phases() const { return phases_; }

    // Module routing (see ScriptedDevice); off by default.
    void setRoutesModules(bool on) { routes_ = on; }
    bool routesModules() const { return routes_; }
    // Successive reads (functions 3 and 4) of one register answer these
    // values in turn, whatever was written there; the last value stays the
    // answer until the register gets another script. An empty list ends the
    // script (the register answers its image again).
    void scriptReads(quint8 id, quint16 address, const QVector<quint16>& values);

    static bool ownsId(quint8 id) { return id >= 0x60 && id <= 0x68; }
    static QByteArray exceptionReply(quint8 id, quint8 function, quint8 code);

private:
    quint32 key(quint8 id, quint16 address) const;
    void command(quint16 word);
    QHash<quint32, quint16> regs_;
    QHash<quint32, bool> coils_;
    QVector<quint16> commands_;
    TransferPhases phases_;
    bool routes_ = false;
    QHash<quint32, QVector<quint16>> scriptedReads_;
    quint16 readReg(quint8 id, quint16 address);
};

class ScriptedDevice {
public:
    ScriptedDevice();
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    bool ok() const { return pty_.ok(); }
    // The path the program opens as its serial port.
    QString portPath() const { return pty_.slavePath(); }

    // Faults for the next requests, one each, in order; then `always`.
    void script(std::initializer_list<DeviceFault> faults);
    void setAlways(DeviceFault fault);
    // A fault for the next `times` requests that `matches` accepts (a
    // request frame with its CRC), ahead of the script; 5 is every try of
    // one request. Earlier triggers first.
    void faultWhen(std::function<bool(const QByteArray& frame)> matches, DeviceFault fault, int times = 5);
    // The frame's function code and its first register or coil number.
    static quint8 functionOf(const QByteArray& frame);
    static quint16 addressOf(const QByteArray& frame);

    // Module routing (see above); off by default.
    void setRoutesModules(bool on);

    // Access to the image (locked).
    quint16 reg(quint8 id, quint16 address) const;
    void setReg(quint8 id, quint16 address, quint16 value);
    bool coil(quint8 id, quint16 address) const;
    void setCoil(quint8 id, quint16 address, bool on);
    void scriptReads(quint8 id, quint16 address, const QVector<quint16>& values);
    QVector<quint16> commandWords() const;
    TransferPhases phases() const;

    // Answers a request frame at once on the caller's thread, from the image
    // and without any fault, and counts it among the requests: the far end
    // of a line in memory (see LineInMemory.h).
    QByteArray answerAtOnce(const QByteArray& frame);

    // Every frame received, intact or not, in order.
    QVector<QByteArray> requests() const;
    int requestCount() const;
    void clearRequests();
    // How long the waits below give the device at most: only a hang runs
    // it out, as they end once their state is reached. The device thread
    // and the kernel's passing of bytes through the pseudo-terminal may run
    // long after the program has written a request on a busy machine.
    static constexpr int PatienceMs = 20000;
    // Waits (sleeping) until n requests have come or ms have passed.
    bool waitForRequests(int n, int ms = PatienceMs) const;
    // Writes the answers held back (DeviceFault::Held), in order.
    void release();
    // Waits until n bytes the device wrote wait in the program's port, not
    // read yet: a late answer has reached it and cannot come any later.
    bool waitForPortInput(int n, int ms = PatienceMs) const;
    // Waits until n bytes have come in all, in whatever frames.
    bool waitForBytes(int n, int ms = PatienceMs) const;
    // Waits until every scheduled answer has been written. A request the
    // device has not taken yet has no answer scheduled: wait for it first.
    bool waitIdle(int ms = PatienceMs) const;
    // Waits until n requests have come and every answer to them has been
    // written: the device's side of an exchange of n tries is over, and
    // nothing of it reaches the next one.
    bool waitForRequestsAnswered(int n, int ms = PatienceMs) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point at;
        QByteArray bytes;
        // Written `thenMs` after `bytes` went out, timed from that write so a
        // late device thread cannot close the gap.
        QByteArray then;
        int thenMs = 0;
    };
    // Waits (sleeping) until `reached`, asked with the lock held, is true
    // or ms have passed.
    bool waitFor(int ms, const std::function<bool()>& reached) const;
    void schedule(Pending p);
    void run();
    void takeFrames(bool gapPassed);
    void handle(const QByteArray& frame);
    void writeNow(const QByteArray& bytes);

    PtyPair pty_;
    mutable std::mutex mutex_;
    DeviceModel model_;
    std::deque<DeviceFault> script_;
    DeviceFault always_;
    struct Trigger {
        std::function<bool(const QByteArray&)> matches;
        DeviceFault fault;
        int remaining;
    };
    std::vector<Trigger> triggers_;
    QVector<QByteArray> requests_;
    std::deque<Pending> pending_;
    QVector<QByteArray> held_;
    QByteArray input_;
    Clock::time_point lastByte_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};
