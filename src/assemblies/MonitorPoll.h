#pragma once
// Polling the monitor list while working online: each tick of the main
// window's monitor timer checks the link with the loop-back test and, while
// the Monitor Parameters view is shown, reads one filled slot after the
// other from the loop module that owns its parameter (one holding register
// at 0x60 + slot) and shows the value in the slot's text.
#include "model/Descriptor.h"

#include <QSet>
#include <QString>

// What a tick needs of the window whose timer drives it.
class MonitorPollHost {
public:
    virtual ~MonitorPollHost() = default;
    virtual bool workOnline() const = 0;
    virtual bool monitorViewShown() const = 0;
    // Status bar panel 2 (the link's state).
    virtual void setLinkStatus(const QString& text) = 0;
    virtual void stopTimer() = 0;
    virtual void startTimer() = 0;
    virtual void setTimerInterval(int ms) = 0;
};

constexpr int MonitorIntervalShownMs = 100;
constexpr int MonitorIntervalHiddenMs = 3000;

struct MonitorPollState {
    // The node position where the next search for a filled slot begins
    // (slot n is position n + 3).
    int PollStaticIndex = 0;
    // True while a tick runs (a tick never starts inside another).
    bool tickRunning = false;
    // Modules whose parameter-list file did not load while polling: the
    // message is shown once for each until Work Online is switched off.
    QSet<QString> unreadableLists;
};
MonitorPollState& MonitorPolling();

// One tick. A tick that finds another exchange on the link (an online
// write), a transfer running (even between its requests) or another tick
// running does nothing. A slot whose
// parameter-list file does not load, or whose parameter has no record or
// live descriptor, is skipped and polling goes on. Work Online switched off
// while the tick waits on the link ends it there: it shows no link state
// and no value after that wait.
void PollMonitorParameters(MonitorPollHost& host);

// The value text of a read word by the parameter's control type and data
// type: "HEX" the signed word; "VER" the version's text as the read-back
// shows it (VersionText: its dots whatever the locale); "TEXT" the signed
// word (an unsigned word's as 0 to 65535, IsUnsignedWord of
// drivers/ScaledNumber.h) scaled by its decimal places
// (shown with that many decimals), or for a "BIT" parameter the bit at
// bit_offset ("0"/"1"); "COMBO" the value-list description of the word
// (of its bit for a "BIT" parameter); "CHECK" the word; otherwise "".
// Bits and list codes are taken from the unsigned word.
QString MonitorValueText(const clsDescriptor& d, quint16 word, const QString& moduleId);
