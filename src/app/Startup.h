#pragma once
// The start-up sequence of the splash window: locale variant, settings and
// language texts, one running instance, the serial port number, the
// command-line file, the screen size, the driver inventory and the
// communication defaults, then the main window and the start dialog.
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Product identity.
constexpr int ProductMajorVersion = 1;
constexpr int ProductMinorVersion = 6;
QString ProductName(); // "5793 Kilnyard"

// The locale's decimal point, and the variant it chooses.
QString DecimalSeparatorOf(const QLocale& locale);

// One running instance per installation folder: a lock on a file in the
// runtime folder, held while the program runs. The system releases it when
// the program ends in any way, so a lock file left by a program that has died
// is simply taken over; nothing is written into the file.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // True when this is the only instance (the lock is now held).
    bool acquire();
    QString path() const;

private:
    int fd_ = -1;
    QString path_;
};

// The display-mode layer: this platform cannot switch the screen
// resolution, so a switch is reported as not applied.
bool ChangeDisplayResolution(qint32& NewWidth, qint32& NewHeight);

// The driver inventory of <app>\data\Drivers\ and a new empty LiveDescriptors.
// Folders are taken sorted by name; those beyond the caps (15 loop-module,
// 8 bus-module drivers) are left out and reported once.
void LoadDataFromAccess(const std::function<void(const QString&)>& status = {});

// The command-line text as the program keeps it: the arguments after the
// program joined by blanks; one pair of surrounding double quotes is removed.
QString CommandLineText(const QStringList& arguments);

// What the start-up needs from the windows and the platform.
struct StartupHooks {
    std::function<void(bool)> showSplash;                // visible or hidden
    std::function<void(const QString&)> splashStatus;    // the status line
    std::function<void(const QString&)> splashVersion;   // the version line
    std::function<void(const QString&)> splashNotice;    // the second text line
    std::function<void(const QString&)> splashPicture;   // the picture file (resolved path)
    std::function<QSize()> screenSize;                   // pixels
    std::function<bool(qint32&, qint32&)> changeDisplay; // default ChangeDisplayResolution
    // Creates the main window (its set-up runs), shows it and closes the splash.
    std::function<void()> createMainWindow;
    // Shows the start dialog modally.
    std::function<void()> showStartDialog;
    // Creates the start dialog hidden and runs its open choice on the command-line file.
    std::function<void()> openCommandLineFile;
};

enum class StartupResult {
    Running,        // the main window is up
    SecondInstance, // another instance runs: the message was shown
    Declined,       // No on the screen-size question
    Failed,         // a failure the start-up cannot go on from (reported)
};

// Runs the whole start-up. lock may be null (no instance test).
StartupResult RunStartup(const QString& commandLine, const QLocale& locale, InstanceLock* lock, StartupHooks& hooks);

// The version line of the splash window.
QString SplashVersionLine();

// The splash picture of a locale variant's folder ("En" or "Eu"), resolved.
QString SplashPicturePath(const QString& numberFormatFolder);
