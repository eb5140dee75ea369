/*
 * Carries the program from its instance lock to the main window. RunStartup drives the sequence:
 * it takes the lock, sets the locale, loads settings and language texts, measures the screen,
 * lists the drivers through LoadDataFromAccess and finally opens the start dialog or the
 * command-line file. The steps share the program-wide State() and App(), where one step leaves
 * what a later one reads, so their order matters. The windows are reached only through
 * StartupHooks, and an unset hook is skipped or replaced by a default.
 */
#include "app/Startup.h"
#include "model/AppState.h"
#include "link/LinkState.h"

#include "app/Settings.h"
#include "link/PortSettings.h"
#include "link/SerialPort.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString ProductName() { return QStringLiteral("5793 Kilnyard"); }

QString DecimalSeparatorOf(const QLocale& locale) { return locale.decimalPoint(); }

// ---------------------------------------------------------------- instance

InstanceLock::InstanceLock()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The name comes from the program folder's path, so two starts from the same path meet at one
    // file while other installations get their own. Sixteen hex digits keep the first 8 bytes of
    // the hash, and no path separator gets into the file name.
    const QByteArray id =
        QCryptographicHash::hash(Paths::appPath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    path_ = folder + QStringLiteral("/configurator-") + QString::fromLatin1(id) + QStringLiteral(".lock");
}

InstanceLock::~InstanceLock()
{
    // Closing the file releases the lock; the file stays, so that a program
    // starting meanwhile locks the same file.
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::acquire()
{
    // A repeated call must not open the file again: the new descriptor would be refused by the
    // lock this object already holds.
    if (fd_ >= 0)
        return true;
    // Each open has a lock of its own: a second InstanceLock, in this process
    // or another, is refused while this one holds its file.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be opened gives the same answer as one locked elsewhere; RunStartup
    // takes both as another instance.
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once; without it the program would wait here until the
    // other instance ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only once the lock is held, so after a refusal fd_ is still -1 and acquire() can be
    // tried again.
    fd_ = fd;
    return true;
}

QString InstanceLock::path() const { return path_; }

// ---------------------------------------------------------------- display

bool ChangeDisplayResolution(qint32&, qint32&)
{
    // No display-mode switch on this platform: the mode stays as it is.
    return false;
}

// ---------------------------------------------------------------- drivers

void LoadDataFromAccess(const std::function<void(const QString&)>& status)
{
    auto& app = App();
    QStringList leftOut;
    try {
        const QDir drivers(Paths::appFile(QStringLiteral("\\data\\Drivers")));
        const QStringList folders = drivers.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // One parse of the driver lookup for the whole list.
        const FileScope scope;
        for (const QString& folder : folders) {
            // Each module as the installation names it, which its folder's
            // name may spell in another letter case.
            const QString installed = InstalledModuleName(folder);
            // Refers to one of two strings that both live until the end of this pass, so nothing
            // is copied. The folder's own name serves when the lookup finds none.
            const QString& name = installed.isEmpty() ? folder : installed;
            if (DriverKindOf(folder) == ModuleKind::Loop) {
                // The count goes up before the name is stored, so the list is filled from index 1:
                // the first driver lands in entry 1 and the last one allowed in entry
                // MaxLoopDrivers. The bus list below works the same way.
                if (app.LoopDriverScanCount < MaxLoopDrivers) {
                    ++app.LoopDriverScanCount;
                    app.LoopDriverList[app.LoopDriverScanCount] = name;
                } else {
                    leftOut << name;
                }
            } else {
                if (app.BusDriverScanCount < MaxBusDrivers) {
                    ++app.BusDriverScanCount;
                    app.BusDriverList[app.BusDriverScanCount] = name;
                } else {
                    leftOut << name;
                }
            }
            if (status)
                status(LangText(QStringLiteral("SBAR32")));
        }
    } catch (const std::exception&) {
        // A failure ends the scan but not the function: the drivers listed so far are still
        // counted below.
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSlpashLoadDataFromAccessHandler"));
    }
    if (!leftOut.isEmpty()) {
        // More drivers installed than the program can list: the first ones by
        // name are taken, the others named once.
        Prompt::msgBox(QStringLiteral("Only %1 loop-module and %2 bus-module drivers can be used. "
                                      "These driver folders are left out:\r\n%3")
                           .arg(MaxLoopDrivers)
                           .arg(MaxBusDrivers)
                           .arg(leftOut.join(QStringLiteral(", "))),
                       Prompt::Exclamation);
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // The finished counts are handed over and the running ones go back to zero, so that another
    // scan fills the lists from entry 1 again.
    app.BusDriverCount = app.BusDriverScanCount;
    app.LoopDriverCount = app.LoopDriverScanCount;
    app.BusDriverScanCount = 0;
    app.LoopDriverScanCount = 0;
}

// ---------------------------------------------------------------- command line

QString CommandLineText(const QStringList& arguments)
{
    QString text = arguments.mid(1).join(QLatin1Char(' ')).trimmed();
    // The length test keeps a lone quote, which both starts and ends the text, from being taken as
    // a pair. With a pair, "a b" has 5 characters and mid(1, 3) leaves a b.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// ---------------------------------------------------------------- sequence

QString SplashVersionLine()
{
    // With major 1, minor 6 and a point as separator, the numbers read "1.0" after the SPL17 text
    // and "6" after the SPL18 text.
    return LangText(QStringLiteral("SPL17")) + QStringLiteral(" : ") + QString::number(ProductMajorVersion)
           + State().locale.DecimalSeparator + QStringLiteral("0   ") + LangText(QStringLiteral("SPL18"))
           + QStringLiteral(": ") + QString::number(ProductMinorVersion);
}

QString SplashPicturePath(const QString& numberFormatFolder)
{
    return Paths::appFile(QStringLiteral("\\Data\\Core\\") + numberFormatFolder
                          + QStringLiteral("\\Images\\frm_Splash_Image_1.GIF"));
}

namespace {

void call(const std::function<void(const QString&)>& f, const QString& text)
{
    if (f)
        f(text);
}

QSize measure(StartupHooks& hooks)
{
    // Without a screenSize hook the size is 1024 by 768, which asks no question and gives
    // ScreenClass 2.
    const QSize size = hooks.screenSize ? hooks.screenSize() : QSize(1024, 768);
    App().ScreenResolutionX = size.width();
    App().ScreenResolutionY = size.height();
    return size;
}

} // namespace

StartupResult RunStartup(const QString& commandLine, const QLocale& locale, InstanceLock* lock, StartupHooks& hooks)
{
    auto& s = State();
    // Only noted here: the message for a second instance needs the language texts, which are
    // loaded further down.
    const bool another = lock && !lock->acquire();
    // The probe of the serial ports further on finds this listing done: it
    // runs beside the settings, the language texts and the splash's pauses.
    if (!another)
        StartPortListing();
    if (!another && hooks.showSplash)
        hooks.showSplash(true);

    // Comes before the loads because the language, help and picture paths all contain
    // NumberFormatFolder, which belongs to the locale state.
    SetDecimalSeparator(DecimalSeparatorOf(locale));
    s.flags.ShowErrorMessages = 1;

    if (!LoadInitialConfiguratorDriver()) {
        if (hooks.showSplash)
            hooks.showSplash(false);
        Prompt::msgBox(SettingsFailureText(), Prompt::Critical);
        return StartupResult::Failed;
    }
    App().ProgramHelpFile = Paths::appPath() + QStringLiteral("\\data\\core\\") + s.locale.NumberFormatFolder
                            + QStringLiteral("\\help.chm");
    // The loader keeps the first text of a key, so texts left from before would win over the
    // file's and be reported as duplicates.
    s.LanguageTexts.clear();
    LoadSecondaryConfiguratorDriver();

    try {
        if (another) {
            Prompt::msgBox(LangText(QStringLiteral("MAIN45")) + QLatin1Char(' ') + LangText(QStringLiteral("START1")),
                           Prompt::Information);
            return StartupResult::SecondInstance;
        }
        const QString picture = SplashPicturePath(s.locale.NumberFormatFolder);
        // Tested whether or not a splashPicture hook is set, so a missing picture stops the
        // start-up either way.
        if (!QFileInfo::exists(picture))
            throw Failure(Failure::FileNotFound, QStringLiteral("File not found"));
        if (hooks.splashPicture)
            hooks.splashPicture(picture);
        call(hooks.splashVersion, SplashVersionLine());
        call(hooks.splashNotice, LangText(QStringLiteral("SPL2")));

        call(hooks.splashStatus, LangText(QStringLiteral("START10")));
        Delay(20);
        call(hooks.splashStatus, LangText(QStringLiteral("START11")));
        Delay(20);
        call(hooks.splashStatus, LangText(QStringLiteral("START5")));
        Delay(10);
        Get_INI_Values();

        if (!commandLine.isEmpty()) {
            App().HasCommandLineFile = true;
            s.file.CommandLineFile = commandLine;
        }

        QSize screen = measure(hooks);
        call(hooks.splashStatus, LangText(QStringLiteral("START12")));
        // Both sides must be too small: 640 by 480 brings the question, 800 by 480 does not.
        // Cancel goes on with the mode unchanged.
        if (screen.width() < 800 && screen.height() < 600) {
            App().ScreenClass = 0;
            const auto answer = Prompt::msgBox(LangText(QStringLiteral("START2")) + QStringLiteral("\r\n")
                                                   + LangText(QStringLiteral("START3")),
                                               Prompt::YesNoCancel, LangText(QStringLiteral("START4")));
            if (answer == Prompt::Yes) {
                qint32 w = 800, h = 600;
                if (hooks.changeDisplay)
                    hooks.changeDisplay(w, h);
                else
                    ChangeDisplayResolution(w, h);
            } else if (answer == Prompt::No) {
                return StartupResult::Declined;
            }
        }
        // Measured again because the mode may have been switched since. A size that fits neither
        // case below, such as 900 by 700, leaves ScreenClass as it was.
        screen = measure(hooks);
        if (screen.width() == 800 && screen.height() == 600)
            App().ScreenClass = 1;
        else if (screen.width() >= 1024 && screen.height() >= 768)
            App().ScreenClass = 2;

        // The text "NULL" marks a slot without a module; entry 0 is not touched.
        for (int slot = 1; slot <= 9; ++slot)
            s.slotTables.SlotModuleType[slot] = QStringLiteral("NULL");

        if (hooks.showSplash)
            hooks.showSplash(true);
        call(hooks.splashStatus, LangText(QStringLiteral("START13")));
        LoadDataFromAccess(hooks.splashStatus);

        SetCommunicationDefaults();
        s.comm.CommPortNumber = SerialLink().GNVComm.CommPort;

        Delay(10);
        call(hooks.splashStatus, LangText(QStringLiteral("START14")));
        Delay(10);
    } catch (const std::exception&) {
        ReportError(s.flags.ShowErrorMessages, QStringLiteral("ErrSlpashFormLoadHandler"));
        return StartupResult::Failed;
    }

    // From here on the hooks run outside the try block, so an exception from one reaches the
    // caller instead of becoming Failed.
    if (hooks.createMainWindow)
        hooks.createMainWindow();
    // The text and the flag must agree: both unset shows the start dialog, both set opens the
    // file, and a mixed state does neither.
    if (s.file.CommandLineFile.isEmpty() && !App().HasCommandLineFile) {
        if (hooks.showStartDialog)
            hooks.showStartDialog();
    } else if (!s.file.CommandLineFile.isEmpty() && App().HasCommandLineFile) {
        if (hooks.openCommandLineFile)
            hooks.openCommandLineFile();
    }
    return StartupResult::Running;
}
