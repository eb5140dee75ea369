#pragma once
// The port layer: the only code that touches the serial line. Frames pass
// in and out as upper-case hex text; the CRC is appended on writing and
// comes back at the end of every reply.
//
// Port n ("Com" n ":") maps to a device path: the environment variable
// CONFIGURATOR_COM<n> first, then key COM<n> in section [PortMap] of the
// INI file, then COM1-4 -> /dev/ttyS0-3, COM5-7 -> /dev/ttyUSB0-2,
// COM8-9 -> /dev/ttyACM0-1.
#include <QString>

// Opens the port exclusively and configures it with a settings string
// ("57600,N,8,1"). When the first open fails, a port this program held is
// released and the open is tried once more. A failure to configure shows
// its message and closes the port. Sets PortOpen.
bool OpenPort(const QString& portName, const QString& settings);
// Closes the port when open; PortOpen becomes false in every case, and the
// port is no longer meant to be open.
void ClosePort();
// True from a successful OpenPort until ClosePort: the program means the
// port to be open, also while a line that went away is being opened again.
bool PortKeptOpen();
// After a request got nothing from the device in all its tries: when the
// program means the port to be open, closes it and opens it again with the
// name and settings of its last open (a line replaced under the same path
// is reached only so). True when it is open again and one more try can go.
bool ReopenPortAfterSilence();
// Pushes out pending output and discards pending input.
void FlushPort();
// Writes one frame: the hex text as bytes, then its CRC. Text that is not
// hex or longer than one frame (512 digits) is refused: nothing is written
// and false returned. A final odd digit is dropped.
bool WritePort(const QString& hex);
// One read of up to 128 bytes, the reply to the frame written last: returns
// when 128 bytes have come, when the line has been silent longer than the
// read interval after the first byte, or after the total read time. The
// reply's hex text ("" when nothing came), CRC bytes included; CrcRetryCount
// counts bad replies in a row.
QString ReadPort();
// Reads the reply awaited for the frame written last to its end, as ReadPort
// would, and keeps it for the ReadPort of the exchange that wrote the frame.
// Nothing to do when no reply is awaited.
void FinishAwaitedReply();
// The pause, the discard of pending input, the write and the pause again.
// Returns false when nothing could be written.
bool SendPortString(const QString& hex);
// 1 when port n exists, else 0.
qint16 PortExists(qint16 portNumber);
// Starts listing the system's serial ports on a worker thread (listing takes
// tens of milliseconds). The next PortExists that needs a listing takes this
// one, waiting for it if it is not done, as long as it is no older than a
// listing is kept. The start-up starts it first thing, so that its probe of
// COM1 to COM9 finds it done and the window comes up without the wait.
void StartPortListing();
// Lists the system's serial ports now, whatever an earlier listing found: an
// adapter plugged in since then is seen. A listing under way is awaited
// first and then set aside, so it cannot replace this one.
void RefreshPortListing();

// "Com" n ":" for port n.
QString PortName(int portNumber);
// The port number of a port name ("Com3:" and "COM3" give 3), 0 for none.
int PortNumberOf(const QString& portName);
// The device path of port n by the map above; empty when n has none.
QString PortDevicePath(int portNumber);

// The line settings of a settings string.
struct LineSettings {
    qint32 baud = 0;
    char parity = 'N'; // N, E, O, M, S
    int dataBits = 8;
    int stopBits = 1; // 1 or 2; 15 for 1.5
};
// False when the text is not of the form baud,parity,data bits,stop bits.
bool ParseSettings(const QString& settings, LineSettings* out);
