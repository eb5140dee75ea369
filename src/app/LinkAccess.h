#pragma once
// What the start-up and the main window use of the serial link: the INI
// port number, the port probe, the serial settings holder, opening and
// closing the port and the loop-back test. The link installs the real
// operations (InstallLinkAccess); tests install their own.
#include <QString>
#include <functional>

struct LinkAccess {
    // Key "Port" of section "Connection" of Kilnyard.ini, "<no value>" when missing.
    std::function<QString()> readIniPort;
    // True when COM n is present.
    std::function<bool(qint16 n)> portExists;
    // The serial settings holder's port number; the setter fails (returns
    // false) for a number the holder does not accept.
    std::function<bool(qint16 n)> setCommPort;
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

// The operations in use. Unset members behave as "no port": nothing exists,
// nothing opens, no answer; the INI key reads "<no value>".
LinkAccess& Link();

// Helpers that apply those defaults.
namespace LinkOps {
QString readIniPort();
bool portExists(qint16 n);
bool setCommPort(qint16 n);
qint16 commPort();
QString commSettings();
bool openPort(const QString& portName, const QString& settings);
void closePort();
bool portOpen();
bool loopBackOnce();
} // namespace LinkOps
