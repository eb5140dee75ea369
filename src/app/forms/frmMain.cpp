/*
 * Runs the main window: it builds the menus, toolbar, page stack and status bar, and hands the
 * user's commands to the view hooks, the document commands or the link operations. Command
 * handlers run through a gate that first lets the view in front finish its open edit. The view
 * switches share Flags().SystemChanged, which decides whether the recipe is reloaded before a view
 * is shown. The constructor publishes the window's functions to the document code, and the
 * destructor withdraws them. A timer polls while the window works online, and closing asks the
 * document commands before it releases the port and the log.
 */
#include "app/forms/frmMain.h"
#include "model/AppState.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"

#include "app/LinkAccess.h"
#include "app/Startup.h"
#include "platform/forms/MainHooks.h"
#include "app/forms/frmAbout.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "documents/forms/frmProjectWizard.h"
#include "link/LinkHold.h"
#include "link/Modbus.h"
#include "link/forms/PropertiesDialog.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/forms/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <cmath>

namespace {

// The communication properties the main window opens unless a subsystem
// installs others: the link's own dialog. Given when the program loads, so
// that the hook table has it from its first use on.
[[maybe_unused]] const bool commsPropertiesDefault =
    (MainHooks::setDefaultShowCommsProperties([](ViewHost& host) { ShowCommunicationProperties(host.window()); }),
     true);

// Twips per pixel of the window's screen (15 at 96 dots per inch).
double twipsPerPixel(const QWidget* w)
{
    // The design sizes are in twips, 1440 to the inch, so 120 dots per inch give 12 and 144 give
    // 10. A screen that reports no resolution gets 15, which keeps the divisions in Form_Load away
    // from zero.
    const int dpi = w->logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// A toolbar picture where the installation has none: a coloured tile with a
// short sign.
QIcon tileIcon(const QColor& colour, const QString& sign)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The rectangle runs from 1.5 to 22.5, so the one-pixel outline covers whole pixels and stays
    // inside the 24 by 24 picture.
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    // Signs of two or three letters, such as "SC" or "GSD", need the smaller font to fit the tile;
    // a single character is drawn at 13 pixels.
    f.setPixelSize(sign.size() > 1 ? 9 : 13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, sign);
    return QIcon(pm);
}

// The main toolbar's buttons by index: a separator, or the name of the
// button's picture with the colour and sign of the tile drawn without it.
struct ToolbarButtonDesign {
    // Separators have no picture, colour or sign. buildToolbar goes by this flag, while
    // ToolbarPicturePaths goes by the null picture pointer, so a separator must have both.
    bool separator;
    // The file name without folder and extension, or null for the separators and the unused entry
    // 0.
    const char* picture;
    QColor colour;
    // Read as UTF-8, because the arrows and the sum sign are not ASCII.
    const char* sign;
};
// The position in this table is the button's index everywhere else: in buttons_, in the cases of
// Toolbar1_ButtonClick, in the tool tip list and in the loops over 5 to 9 and 5 to 15. An entry
// added or moved here means changing all of those, and the size 18 in buildToolbar as well.
const ToolbarButtonDesign ToolbarDesign[] = {
    {}, // index 0 unused
    {false, "new", QColor(0x4f, 0x86, 0xc6), "N"},
    {false, "open", QColor(0xd9, 0x9a, 0x2b), "O"},
    {false, "save", QColor(0x2e, 0x7d, 0x4f), "S"},
    {true, nullptr, {}, ""},
    {false, "sysconfig", QColor(0x1d, 0x3f, 0x6e), "SC"},
    {false, "wizards", QColor(0x7a, 0x4f, 0xa8), "CW"},
    {false, "assemblies", QColor(0x2b, 0x8c, 0x9a), "DA"},
    {false, "expert", QColor(0x8c, 0x3b, 0x2b), "EV"},
    {false, "monitor", QColor(0x4a, 0x70, 0x2b), "MP"},
    {true, nullptr, {}, ""},
    {false, "read", QColor(0x33, 0x55, 0x99), "\u2193"},
    {false, "send", QColor(0x99, 0x33, 0x33), "\u2191"},
    {true, nullptr, {}, ""},
    {false, "summary", QColor(0x55, 0x55, 0x55), "\u03A3"},
    {false, "devicefile", QColor(0x6e, 0x5a, 0x1d), "GSD"},
    {true, nullptr, {}, ""},
    {false, "help", QColor(0x4f, 0x86, 0xc6), "?"},
};

// Needs an entry that has a picture; both callers leave out the separators and entry 0 before they
// come here.
QString toolbarPicturePath(const ToolbarButtonDesign& b)
{
    return Paths::appFile(QStringLiteral("\\data\\core\\Toolbar\\") + QString::fromLatin1(b.picture)
                          + QStringLiteral(".png"));
}

QString withoutAccelerator(QString text)
{
    // A doubled ampersand stands for a real one, so it is parked as the character 1 while the
    // single ones are removed. "A && &B" becomes "A \x01 &B", then "A \x01 B", and ends as "A &
    // B".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The session log: emptied at every start, then open for appending. Where
// its folder is missing or cannot be written (a read-only installation) the
// program goes on without it, and says so once, with the folder or file and
// the reason.
void openSessionLog()
{
    // The folder is tested before the file is opened, so that the message can tell a missing
    // folder from a file that cannot be written. Success returns without a word; both failures
    // fill in the reason and fall through to the one message box. The three values of the second
    // reason go into a single arg() call, so a percent sign in a path is not taken for a
    // placeholder.
    const QString folder = Paths::appFile(QStringLiteral("\\Data\\Core\\Protected"));
    const QString log = folder + QStringLiteral("/session.log");
    QString why;
    if (!QFileInfo(folder).isDir())
        why = QStringLiteral("its folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder));
    else if (!State().diagnosticsLog.open(log, true))
        why =
            QStringLiteral("the file \"%1\" cannot be written in its folder \"%2\" (%3)")
                .arg(QFileInfo(log).fileName(), QDir::toNativeSeparators(folder), State().diagnosticsLog.errorString());
    else
        return;
    Prompt::msgBox(QStringLiteral("The session log cannot be kept: %1.\r\n\r\nThe program goes on without its "
                                  "session log: the communication with the device is not written to a file.")
                       .arg(why),
                   Prompt::OKOnly | Prompt::Exclamation);
}

} // namespace

// The order of construction matters: Form_Load comes last because it writes texts to the menus,
// buttons and panels and shows a page of the stack. splashStatus takes the progress texts of that
// step and may be empty.
frmMain::frmMain(std::function<void(const QString&)> splashStatus, QWidget* parent)
    : QMainWindow(parent), splashStatus_(std::move(splashStatus))
{
    setObjectName(QStringLiteral("frmMain"));
    // Kept in a function object, so the way the program ends can be replaced; closeEvent tests it
    // before the call and simply closes the window where it is empty.
    endProgram = [] { QCoreApplication::quit(); };
    // std::_Exit runs no destructors and no exit handlers and flushes nothing, so the log has to
    // be closed by hand first. The file commands' normal way out is closeEvent, not this one.
    endProgramAtOnce = [] {
        State().diagnosticsLog.close();
        std::_Exit(0);
    };
    buildMenus();
    buildToolbar();
    buildPages();

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbarMain"));
    panel1_ = new QLabel(QStringLiteral("Ready"));
    panel2_ = new QLabel(QStringLiteral("Offline"));
    panel2_->setMinimumWidth(110);
    panel2_->setAlignment(Qt::AlignCenter);
    // The first panel takes all the free width. The second is added as a permanent widget, which a
    // temporary status bar message does not cover.
    bar->addWidget(panel1_, 1);
    bar->addPermanentWidget(panel2_);
    setStatusBar(bar);

    tmrMonParameters = new QTimer(this);
    tmrMonParameters->setObjectName(QStringLiteral("tmrMonParameters"));
    // A starting value only: mnuWorkOnline_Click sets 250 or 3000 milliseconds, depending on the
    // device's answer, before it starts the timer.
    tmrMonParameters->setInterval(10);
    connect(tmrMonParameters, &QTimer::timeout, this, [this] {
        if (LinkHeld())
            return; // a sequence holds the link: this tick skips
        // An installed poll takes over the whole tick, including what happens when the link goes
        // away. Without one, the tick just watches Work Online and, once that is cleared, stops
        // the timer and shows the offline text.
        if (Hooks().MonitorPoll) {
            Hooks().MonitorPoll(*this);
        } else if (!mnuWorkOnline->isChecked()) {
            tmrMonParameters->stop();
            setStatusText(2, LangText(QStringLiteral("SBAR17")));
        }
    });

    // F1 reaches the window before the control that has the focus.
    qApp->installEventFilter(this);

    // What the configuration-file routines and the file commands reach of
    // the window.
    auto& host = Documents().host;
    // These functions capture this window, so they may be called only while it lives; the
    // destructor puts an empty DocumentHost in their place. A function added here needs no
    // clean-up of its own.
    host.setStatusText = [this](const QString& text) { setStatusText(1, text); };
    host.statusText = [this] { return statusText(1); };
    host.loadAllViewSimple = [this] { LoadAllViewSimple(); };
    host.loadAllViews = [this] { LoadAllViews(); };
    host.showSystemConfiguration = [this] { mnuSysConfig_Click(); };
    host.showSystemConfigurationPage = [this] { showPage(ViewPage::SystemConfiguration); };
    host.caption = [this] { return windowTitle(); };
    host.setCaption = [this](const QString& text) { setWindowTitle(text); };
    host.setBusyPointer = [this](bool busy) { setBusy(busy); };
    host.rebuildMonitorParameterTree = [this] { call(Hooks().LoadViewMonitorParams, "LoadViewMonitorParams"); };
    host.closeProgram = [this] {
        // The start dialog runs its own event loop on top of this window, so it is ended before
        // the window is closed. The close that follows still goes through closeEvent and can be
        // refused there.
        if (auto* dialog = OpenStartDialog())
            dialog->done(QDialog::Rejected);
        close();
    };
    host.takeOffline = [this] { takeOffline(); };
    host.clearWorkOnline = [this] { mnuWorkOnline->setChecked(false); };
    // showStartDialog returns only when the modal dialog has ended, so the flag is read in the
    // state the dialog left it.
    host.showStartDialog = [this] {
        showStartDialog();
        return Documents().ProjectWizardOpen;
    };
    host.setConfigurationItemsEnabled = [this](bool enabled) { setConfigurationItemsEnabled(enabled); };
    host.enableViewButtons = [this](bool enabled) { enableViewButtons(enabled); };
    host.refreshExpertGrid = [this] { call(Hooks().trvExpert_Click, "trvExpert_Click"); };
    Form_Load();
}

frmMain::~frmMain()
{
    // Replaces the whole host at once, so that no document routine can call into a window that is
    // gone.
    Documents().host = DocumentHost {};
    qApp->removeEventFilter(this);
    // The override pointer belongs to the application, not to the window: left in place, the wait
    // pointer would outlive the window.
    if (busy_)
        QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------------ building

void frmMain::buildMenus()
{
    // Makes a menu item, names it so that action() can find it, and connects its handler through
    // command(), so an open edit is finished first. An empty handler leaves the item unconnected,
    // for items that are handled elsewhere or connected separately below.
    auto item = [this](QMenu* menu, const char* name, const char* text, std::function<void()> handler) {
        auto* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this, [this, h = std::move(handler)] { command(h); });
        return a;
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew = item(mnuFile, "mnuNew", "&New", [this] { mnuNew_Click(); });
    mnuOpen = item(mnuFile, "mnuOpen", "&Open", [this] { mnuOpen_Click(); });
    mnuSave = item(mnuFile, "mnuSave", "&Save", [this] { mnuSave_Click(); });
    mnuSaveAs = item(mnuFile, "mnuSaveAs", "Save &As", [this] { mnuSaveAs_Click(); });
    // The platform's own keys for the three file commands (Ctrl+N, Ctrl+O,
    // Ctrl+S here), beside the menu's access keys.
    mnuNew->setShortcuts(QKeySequence::New);
    mnuOpen->setShortcuts(QKeySequence::Open);
    mnuSave->setShortcuts(QKeySequence::Save);
    mnuFile->addSeparator();
    mnuPrintPreview = item(mnuFile, "mnuPrintPreview", "Print P&review", [this] { cmdPrint_Click(); });
    mnuPrint = item(mnuFile, "mnuPrint", "&Print", [this] { call(Hooks().PrintLog, "PrintLog"); });
    mnuInternetUpdate = item(mnuFile, "mnuInternetUpdate", "&Internet Update", {});
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", "E&xit", [this] { mnuExit_Click(); });
    mnuPrintPreview->setEnabled(false);
    mnuPrint->setEnabled(false);
    mnuInternetUpdate->setVisible(false);
    mnuInternetUpdate->setEnabled(false);

    mnuEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuFind = item(mnuEdit, "mnuFind", "&Find", {});
    mnuFind->setEnabled(false);
    // The entry in the menu bar is the menu's own action; hiding the QMenu object would only
    // concern the pop-up and leave the entry standing.
    mnuEdit->menuAction()->setVisible(false);
    mnuEdit->menuAction()->setEnabled(false);

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuCompleteContents = item(mnuView, "mnuCompleteContents", "C&ontents", {});
    mnuCompleteContents->setVisible(false);
    mnuSysConfig = item(mnuView, "mnuSysConfig", "&System Configuration", [this] { mnuSysConfig_Click(); });
    mnuConWizard = item(mnuView, "mnuConWizard", "Configuration &Wizards", [this] { mnuConWizard_Click(); });
    mnuDataAssemblies = item(mnuView, "mnuDataAssemblies", "Data &Assemblies", [this] { mnuDataAssemblies_Click(); });
    mnuExpertView = item(mnuView, "mnuExpertView", "&Expert View", [this] { mnuExpertView_Click(); });
    mnuMonitorParams = item(mnuView, "mnuMonitorParams", "Monitor &Parameters", [this] { mnuMonitorParams_Click(); });
    mnuDiagnostics = item(mnuView, "mnuDiagnostics", "&Diagnostics", {});
    mnuDeviceDrivers = item(mnuView, "mnuDeviceDrivers", "Manage &Device Drivers", {});
    mnuDiagnostics->setVisible(false);
    mnuDeviceDrivers->setVisible(false);

    mnuSettings = menuBar()->addMenu(QStringLiteral("Se&ttings"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    mnuWorkOnline = item(mnuSettings, "mnuWorkOnline", "Work &Online", [this] { mnuWorkOnline_Click(); });
    mnuWorkOnline->setCheckable(true);
    mnuWorkOnline->setChecked(true); // as designed; the set-up clears it
    // The tick is the command's own business: a click must not toggle it first.
    disconnect(mnuWorkOnline, &QAction::triggered, nullptr, nullptr);
    // Qt has already flipped the tick when this signal arrives, so it is put back before the
    // handler reads it. A click while offline arrives with checkedNow true; the tick is cleared
    // again, the handler sees "off", goes online and sets the tick itself. If the open edit is
    // refused, the handler does not run and the tick stays as it was before the click.
    connect(mnuWorkOnline, &QAction::triggered, this, [this](bool checkedNow) {
        mnuWorkOnline->setChecked(!checkedNow);
        command([this] { mnuWorkOnline_Click(); });
    });
    mnuShowAll = item(mnuSettings, "mnuShowAll", "Show all in &Expert View", {});
    mnuShowAll->setCheckable(true);
    // The expert view's command toggles the tick and reloads its grid (the
    // grid sizes its columns itself); until it is installed the tick alone
    // changes.
    connect(mnuShowAll, &QAction::triggered, this, [this](bool checkedNow) {
        // With the hook installed the tick is put back first, since the hook toggles it itself;
        // toggling twice would cancel the click.
        if (Hooks().mnuShowAll_Click) {
            mnuShowAll->setChecked(!checkedNow);
            command([this] { Hooks().mnuShowAll_Click(*this); });
        }
    });
    mnuCommsProperties =
        item(mnuSettings, "mnuCommsProperties", "&Communication Properties", [this] { mnuCommsProperties_Click(); });
    mnuOptions = item(mnuSettings, "mnuOptions", "O&ptions", [this] { mnuOptions_Click(); });
    mnuOptions->setShortcut(QKeySequence(Qt::Key_F12));
    mnuOptions->setVisible(false);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = item(mnuHelp, "mnuContents", "Co&ntents", [this] { mnuContents_Click(); });
    mnuAbout = item(mnuHelp, "mnuAbout", "&About", [this] { mnuAbout_Click(); });

    // Pop-up menus of the views; their items are handled by those views.
    mnuSystemModules = new QMenu(this);
    mnuSystemModules->setObjectName(QStringLiteral("mnuSystemModules"));
    mnuRename = item(mnuSystemModules, "mnuRename", "&Rename Module", {});
    mnuDelete = item(mnuSystemModules, "mnuDelete", "&Delete Module", {});
    mnuDADelete = new QMenu(this);
    mnuDADelete->setObjectName(QStringLiteral("mnuDADelete"));
    mnuDeletePar = item(mnuDADelete, "mnuDeletePar", "Delete &Parameter", {});
    mnuMPDelete = new QMenu(this);
    mnuMPDelete->setObjectName(QStringLiteral("mnuMPDelete"));
    mnuDeleteMPar = item(mnuMPDelete, "mnuDeleteMPar", "Delete &Parameter", {});
}

QStringList frmMain::ToolbarPicturePaths()
{
    // Needs no window: the picture preload in RunProgram asks for this list before the main window
    // is made. It therefore uses nothing but the table and the application's path.
    QStringList paths;
    for (const ToolbarButtonDesign& b : ToolbarDesign)
        if (b.picture)
            paths << toolbarPicturePath(b);
    return paths;
}

void frmMain::buildToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    // Each button's picture from the installation (tools/make-pictures.sh
    // draws them); a lettered tile where one is missing.
    auto picture = [](const ToolbarButtonDesign& b) {
        const QString path = toolbarPicturePath(b);
        // The file is tested before the load, and a file that exists but gives a null picture ends
        // with the tile too, so a damaged picture never leaves a blank button.
        const QPixmap pm = QFileInfo(path).isFile() ? Pictures::load(path) : QPixmap();
        if (!pm.isNull())
            return QIcon(pm);
        return tileIcon(b.colour, QString::fromUtf8(b.sign));
    };
    // One place more than there are buttons, so that the index in the table is the index here.
    // Place 0 has no action and must not be used; loops start at 1 or later.
    buttons_.resize(18);
    for (int i = 1; i <= 17; ++i) {
        QAction* a;
        if (ToolbarDesign[i].separator) {
            a = Toolbar1->addSeparator();
        } else {
            a = Toolbar1->addAction(picture(ToolbarDesign[i]), QString());
            connect(a, &QAction::triggered, this, [this, i] { command([this, i] { Toolbar1_ButtonClick(i); }); });
        }
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i));
        buttons_[i] = a;
    }
    for (int i = 5; i <= 9; ++i) {
        buttons_[i]->setCheckable(true);
        // The pressed state belongs to the view switches.
        connect(buttons_[i], &QAction::triggered, this, [this, i](bool) { buttons_[i]->setChecked(MainView() == i); });
    }
    // The views and transfers start disabled until enableViewButtons is called. The range takes in
    // the separators 10 and 13, which is harmless, as they have nothing to click.
    for (int i = 5; i <= 15; ++i)
        buttons_[i]->setEnabled(false);
    buttons_[17]->setVisible(false);
}

void frmMain::buildPages()
{
    // Eight empty pages; each view fills its own (ViewHost::page). Pages 2
    // to 4 (Diagnostics, Manage Device Drivers, Contents) no command shows.
    SSTabMain = new QStackedWidget(this);
    SSTabMain->setObjectName(QStringLiteral("SSTabMain"));
    // The order of the names is the numbering of ViewPage: showPage and page() cast the enumerator
    // to a stack index, and currentView casts the index back. Moving a page means changing the
    // enumeration in step. The stack takes ownership of each widget.
    for (const char* name :
         {"pageConfigurationWizards", "pageExpert", "pageDiagnostics", "pageDeviceDrivers", "pageContents",
          "pageSystemConfiguration", "pageDataAssemblies", "pageMonitorParameters"}) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        SSTabMain->addWidget(w);
    }
    setCentralWidget(SSTabMain);
}

void frmMain::call(const std::function<void(ViewHost&)>& hook, const char* name)
{
    // Hooks receive the window as a ViewHost, so a view works with that interface and need not
    // know this class.
    CallHook(hook, name, static_cast<ViewHost&>(*this));
}

void frmMain::setEditFinisher(ViewPage view, std::function<bool()> finish)
{
    // A second finisher for the same page replaces the first, and an empty function takes it away.
    // It should return false to refuse, which keeps the user in the view with the edit still open.
    finishers_[static_cast<int>(view)] = std::move(finish);
}

bool frmMain::finishEdit()
{
    // Only the page in front is asked. A page that has no finisher counts as finished, so its
    // commands run at once.
    const std::function<bool()>& finish = finishers_[SSTabMain->currentIndex()];
    return !finish || finish();
}

void frmMain::command(const std::function<void()>& run)
{
    // A refused edit drops the command silently here; telling the user why is left to the
    // finisher. Handlers called directly, as by switchToView or the document host, do not pass
    // this gate.
    if (finishEdit())
        run();
}

// ------------------------------------------------------------------ set-up

void frmMain::Form_Load()
{
    // Reports progress to the splash by text key. A window made without a splash function goes
    // through the same steps in silence.
    auto status = [this](const char* key) {
        if (splashStatus_)
            splashStatus_(LangText(QString::fromLatin1(key)));
    };
    try {
        status("START15");
        // Placement: 1/24 of the screen width free at each side, 1/16 of its
        // height above and below; a large screen starts a little inset first.
        const double tpp = twipsPerPixel(this);
        // Rounded up, so the minimum is never a fraction too small: at 15 twips per pixel, 10005
        // gives 667 pixels and 8060 gives 538 (537.33 rounded up).
        setMinimumSize(static_cast<int>(std::ceil(10005 / tpp)), static_cast<int>(std::ceil(8060 / tpp)));
        const QRect screen =
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
        const int W = screen.width(), H = screen.height();
        if (App().ScreenClass == 2)
            move(W / 8, H / 8);
        else
            move(0, 0);
        resize(static_cast<int>(11920 / tpp), static_cast<int>(9000 / tpp));
        // This sets position and size together and so replaces the values given just above. On a
        // 1920 by 1080 screen the window starts at 80, 67 and measures 1760 by 945, in
        // whole-number division.
        setGeometry(W / 24, H / 16, W - W / 12, H - H / 8);

        mnuWorkOnline->setChecked(false);
        status("START16");
        // The page setup takes the margins when it is first needed: loading
        // it reads the printer, which the first window does not need.
        CallHook(Hooks().SetPageSetupMarginsWhenNeeded, "SetPageSetupMarginsWhenNeeded", QStringLiteral("20"));
        // The same three parts as in setCaptionForView, with the System Configuration title,
        // because that is the page shown first.
        setWindowTitle(LangText(QStringLiteral("MAIN45")) + QLatin1Char(' ') + LangText(QStringLiteral("ML2"))
                       + State().file.CaptionFileSuffix);

        // Exactly one of the two pointers is set in each row. A menu takes its text by setTitle
        // and an item by setText, so the loops test the menu pointer first and use the action
        // otherwise.
        struct T {
            QMenu* menu;
            QAction* action;
            const char* key;
        };
        const T texts[] = {
            {mnuFile, nullptr, "ME1"},   {nullptr, mnuNew, "ME2"},
            {nullptr, mnuOpen, "ME3"},   {nullptr, mnuSave, "ME4"},
            {nullptr, mnuSaveAs, "ME5"}, {nullptr, mnuPrintPreview, "ME6"},
            {nullptr, mnuPrint, "ME8"},  {nullptr, mnuInternetUpdate, "ME9"},
        };
        for (const T& t : texts) {
            if (t.menu)
                t.menu->setTitle(LangText(QString::fromLatin1(t.key)));
            else
                t.action->setText(LangText(QString::fromLatin1(t.key)));
        }
        status("START17");
        const T more[] = {
            {nullptr, mnuExit, "COMM7"},
            {mnuEdit, nullptr, "ME44"},
            {nullptr, mnuFind, "ME45"},
            {mnuView, nullptr, "ME11"},
            {nullptr, mnuCompleteContents, "ME12"},
            {nullptr, mnuSysConfig, "ME42"},
            {nullptr, mnuConWizard, "ME13"},
            {nullptr, mnuDataAssemblies, "ME43"},
            {nullptr, mnuExpertView, "ME14"},
            {nullptr, mnuMonitorParams, "ME50"},
            {nullptr, mnuDiagnostics, "ME15"},
            {nullptr, mnuDeviceDrivers, "ME16"},
            {mnuSettings, nullptr, "ME21"},
            {nullptr, mnuWorkOnline, "ME22"},
            {nullptr, mnuShowAll, "ME24"},
            {nullptr, mnuCommsProperties, "ME23"},
            {nullptr, mnuOptions, "ME25"},
            {mnuHelp, nullptr, "ME26"},
            {nullptr, mnuContents, "ME27"},
            {nullptr, mnuAbout, "ME31"},
        };
        for (const T& t : more) {
            if (t.menu)
                t.menu->setTitle(LangText(QString::fromLatin1(t.key)));
            else
                t.action->setText(LangText(QString::fromLatin1(t.key)));
        }
        // Pairs of button index and text key. The separators 4, 10, 13 and 16 are left out. Most
        // of these keys also name menu items, so their texts can carry access-key ampersands,
        // which a tool tip would show as they are; withoutAccelerator takes them out.
        const QPair<int, const char*> tips[] = {{1, "ME2"},   {2, "ME3"},   {3, "ME4"},  {5, "ME42"},  {6, "ME13"},
                                                {7, "ME43"},  {8, "ME14"},  {9, "ME50"}, {11, "ME52"}, {12, "ME51"},
                                                {14, "ME34"}, {15, "ME35"}, {17, "ME29"}};
        for (const auto& t : tips)
            buttons_[t.first]->setToolTip(withoutAccelerator(LangText(QString::fromLatin1(t.second))));
        status("START14");
        Delay(10);
        status("START18");
        Delay(1);
        // The first window shows System Configuration: the wizards view is
        // built when it is first shown (its switch loads it every time).
        showPage(ViewPage::SystemConfiguration);
        setWindowTitle(LangText(QStringLiteral("MAIN45")) + QLatin1Char(' ') + LangText(QStringLiteral("ML2"))
                       + State().file.CaptionFileSuffix);
        // Clears just these two state bits, so the window appears with the geometry set above and
        // keeps its other states.
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainFormLoadHandler"));
    }
    // Stands outside the try block, so the log is opened even when a step of the set-up failed.
    openSessionLog();
}

// ------------------------------------------------------------------ layout

// ------------------------------------------------------------------ small parts

int frmMain::MainView() const { return SSTabMain->currentIndex(); }

ViewPage frmMain::currentView() const { return static_cast<ViewPage>(SSTabMain->currentIndex()); }

// Changes the page and nothing else: no caption, button, status text or loading. Use switchToView
// where the whole switch is wanted.
void frmMain::showPage(ViewPage view) { SSTabMain->setCurrentIndex(static_cast<int>(view)); }

QWidget* frmMain::page(ViewPage view) const { return SSTabMain->widget(static_cast<int>(view)); }

// Goes through the same handlers as the menu, so the caption, the buttons and the view's loading
// follow. It does not ask for an open edit to be finished; a caller that needs this has to see to
// it first.
void frmMain::switchToView(ViewPage view)
{
    switch (view) {
    case ViewPage::SystemConfiguration: mnuSysConfig_Click(); break;
    case ViewPage::ConfigurationWizards: mnuConWizard_Click(); break;
    case ViewPage::DataAssemblies: mnuDataAssemblies_Click(); break;
    case ViewPage::Expert: mnuExpertView_Click(); break;
    case ViewPage::MonitorParameters: mnuMonitorParams_Click(); break;
    default: break; // no command brings pages 2 to 4 to the front
    }
}

// An empty name is caught because a search without a name can match the first action it meets. An
// unknown name gives null as well, so callers have to test the result.
QAction* frmMain::action(const QString& name) const { return name.isEmpty() ? nullptr : findChild<QAction*>(name); }

QMenu* frmMain::menu(const QString& name) const { return name.isEmpty() ? nullptr : findChild<QMenu*>(name); }

// Panel 2 is the connection state; every other number means the first panel.
void frmMain::setStatusText(int panel, const QString& text) { (panel == 2 ? panel2_ : panel1_)->setText(text); }

QString frmMain::statusText(int panel) const { return (panel == 2 ? panel2_ : panel1_)->text(); }

void frmMain::setBusy(bool busy)
{
    // Qt keeps override pointers on a stack, so each one set must be taken off exactly once. The
    // flag sees to that: two calls with true and one with false set and restore it once. The calls
    // do not nest, so the first false ends the busy state however many times true was given.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMain::setCaptionForView(const QString& titleKey)
{
    setWindowTitle(LangText(QStringLiteral("MAIN45")) + QLatin1Char(' ') + LangText(titleKey)
                   + State().file.CaptionFileSuffix);
}

void frmMain::pressViewButton(int index)
{
    // Marks one view button and clears the other four; an index outside 5 to 9 clears all five.
    // The repaint that follows draws the toolbar at once, before a slow load of the view keeps the
    // event loop from doing it.
    for (int i = 5; i <= 9; ++i)
        buttons_[i]->setChecked(i == index);
    Toolbar1->repaint();
}

void frmMain::setConfigurationItemsEnabled(bool enabled)
{
    // Hidden whichever way the call goes. System Configuration is not in the list below, so that
    // view stays within reach while no configuration is there to work on.
    mnuCompleteContents->setVisible(false);
    for (QAction* a : {mnuConWizard, mnuDataAssemblies, mnuDeviceDrivers, mnuExpertView, mnuDiagnostics,
                       mnuMonitorParams, mnuSave, mnuSaveAs})
        a->setEnabled(enabled);
}

void frmMain::setButton15ByFileType()
{
    // The device file button depends on the module in the bus slot: a driver entry with an empty
    // File_Type, or none found, disables it.
    buttons_[15]->setEnabled(
        !Load_Driver_Lookup(Slots().SlotModuleType[BusSlot], QStringLiteral("File_Type")).isEmpty());
}

void frmMain::enableViewButtons(bool enabled)
{
    // The loop sets button 15 like the others, and only then does the file type have its say, so
    // the order must stay. When disabling, no driver is looked up.
    for (int i = 5; i <= 15; ++i)
        buttons_[i]->setEnabled(enabled);
    if (enabled)
        setButton15ByFileType();
}

// ------------------------------------------------------------------ view switches

void frmMain::mnuSysConfig_Click()
{
    try {
        pressViewButton(5);
        setCaptionForView(QStringLiteral("ML2"));
        // Save and Save As start disabled at every switch to this view and are given back below
        // only if there is something to save.
        for (QAction* a : {mnuPrint, mnuPrintPreview, mnuSave, mnuSaveAs})
            a->setEnabled(false);
        showPage(ViewPage::SystemConfiguration);
        setStatusText(1, LangText(QStringLiteral("SBAR27")));
        call(Hooks().LoadViewSystemConfiguration, "LoadViewSystemConfiguration");
        // Looks for the first of slots 1 to 9 that holds something other than the text "NULL".
        // With slot 1 at "NULL" and slot 2 filled, the loop enables both items at 2 and stops.
        // With all nine at "NULL" they stay disabled.
        for (int slot = 1; slot <= 9; ++slot) {
            if (Slots().SlotModuleType[slot] != QLatin1String("NULL")) {
                mnuSave->setEnabled(true);
                mnuSaveAs->setEnabled(true);
                break;
            }
        }
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuSysConfigClickHandler"));
    }
}

void frmMain::mnuConWizard_Click()
{
    try {
        pressViewButton(6);
        // The recipe is brought up to date before the view's loader reads it. This handler does
        // not clear the flag itself; mnuDataAssemblies_Click does.
        if (Flags().SystemChanged)
            DocumentOps::reloadChangedRecipe();
        setCaptionForView(QStringLiteral("ML3"));
        mnuSave->setEnabled(true);
        mnuSaveAs->setEnabled(true);
        showPage(ViewPage::ConfigurationWizards);
        setStatusText(1, LangText(QStringLiteral("SBAR5")));
        // The wizards view's loader leaves its module summary empty.
        call(Hooks().LoadViewWizards, "LoadViewWizards");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuConWizardClickHandler"));
    }
}

void frmMain::mnuDataAssemblies_Click()
{
    try {
        pressViewButton(7);
        setCaptionForView(QStringLiteral("ML4"));
        // The pointer comes back however the switch ends.
        BusyGuard busy(*this);
        // This view is loaded again only after a change; otherwise the page comes back as it was
        // left. The recipe is reloaded first, because the loader works on its result, and the flag
        // is cleared between the two.
        if (Flags().SystemChanged) {
            DocumentOps::reloadChangedRecipe();
            Flags().SystemChanged = false;
            call(Hooks().LoadViewDataAssembly, "LoadViewDataAssembly");
        }
        setButton15ByFileType();
        showPage(ViewPage::DataAssemblies);
        mnuPrint->setEnabled(false);
        mnuPrintPreview->setEnabled(false);
        mnuSave->setEnabled(true);
        mnuSaveAs->setEnabled(true);
        setStatusText(1, LangText(QStringLiteral("SBAR26")));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuDataAssembliesClickHandler"));
    }
}

void frmMain::mnuExpertView_Click()
{
    try {
        setCaptionForView(QStringLiteral("ML5"));
        pressViewButton(8);
        BusyGuard busy(*this);
        if (Flags().SystemChanged)
            DocumentOps::reloadChangedRecipe();
        // Raised after the test above, not before it, so that this entry does not reload on its
        // own account. From here on the flag stays up, and the next switch to the wizards, the
        // data assemblies or the expert view reloads the recipe.
        Flags().SystemChanged = true;
        mnuPrint->setEnabled(false);
        mnuPrintPreview->setEnabled(false);
        mnuSave->setEnabled(true);
        mnuSaveAs->setEnabled(true);
        showPage(ViewPage::Expert);
        setStatusText(1, LangText(QStringLiteral("SBAR6")));
        call(Hooks().LoadViewExpert, "LoadViewExpert");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuExpertViewClickHandler"));
    }
}

void frmMain::mnuMonitorParams_Click()
{
    try {
        pressViewButton(9);
        setCaptionForView(QStringLiteral("ML8"));
        BusyGuard busy(*this);
        setStatusText(1, LangText(QStringLiteral("SBAR55")));
        // As in the expert view, the raised flag makes the next view that depends on the recipe
        // reload it.
        Flags().SystemChanged = true;
        call(Hooks().LoadViewMonitorParams, "LoadViewMonitorParams");
        // Polling runs only while Work Online is ticked. The interval is the one that
        // mnuWorkOnline_Click chose last.
        if (mnuWorkOnline->isChecked())
            tmrMonParameters->start();
        else
            tmrMonParameters->stop();
        // The page comes to the front after its list has been loaded, unlike the other switches
        // that load on a shown page, so the old contents are not seen meanwhile.
        showPage(ViewPage::MonitorParameters);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuMonitorParams"));
    }
}

// ------------------------------------------------------------------ toolbar, help

void frmMain::Toolbar1_ButtonClick(int index)
{
    // The cases are the positions in ToolbarDesign. The separators, and button 17, which
    // buildToolbar hides, have no case and do nothing.
    switch (index) {
    case 1: mnuNew_Click(); break;
    case 2: mnuOpen_Click(); break;
    case 3: mnuSave_Click(); break;
    case 5: mnuSysConfig_Click(); break;
    case 6: mnuConWizard_Click(); break;
    case 7: mnuDataAssemblies_Click(); break;
    case 8: mnuExpertView_Click(); break;
    case 9: mnuMonitorParams_Click(); break;
    case 11: call(Hooks().ShowReadRecipe, "ShowReadRecipe"); break;
    case 12: call(Hooks().ShowSendRecipe, "ShowSendRecipe"); break;
    case 14: call(Hooks().ShowSummary, "ShowSummary"); break;
    case 15: ShowGSDEditor(); break;
    default: break;
    }
}

void frmMain::ShowGSDEditor()
{
    // The device file editor needs a PLC product name; while there is none, the dialog for the PLC
    // details opens instead. The editor is not opened after it in the same click.
    if (!State().PLCProductName.isEmpty())
        call(Hooks().ShowGSDEditor, "ShowGSDEditor");
    else
        call(Hooks().ShowPLCDetails, "ShowPLCDetails");
}

void frmMain::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    try {
        if (keyCode != KeyF1)
            return;
        QString topic;
        // Monitor Parameters and the pages without a command have no topic and return before any
        // help is opened. eventFilter still swallows the key for them.
        switch (currentView()) {
        case ViewPage::ConfigurationWizards: topic = QStringLiteral("Views\\WizardPage.html"); break;
        case ViewPage::Expert: topic = QStringLiteral("Views\\ExpertView.html"); break;
        case ViewPage::SystemConfiguration: topic = QStringLiteral("Views\\SystemConfiguration.html"); break;
        case ViewPage::DataAssemblies: topic = QStringLiteral("Views\\DataAssemblies.html"); break;
        default: return;
        }
        ShowHelpTopic(Paths::appPath() + QStringLiteral("\\KSDManual.chm"), topic);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainFormKeyDownHandler"));
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The filter sits on the application, so it also sees objects that are not widgets, such
        // as the native window object; for those the cast gives null and the event passes on.
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys meant for this window count, and not while a modal window is open, so F1 in a
        // dialog stays with the dialog. Returning true keeps the key from the control with the
        // focus, which would otherwise handle it a second time.
        if (w && w->window() == this && key->key() == Qt::Key_F1 && !QApplication::activeModalWidget()) {
            Form_KeyDown(KeyF1, key->modifiers());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::event(QEvent* event)
{
    // Every modal window the program opens (the start dialog, send and read,
    // the wizards, the boxes) blocks this window; its closing unblocks it,
    // whichever way it closed and whatever closed with it. A transfer
    // cancelled while it runs leaves the window disabled until it has
    // returned, and disabling it takes the focus from its controls: the
    // control that had the keys when the modal window came is kept.
    if (event->type() == QEvent::WindowBlocked)
        keysHeld_ = focusWidget();
    // Two signs of return are watched: the end of a modal window, and the window being enabled
    // again, which is what a cancelled transfer waits for.
    const bool regained =
        event->type() == QEvent::WindowUnblocked || (event->type() == QEvent::EnabledChange && isEnabled());
    // Both signs can come for one closing, so the flag folds them into one call. The zero timer
    // puts the call off until the events in progress are done and the closing window is out of the
    // way. The flag is cleared before the call, so that a new event during it can queue another.
    if (regained && !keysQueued_) {
        keysQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            keysQueued_ = false;
            takeBackTheKeys();
        });
    }
    return QMainWindow::event(event);
}

void frmMain::takeBackTheKeys()
{
    // Another window still holds the keys: the next modal window of a
    // chain, an open menu, or a window of the program's own that is in
    // front (the help).
    if (shuttingDown_ || !isVisible() || !isEnabled() || isMinimized() || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    // No active window at all is a reason to go on, not to stop: the last lines then bring this
    // window to the front.
    QWidget* const active = QApplication::activeWindow();
    if (active && active != this && active->isVisible())
        return;
    // The view in front has the keys: the control of it that had them, or
    // else its first control that takes the focus by Tab. The window
    // remembers the focus while it is inactive and gives it back when it
    // is activated.
    QWidget* const page = SSTabMain->currentWidget();
    // The page itself does not count, only controls within it that can be used now. A held control
    // that was hidden, disabled or belongs to another page fails here.
    const auto inFront = [page](const QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && page->isAncestorOf(w);
    };
    // Three steps, each tried only if the one before gave nothing: the focus the window still has,
    // the control held from before the modal window, and then the first in Tab order.
    if (page && !inFront(focusWidget()) && inFront(keysHeld_))
        keysHeld_->setFocus(Qt::OtherFocusReason);
    if (page && !inFront(focusWidget())) {
        // The focus chain is a ring through the whole window, toolbar and menus included, which is
        // why each widget is tested against the page. Coming back to the page ends the loop when
        // no control takes the focus.
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // A closing window leaves the activation to the window system, which may
    // give it to no window at all (or to one that has gone meanwhile).
    if (active != this)
        activateWindow();
}

void frmMain::mnuContents_Click()
{
    try {
        ShowHelpTopic(Paths::appPath() + QStringLiteral("\\data\\core\\") + QStringLiteral("\\QRVManual.chm"),
                      QStringLiteral("index.htm"));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuContentsClickHandler"));
    }
}

void frmMain::mnuAbout_Click()
{
    try {
        // The box lives on the stack and exec() waits for it, so it is built afresh at each call
        // and shows the language texts in force then.
        frmAbout about(this);
        about.exec();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuAboutClickHandler"));
    }
}

void frmMain::mnuOptions_Click()
{
    try {
        setStatusText(1, LangText(QStringLiteral("SBAR15")));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuOptionClickHandler"));
    }
}

void frmMain::mnuCommsProperties_Click()
{
    try {
        // Without a subsystem's own hook this reaches the default given at the top, the link's
        // properties dialog.
        call(Hooks().ShowCommsProperties, "ShowCommsProperties");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuCommsPropertiesClickHandler"));
    }
}

// ------------------------------------------------------------------ Work Online

void frmMain::mnuWorkOnline_Click()
{
    try {
        // The tick still shows the state before the click, thanks to the connection in buildMenus,
        // so a set tick here means "go offline".
        if (mnuWorkOnline->isChecked()) {
            LinkOps::closePort();
            mnuWorkOnline->setChecked(false);
            tmrMonParameters->stop();
            setStatusText(2, LangText(QStringLiteral("SBAR17")));
            call(Hooks().RelabelMonitorList, "RelabelMonitorList");
            return;
        }
        // Ticked before the port is opened and tested, so that a further click during the test is
        // taken as switching off. Every failure that ends the attempt has to clear it again.
        mnuWorkOnline->setChecked(true);
        if (currentView() == ViewPage::Expert)
            Prompt::msgBox(LangText(QStringLiteral("MAIN46")), Prompt::Information, QStringLiteral("Warning"));
        // A port that is open already (a transfer left it so) is used as it is.
        if (!LinkOps::portOpen()) {
            // Port number 3 gives "Com3:".
            const QString portName = QStringLiteral("Com") + QString::number(LinkOps::commPort()) + QLatin1Char(':');
            if (!LinkOps::openPort(portName, LinkOps::commSettings())) {
                Prompt::msgBox(LangText(QStringLiteral("START9")), Prompt::Exclamation);
                // Nothing else needs undoing at this point: the timer has not been started here
                // and the second panel has not been changed.
                mnuWorkOnline->setChecked(false);
                return;
            }
        }
        const bool answered = LinkOps::loopBackOnce();
        // Switched off again while the test waited: that click has said
        // offline and stopped the polling, and so it stays.
        if (!mnuWorkOnline->isChecked())
            return;
        if (answered) {
            setStatusText(2, LangText(QStringLiteral("SBAR3")));
            // A device that answers is polled four times a second; one that is silent is tried
            // every three seconds, so waiting for its answers does not fill the time of the
            // window. Either interval is set before the timer is started below.
            tmrMonParameters->setInterval(250);
        } else {
            // The mode stays on and the poll keeps testing: the panel says
            // so, never "Offline" beside a ticked Work Online.
            setStatusText(2, OnlineWithoutAnswerText());
            call(Hooks().RelabelMonitorList, "RelabelMonitorList");
            tmrMonParameters->setInterval(3000);
        }
        tmrMonParameters->start();
        call(Hooks().RelabelMonitorList, "RelabelMonitorList");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuWorkOnlineClickHandler"));
    }
}

void frmMain::takeOffline()
{
    // The polling stops before the port is closed, so that no tick finds the port gone. The call
    // may be made in any state: a port that is not open is left alone.
    tmrMonParameters->stop();
    setStatusText(2, LangText(QStringLiteral("SBAR17")));
    mnuWorkOnline->setChecked(false);
    if (LinkOps::portOpen())
        LinkOps::closePort();
}

// ------------------------------------------------------------------ file commands

// What they ask and write is the document commands' business.
void frmMain::mnuNew_Click() { DocumentCommands::New(); }
void frmMain::mnuOpen_Click() { DocumentCommands::Open(); }
void frmMain::mnuSave_Click() { DocumentCommands::Save(); }
void frmMain::mnuSaveAs_Click() { DocumentCommands::SaveAs(); }

void frmMain::mnuExit_Click()
{
    try {
        // Takes the same way as the close box, so closeEvent does the asking and the clean-up for
        // both.
        close();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainmnuExitClickHandler"));
    }
}

// The Diagnostics view's Print (kept hidden) and File > Print Preview (kept
// disabled): the page-setup margins, then the preview of the log.
void frmMain::cmdPrint_Click()
{
    try {
        CallHook(Hooks().SetPageSetupMargins, "SetPageSetupMargins", QStringLiteral("20"));
        setStatusText(1, QStringLiteral("Preview the Log file to be printed"));
        call(Hooks().ShowPrintPreview, "ShowPrintPreview");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMaincmdPrintClickHandler"));
    }
}

void frmMain::LoadAllViews()
{
    // Loads four of the views and sets the page margins; Monitor Parameters is not among them. One
    // try block covers the row, so a hook that throws leaves the later views unloaded.
    try {
        CallHook(Hooks().SetPageSetupMargins, "SetPageSetupMargins", QStringLiteral("20"));
        call(Hooks().LoadViewWizards, "LoadViewWizards");
        call(Hooks().LoadViewExpert, "LoadViewExpert");
        call(Hooks().LoadViewDataAssembly, "LoadViewDataAssembly");
        call(Hooks().LoadViewSystemConfiguration, "LoadViewSystemConfiguration");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainLoadAllViewsHandler"));
    }
}

void frmMain::LoadAllViewSimple()
{
    // Differs from LoadAllViews in three points: the margins are not touched, System Configuration
    // is loaded ahead of the data assemblies, and Monitor Parameters is loaded as well. An
    // exception ends the row here too.
    try {
        call(Hooks().LoadViewWizards, "LoadViewWizards");
        call(Hooks().LoadViewExpert, "LoadViewExpert");
        call(Hooks().LoadViewSystemConfiguration, "LoadViewSystemConfiguration");
        call(Hooks().LoadViewDataAssembly, "LoadViewDataAssembly");
        call(Hooks().LoadViewMonitorParams, "LoadViewMonitorParams");
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainLoadAllViewsSimpleHandler"));
    }
}

// ------------------------------------------------------------------ start dialog

void frmMain::showStartDialog()
{
    // The dialog gets a function that looks up endProgramAtOnce when it is called, not a copy, so
    // a replacement set later is used.
    frmProjectWizard dialog(this, [this] { endProgramAtOnce(); });
    dialog.exec();
}

void frmMain::openCommandLineFile()
{
    // Uses the dialog's own open routine without running the dialog by exec(). The recipe option
    // has to be chosen first, as cmdGo_Click then acts as if the user had picked it and pressed
    // the button.
    frmProjectWizard dialog(this, [this] { endProgramAtOnce(); });
    dialog.optRecipe->setChecked(true);
    dialog.cmdGo_Click();
}

// ------------------------------------------------------------------ shutdown

bool frmMain::Form_Unload()
{
    try {
        // Asked before anything is released: a refusal leaves the port open and the log running,
        // so the user can work on as before.
        if (!DocumentCommands::MayClose())
            return false;
        if (LinkOps::portOpen())
            LinkOps::closePort();
        State().diagnosticsLog.close();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainFormUnloadHandler"));
        // An error during the clean-up is reported but does not hold the window back: the log is
        // closed here, since the throw may have skipped the line above, and the result is still
        // true.
        State().diagnosticsLog.close();
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Once the shutdown has begun, a further close event is accepted without finishing edits or
    // asking about the document again.
    if (shuttingDown_) {
        event->accept();
        return;
    }
    // The close box is a command too: an open edit is stored first, and a
    // refused one keeps the window.
    if (!finishEdit() || !Form_Unload()) {
        event->ignore();
        return;
    }
    // Set before endProgram is called, because quitting can send this window another close event.
    // takeBackTheKeys reads it too and leaves the focus alone from now on.
    shuttingDown_ = true;
    event->accept();
    if (endProgram)
        endProgram();
}
