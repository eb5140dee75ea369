#include "app/forms/Program.h"

#include "app/Startup.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmSplash.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "platform/forms/HelpWindow.h"
#include "platform/forms/Pictures.h"
#include "platform/forms/WidgetPrompter.h"
#include "assemblies/forms/AssemblyViews.h"
#include "devicefiles/forms/WizPLCDetails.h"
#include "documents/forms/frmProjectWizard.h"
#include "expert/forms/ExpertView.h"
#include "fieldbus/forms/BusWizardDialog.h"
#include "reports/forms/InstallReports.h"
#include "system/forms/SystemConfigurationView.h"
#include "transfer/forms/TransferDialogs.h"
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/OutputConfigurationWizard.h"
#include "wizards/forms/WizardsView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <memory>
#include <thread>

int RunProgram(QApplication& app)
{
    // Two things the first windows wait for are done beside the start-up's
    // own reading, on worker threads: filling the font database (the first
    // text the splash draws needs it; QFontDatabase is thread-safe), and
    // reading the pictures of the splash, the toolbar and the start dialog.
    // The pictures not taken by then are dropped once the start-up is over.
    const std::jthread fonts([] { QFontDatabase::families(); });
    const QLocale locale = QLocale::system();
    const QString folder = NumberFormatFolderOf(DecimalSeparatorOf(locale));
    auto pictures = std::make_unique<Pictures::Preload>([folder] {
        return QStringList {SplashPicturePath(folder)} + frmMain::ToolbarPicturePaths()
               + QStringList {frmProjectWizard::PicturePath(folder)};
    });

    QApplication::setApplicationName(QStringLiteral("Configurator"));
    Prompt::setAppTitle(ProductName());

    WidgetPrompter prompter;
    Prompt::install(&prompter);
    InstallHelpWindow();

    InstallSystemConfigurationView();
    InstallWizardsView();
    InstallLoopConfigurationWizard();
    InstallOutputConfigurationWizard();
    InstallBusWizards();
    InstallExpertView();
    InstallDataAssemblyViews();
    InstallDeviceFiles();
    InstallTransferDialogs();
    InstallReports();

    InstanceLock lock;
    auto splash = std::make_unique<frmSplash>();
    // The splash stays above every window: a box shown while it is up (a
    // settings file that does not load, a driver folder left out) would
    // open beneath it, out of sight and without the focus.
    prompter.setStartWindow(splash.get());
    std::unique_ptr<frmMain> main;

    StartupHooks hooks;
    hooks.showSplash = [&](bool visible) {
        if (!splash)
            return;
        splash->setVisible(visible);
        if (visible)
            splash->repaint();
    };
    hooks.splashStatus = [&](const QString& text) {
        if (splash)
            splash->setStatus(text);
    };
    hooks.splashVersion = [&](const QString& text) { splash->lblVersion->setText(text); };
    hooks.splashNotice = [&](const QString& text) { splash->lblNotice->setText(text); };
    hooks.splashPicture = [&](const QString& path) { splash->setPicture(path); };
    hooks.screenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize(1024, 768);
    };
    hooks.createMainWindow = [&] {
        main = std::make_unique<frmMain>([&](const QString& text) {
            if (splash)
                splash->setStatus(text);
        });
        main->show();
        splash.reset();
    };
    hooks.showStartDialog = [&] { main->showStartDialog(); };
    hooks.openCommandLineFile = [&] { main->openCommandLineFile(); };

    const QString commandLine = CommandLineText(QCoreApplication::arguments());
    const StartupResult result = RunStartup(commandLine, locale, &lock, hooks);
    pictures.reset();
    int rc = 0;
    // A command-line open that ended the program leaves no window to run.
    if (result == StartupResult::Running && main && main->isVisible())
        rc = app.exec();
    main.reset();
    delete HelpWindow::current();
    State().diagnosticsLog.close();
    Prompt::install(nullptr);
    return rc;
}
