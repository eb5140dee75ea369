#pragma once
// What a view needs of the window that hosts it: the page it fills, the
// status bar, the busy pointer, the enabling of the view items and buttons,
// the menus and context menus it shows, and the switch to another view. The
// main window implements it; a view never includes the main window, and a
// test hosts a view in a small window of its own.
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// The views of the main window, by their page in the page container.
enum class ViewPage : int {
    ConfigurationWizards = 0,
    Expert = 1,
    Diagnostics = 2,
    DeviceDrivers = 3,
    Contents = 4,
    SystemConfiguration = 5,
    DataAssemblies = 6,
    MonitorParameters = 7,
};

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The empty page a view fills with its own widgets (it owns them).
    virtual QWidget* page(ViewPage view) const = 0;
    // The view in front; a switch to another view, as its menu item does
    // (caption, buttons, history, loading).
    virtual ViewPage currentView() const = 0;
    virtual void switchToView(ViewPage view) = 0;
    // A page to the front without a switch (no caption, buttons or loading),
    // as the start dialog and File > Open show System Configuration.
    virtual void showPage(ViewPage view) = 0;
    // Every view rebuilt: after an open applied its document (with the
    // page-setup margins), and the simple form after the openers and a read.
    virtual void loadAllViews() = 0;
    virtual void loadAllViewSimple() = 0;

    // Status bar panels 1 and 2.
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;

    // The busy (hourglass) pointer; prefer BusyGuard, which always restores it.
    virtual void setBusy(bool busy) = 0;
    virtual bool isBusy() const = 0;

    // The view items and File > Save / Save As; the view buttons.
    virtual void setConfigurationItemsEnabled(bool enabled) = 0;
    virtual void enableViewButtons(bool enabled) = 0;

    // Menu items and menus by the names the program uses ("mnuRename",
    // "mnuShowAll", "mnuSystemModules", ...); null for a name it lacks.
    virtual QAction* action(const QString& name) const = 0;
    virtual QMenu* menu(const QString& name) const = 0;

    // The window dialogs opened by a view are centred on.
    virtual QWidget* window() const = 0;

    // An open editor holds what the user sees: no command of the window acts
    // past it. A view with editors gives how its open edit is finished (the
    // typed text or picked entry stored, or refused with the editor's message
    // and the editor left open: false). finishEdit, the first step of every
    // command (menu item, key, toolbar button, the close box), finishes the
    // edit of the view in front; false: the command stops and does nothing.
    virtual void setEditFinisher(ViewPage view, std::function<bool()> finish) = 0;
    virtual bool finishEdit() = 0;
};

// Busy pointer and status text for one command: set on construction, the
// pointer and panel 1's previous text restored on every way out (a newer
// text that the command showed meanwhile stays).
class BusyGuard {
public:
    BusyGuard(ViewHost& host, const QString& status = {})
        : host_(host), wasBusy_(host.isBusy()), status_(status), oldStatus_(host.statusText(1)),
          setStatus_(!status.isNull())
    {
        host_.setBusy(true);
        if (setStatus_)
            host_.setStatusText(1, status);
    }
    ~BusyGuard()
    {
        if (setStatus_ && host_.statusText(1) == status_)
            host_.setStatusText(1, oldStatus_);
        host_.setBusy(wasBusy_);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    ViewHost& host_;
    bool wasBusy_;
    QString status_, oldStatus_;
    bool setStatus_;
};
