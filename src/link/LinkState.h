#pragma once
// Program-wide state of the serial link: the serial settings holder, the
// port layer, the results of the last exchange, the link's timing and the
// hooks through which the link writes into the windows that show its
// progress (set by those windows, empty otherwise).
#include "model/IndexedArray.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class QIODevice;

// Every pause and timeout of the link, in milliseconds. The program keeps
// these values; tests shorten them.
struct LinkTiming {
    int sendPauseMs = 100;       // before and after every frame written
    int readTotalMs = 1290;      // one read waits at most this long in all (10 x 128 + 10)
    int readIntervalMs = 20;     // silence after the first byte that ends a read
    int readIntervalSlowMs = 80; // the same below 4800 baud
    int autoDetectPauseMs = 2;   // before each auto-detection candidate
    int propertiesOkPauseMs = 5; // inside OK of the communication-properties dialog
    int portListKeptMs = 500;    // how long one listing of the system's ports answers
};

// The serial settings holder: the port number and the line settings with
// which the port is opened. "57600,N,8,1" until something writes it.
struct SerialSettingsHolder {
    qint16 CommPort = 0;
    QString Settings = QStringLiteral("57600,N,8,1");
};

// Windows that show link progress install these; each is optional.
struct LinkHooks {
    // Caption of the send dialog's status label.
    std::function<void(const QString&)> sendStatus;
    // The auto-detection status labels of the send and of the read dialog.
    std::function<void(const QString&)> sendCommsSettings;
    std::function<void(const QString&)> readCommsSettings;
    // The send dialog's cancel flag.
    std::function<bool()> sendCancelled;
    // The read dialog's connection labels, refreshed after the properties OK.
    std::function<void()> connectionLabelsChanged;
};

// The reading of the reply to the frame written last: its bytes so far and
// its times on the program clock. Whoever waits on the line finishes it, and
// the exchange that wrote the frame takes what it holds.
struct ReplyRead {
    QByteArray got;
    quint32 startMs = 0;
    quint32 lastByteMs = 0;
    bool started = false;
    bool done = false;
};

struct LinkState {
    // The serial settings holder.
    SerialSettingsHolder GNVComm;

    // Port layer.
    // The line: a serial port created at the first open and kept until
    // reset, or the stand-in below.
    std::shared_ptr<QIODevice> port;
    // When set, the port opens this device in place of the serial line and
    // takes no line settings (a fuzz target answers from memory through it).
    std::shared_ptr<QIODevice> standInLine;
    bool PortOpen = false;
    // The port name and settings of the last open, kept until ClosePort:
    // the program means the port to be open while these are set, also
    // while a line that went away is being opened again.
    QString openedPortName;
    QString openedSettings;
    // The reply to the frame written last, until a read has taken it.
    std::shared_ptr<ReplyRead> awaitedReply;
    QString LastSentText;
    qint16 CrcRetryCount = 0;

    // The system's serial ports (device paths) as the last listing found
    // them, and when, on the program clock: listing takes tens of
    // milliseconds and a probe of COM1 to COM9 asks nine times in a row.
    QStringList listedPorts;
    quint32 portsListedAtMs = 0;
    bool portsListed = false;
    // A listing running in the background (StartPortListing), and when it
    // was started.
    std::shared_future<QStringList> listingUnderWay;
    quint32 listingStartedAtMs = 0;
    // Lists the system's serial ports; empty: QSerialPortInfo. Tests replace it.
    std::function<QStringList()> listSystemPorts;

    // Results of the last exchange.
    IndexedArray<QString, 1, 256> ResponseBytes;
    IndexedArray<QString, 1, 256> RequestBytes;
    qint32 LastReadValue = 0;
    bool CommsFailed = false;
    IndexedArray<qint32, 1, 64> BlockWriteValues;

    // Progress of a work-online write: each try adds to it while it is below
    // 100, so it can pass 100; ProgressPercent() is what a window shows.
    qint16 ProgressBarCounter = 0;

    // True while an exchange runs: a request started meanwhile is refused.
    bool ExchangeBusy = false;
    // True while a whole transfer (a send or a read-back of the configuration)
    // runs, its pauses between requests included: no other traffic (a
    // monitor poll) may put its requests between the transfer's.
    bool TransferRunning = false;

    // Set by a sequence of requests that the user can cancel (a transfer)
    // for as long as it runs; true once the user has cancelled it. From
    // then on a request gets the one try it is making or about to make: it
    // waits for that try's answer or time-out and goes out no more (nor on
    // a port opened again), so a device that has gone silent holds the
    // cancel up for one read time, not for every try.
    std::function<bool()> userCancelled;

    LinkTiming timing;
    LinkHooks hooks;
};

// True while a sequence of requests runs that the user has cancelled
// (LinkState::userCancelled).
bool SequenceCancelled();

// Installs LinkState::userCancelled for its lifetime, and takes it away
// again after.
class CancellableSequence {
public:
    explicit CancellableSequence(std::function<bool()> userCancelled);
    ~CancellableSequence();
    CancellableSequence(const CancellableSequence&) = delete;
    CancellableSequence& operator=(const CancellableSequence&) = delete;

private:
    std::function<bool()> before_;
};

// ProgressBarCounter clamped to 0..100, for a progress bar.
int ProgressPercent();

// The program-wide LinkState, reset by ResetProgramState.
LinkState& SerialLink();
