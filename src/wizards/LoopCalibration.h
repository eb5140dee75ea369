#pragma once
// The loop calibration wizard without its window. Screen 1 chooses the loop
// and the calibration phase, screen 2 takes the access code, screen 3 runs
// the calibration on the device and shows how it ended. The sequence talks
// to the loop module at its own slave address (0x60 + slot), after a link
// test at the bus module:
//   identity read (must equal the module's "DBID" value), phase write (its
//   echo checked), access-code write, then polls of the status word in the
//   loop's code register until it reads 0xFFFF (done) or 0x0000 (failed);
//   0xCAFE (running) logs a busy line.
// The sequence talks over the port that Work Online keeps open; without it
// nothing is sent and the wizard says that Work Online is needed. The
// polling has a time bound, the whole sequence can be cancelled, and while
// it runs the link is held (the monitor tick skips). The sequence
// changes no descriptor and marks nothing modified.
#include <QString>
#include <QStringList>
#include <functional>

// How a run of the sequence ended.
enum class CalibrationEnding {
    None,          // not run (yet)
    Success,       // status 0xFFFF
    DeviceFailure, // status 0x0000
    EchoMismatch,  // the phase write was answered with other bytes than sent
    Failure,       // identity, codes, loop text, or a request without answer
    LinkDown,      // the loop-back test failed
    TimedOut,      // the status never ended within the bound
    Cancelled,     // the user cancelled while it ran
    Offline,       // not working online: the port is closed, nothing was sent
};

// The waits of the sequence, in milliseconds. The program keeps these;
// tests shorten them.
struct CalibrationTiming {
    int startPauseMs = 5;     // before the link test
    int settleMs = 1000;      // after the access code, before the first poll
    int pollGapMs = 10;       // between two polls
    int pollBoundMs = 120000; // polling longer than this ends the run
};
CalibrationTiming& CalibrationTimes();

// The registers of loop k (1 to 4) and of a slot's module identity.
constexpr int CalibrationLoops = 4;
inline qint32 PhaseRegister(int loop) { return 0x0E18 + (loop - 1) * 32; }
inline qint32 CodeRegister(int loop) { return 0x0E19 + (loop - 1) * 32; }
inline qint32 IdentityRegister(int slot) { return slot * 4096 + 0x0F09; }

// "Loop 1" to "Loop 4" -> 1 to 4; 0 for any other text.
int LoopOfText(const QString& text);

// A hexadecimal text of one to four digits (either case) -> its 16-bit
// pattern; false for anything else.
bool HexWord(const QString& text, quint16& value);

struct CalibrationRun {
    int slot = 0;
    QString moduleId;   // names the value-list file of the phase list
    QString loopText;   // "Loop 1" ...
    QString phaseText;  // the shown text of the chosen phase
    QString accessCode; // as typed
};

// Runs the sequence and writes its session-log lines. `cancelled` is asked
// between the steps and during the waits.
CalibrationEnding RunCalibration(const CalibrationRun& run, const std::function<bool()>& cancelled = {});

// The wizard's screens and buttons.
class LoopCalibrationModel {
public:
    // The opening step: the address buffer loaded anew; the module id and the
    // loop-count character from the node key; screen 1. An opening that fails
    // throws (a short key); a lookup file that does not load shows its
    // message and the opening goes on.
    void open(const QString& nodeKey, int slot);

    int screenCounter() const { return counter_; }
    int slot() const { return slot_; }
    const QString& moduleId() const { return moduleId_; }

    // Screen 1's lists, filled on its first showing: "Loop 1" ... up to the
    // loop count, and the phase parameter's list (none when the slot has no
    // phase parameter); the loop and phase chosen.
    QStringList loops, phases;
    QString loop, phase;
    QString accessCode;

    // The buttons as the screen or the last ending left them.
    bool back = false, next = true, finish = false, cancel = true;
    // Screen 3's status text key ("LCBWZ9" while running, then the ending's).
    QString statusKey;
    CalibrationEnding ending = CalibrationEnding::None;

    // Shows the screen the counter names (screen 1 fills its lists on the
    // first showing). A failure on the way gives the failure ending.
    void screenChange();

    // Next: from screen 1 to 2; from 2 to 3 when an access code was typed
    // (false, and screen 2 stays, when the box is empty: the caller shows
    // "LCBWZ5"). Screen 3 is then ready to run: navigation disabled.
    bool nextScreen();
    // Runs the sequence of screen 3 and sets the ending's buttons and text.
    void runCalibration(const std::function<bool()>& cancelled = {});
    // Back: from 2 to 1; from an ending to screen 1, or to screen 2 after the
    // link-down and offline endings (the access code still typed).
    void backScreen();
    bool running() const { return running_; }

private:
    void endWith(CalibrationEnding ending);
    void fillScreen1();

    int slot_ = 0;
    QString moduleId_;
    QChar loopCountChar_;
    int counter_ = 1;
    int filled_ = 0;
    bool running_ = false;
};
