#pragma once
// What the main window uses of the serial link: the serial settings holder,
// opening and closing the port and the loop-back test. The members are the
// link's own operations unless a test installs others.
#include <QString>
#include <functional>

struct LinkAccess {
    // The serial settings holder's port number.
    std::function<qint16()> commPort;
    // The holder's settings string ("57600,N,8,1").
    std::function<QString()> commSettings;
    // Opens the named port ("Com3:") with the settings; true when open.
    std::function<bool(const QString& portName, const QString& settings)> openPort;
    std::function<void()> closePort;
    std::function<bool()> portOpen;
    // One loop-back request; true when the device echoed it.
    std::function<bool()> loopBackOnce;
};

// The operations in use; an unset member falls back to the link's own.
// Program-wide state: ResetProgramState empties them.
LinkAccess& Link();

// Helpers that apply those defaults.
namespace LinkOps {
qint16 commPort();
QString commSettings();
bool openPort(const QString& portName, const QString& settings);
void closePort();
bool portOpen();
bool loopBackOnce();
} // namespace LinkOps
