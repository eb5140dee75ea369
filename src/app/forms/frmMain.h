#pragma once
// The main window: menus, the main toolbar, the status bar and the page
// container whose pages are the views; the view switches, the file
// commands, Work Online, help and the shutdown. It hosts the views of the
// other subsystems through ViewHost: each view fills its own page.
#include "platform/forms/ViewHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QVector>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolBar;
class QWidget;

class frmMain : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    // The set-up runs here; splashStatus receives its progress texts.
    explicit frmMain(std::function<void(const QString&)> splashStatus = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // The files of the main toolbar's pictures, resolved.
    static QStringList ToolbarPicturePaths();

    // ---- views (the switches)
    void mnuSysConfig_Click();
    void mnuConWizard_Click();
    void mnuDataAssemblies_Click();
    void mnuExpertView_Click();
    void mnuMonitorParams_Click();
    int MainView() const; // the page in front, as a number

    // ---- file commands
    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuExit_Click();
    void LoadAllViews();
    void LoadAllViewSimple();
    void cmdPrint_Click();

    // ---- settings, help
    void mnuWorkOnline_Click();
    void mnuCommsProperties_Click();
    void mnuOptions_Click();
    void mnuAbout_Click();
    void mnuContents_Click();
    void Toolbar1_ButtonClick(int index);
    void ShowGSDEditor();
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);

    // ---- ViewHost
    QWidget* page(ViewPage view) const override;
    ViewPage currentView() const override;
    void switchToView(ViewPage view) override;
    void showPage(ViewPage view) override;
    void loadAllViews() override { LoadAllViews(); }
    void loadAllViewSimple() override { LoadAllViewSimple(); }
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setBusy(bool busy) override;
    bool isBusy() const override { return busy_; }
    // View items (the eight of the start dialog) and File > Save / Save As.
    void setConfigurationItemsEnabled(bool enabled) override;
    // Buttons 5 to 15 on or off; then 15 by the bus module's "File_Type".
    void enableViewButtons(bool enabled) override;
    QAction* action(const QString& name) const override;
    QMenu* menu(const QString& name) const override;
    QWidget* window() const override { return const_cast<frmMain*>(this); }
    void setEditFinisher(ViewPage view, std::function<bool()> finish) override;
    bool finishEdit() override;

    void setButton15ByFileType();

    // ---- the start dialog (at start-up, after New, for a command-line file)
    void showStartDialog();
    void openCommandLineFile();

    // The end of the program (after the shutdown steps); replaced by tests.
    std::function<void()> endProgram;
    // What the start dialog's Exit ends the program with; replaced by tests.
    std::function<void()> endProgramAtOnce;

    // Menu items and toolbar buttons, by the names the program uses.
    QMenu *mnuFile, *mnuEdit, *mnuView, *mnuSettings, *mnuHelp;
    QAction *mnuNew, *mnuOpen, *mnuSave, *mnuSaveAs, *mnuPrintPreview, *mnuPrint, *mnuInternetUpdate, *mnuExit;
    QAction* mnuFind;
    QAction *mnuCompleteContents, *mnuSysConfig, *mnuConWizard, *mnuDataAssemblies, *mnuExpertView, *mnuMonitorParams,
        *mnuDiagnostics, *mnuDeviceDrivers;
    QAction *mnuWorkOnline, *mnuShowAll, *mnuCommsProperties, *mnuOptions;
    QAction *mnuContents, *mnuAbout;
    // Context menus shown by the views.
    QMenu *mnuSystemModules, *mnuDADelete, *mnuMPDelete;
    QAction *mnuRename, *mnuDelete, *mnuDeletePar, *mnuDeleteMPar;
    QToolBar* Toolbar1;
    // Toolbar buttons by index 1 to 17 (separators included).
    QAction* button(int index) const { return buttons_.at(index); }
    QTimer* tmrMonParameters;
    QStackedWidget* SSTabMain;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildPages();
    void Form_Load();
    bool Form_Unload(); // false: the window stays open
    void setCaptionForView(const QString& titleKey);
    void pressViewButton(int index);
    void takeOffline();
    void call(const std::function<void(ViewHost&)>& hook, const char* name);
    // How every command of the menus, keys and toolbar runs: the open edit
    // of the view in front finished first (finishEdit); a refused edit stops
    // the command.
    void command(const std::function<void()>& run);
    // The keys back to the window once no modal window blocks it any more
    // (a dialog or box closed, however it went) or it is enabled again: the
    // window active and the view in front holding the focus. Queued, so
    // that a chain of closing windows has ended first.
    void takeBackTheKeys();
    bool keysQueued_ = false;
    // The control that had the keys when another window took them: the
    // window forgets its focus when it is disabled meanwhile (a transfer
    // cancelled while it runs), and gets it back from here.
    QPointer<QWidget> keysHeld_;

    std::function<void(const QString&)> splashStatus_;
    QVector<QAction*> buttons_;
    QLabel *panel1_, *panel2_;
    bool busy_ = false;
    bool shuttingDown_ = false;
    std::function<bool()> finishers_[8];
};
