#pragma once
// A window that hosts views in form tests: eight empty pages, two status
// panels, a busy flag, named actions and menus made on first request, a
// switch that runs the view's installed loader, and a record of the view
// switches, view rebuilds and enabling calls.
#include "platform/forms/ViewHost.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>

class QStackedWidget;

class TestViewHost : public QMainWindow, public ViewHost {
public:
    TestViewHost();
    ~TestViewHost() override;

    QWidget* page(ViewPage view) const override;
    ViewPage currentView() const override { return current_; }
    void switchToView(ViewPage view) override;
    void showPage(ViewPage view) override;
    void loadAllViews() override { ++allViewLoads; }
    void loadAllViewSimple() override { ++simpleViewLoads; }
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setBusy(bool busy) override { busy_ = busy; }
    bool isBusy() const override { return busy_; }
    void setConfigurationItemsEnabled(bool enabled) override { itemsEnabled = enabled; }
    void enableViewButtons(bool enabled) override { buttonsEnabled = enabled; }
    QAction* action(const QString& name) const override;
    QMenu* menu(const QString& name) const override;
    QWidget* window() const override { return const_cast<TestViewHost*>(this); }
    void setEditFinisher(ViewPage view, std::function<bool()> finish) override;
    bool finishEdit() override;

    QList<ViewPage> switches; // every switchToView, in order
    int allViewLoads = 0, simpleViewLoads = 0;
    bool itemsEnabled = false;
    bool buttonsEnabled = false;

private:
    QStackedWidget* pages_;
    ViewPage current_ = ViewPage::SystemConfiguration;
    QString status_[3];
    bool busy_ = false;
    mutable QHash<QString, QAction*> actions_;
    mutable QHash<QString, QMenu*> menus_;
    std::function<bool()> finishers_[8];
};
