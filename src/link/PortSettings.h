#pragma once
// The communication settings around the port: the settings string, the INI
// file's port, the properties that the communication-properties dialog
// stores, and port auto-detection.
#include <QString>
#include <QStringList>

// "Com" n for each port 1 to 9 that exists, in order; "No Ports Available"
// alone when none does. The system's ports are listed afresh for it, so a
// port plugged in since the last listing is offered.
QStringList AvailablePortEntries();
extern const QString NoPortsAvailable;

// The settings string of the communication settings: baud rate, the first
// letter of ParityText, data bits, stop bits ("57600,N,8,1").
QString BuildSettingsString();

// ParityText as a word again: "N..." -> "None", "E..." -> "Even",
// "O..." -> "Odd"; anything else stays.
void NormaliseParityText();

// Reads the port of the INI file into the settings holder; when that port
// does not exist but another of 1 to 9 does, shows START19 and takes the
// first existing one. A file that cannot be read, or a missing or
// non-numeric value (a file cut short), gives port 1 and the message that
// names the file (IniPortFailureText), whatever the error switch holds.
void Get_INI_Values();
// That message for the INI file at path: what is wrong with it, its path
// and that port COM1 is used.
QString IniPortFailureText(const QString& path);

// The texts of the dialog's fields, as OK stores them.
struct PropertyTexts {
    QString port;     // "Com3"
    QString speed;    // "57600"
    QString parity;   // "None"
    QString dataBits; // "8"
    QString stopBits; // "1"
};
// OK of the communication-properties dialog: stores the settings, the
// holder's port and settings string, ProtocolName "ModBus", writes the INI
// file and tells the read dialog. An INI file that cannot be written is
// named in a box with the reason: the port is used for this session only.
// When the port text yields no port, the
// holder keeps its port, nothing is stored, *failure gets the description
// and false is returned (the dialog stays open).
bool StoreCommunicationProperties(const PropertyTexts& texts, QString* failure);

// Tries the loop-back test at the candidate settings ("57600,N,8,1"),
// opening the port for the test when it is closed and closing it after.
// Adopts the baud rate and parity letter on an answer; reports progress
// through the auto-detection status hooks.
void CommsAutoDetect();

// The candidate settings of auto-detection, entries 1 to 24.
QString AutoDetectCandidate(int index);
