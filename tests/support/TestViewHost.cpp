/*
 * Stands in for the main window so that views can be loaded and driven without it. A view's value
 * serves directly as the index of its page and of its edit finisher, so switchToView, showPage and
 * finishEdit agree on one current view. switchToView records the request, shows the page and then
 * runs the installed loader, which therefore finds its page already current.
 */
#include "support/TestViewHost.h"

#include "platform/forms/MainHooks.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

TestViewHost::TestViewHost()
{
    pages_ = new QStackedWidget(this);
    for (int k = 0; k < 8; ++k)
        pages_->addWidget(new QWidget(pages_));
    setCentralWidget(pages_);
    resize(1000, 700);
}

TestViewHost::~TestViewHost() = default;

QWidget* TestViewHost::page(ViewPage view) const { return pages_->widget(static_cast<int>(view)); }

void TestViewHost::switchToView(ViewPage view)
{
    switches << view;
    showPage(view);
    // The view's loader rebuilds its page, as the main window's switch does.
    const std::function<void(ViewHost&)>* loader = nullptr;
    switch (view) {
    case ViewPage::SystemConfiguration: loader = &Hooks().LoadViewSystemConfiguration; break;
    case ViewPage::ConfigurationWizards: loader = &Hooks().LoadViewWizards; break;
    case ViewPage::Expert: loader = &Hooks().LoadViewExpert; break;
    case ViewPage::DataAssemblies: loader = &Hooks().LoadViewDataAssembly; break;
    case ViewPage::MonitorParameters: loader = &Hooks().LoadViewMonitorParams; break;
    default: break;
    }
    // Both tests are needed: loader is null for a view without a hook here, and the hook itself
    // may be an empty function, which would throw when called.
    if (loader && *loader)
        (*loader)(*this);
}

void TestViewHost::showPage(ViewPage view)
{
    current_ = view;
    pages_->setCurrentIndex(static_cast<int>(view));
}

void TestViewHost::setEditFinisher(ViewPage view, std::function<bool()> finish)
{
    finishers_[static_cast<int>(view)] = std::move(finish);
}

bool TestViewHost::finishEdit()
{
    const std::function<bool()>& finish = finishers_[static_cast<int>(current_)];
    // A view with no finisher counts as finished.
    return !finish || finish();
}

void TestViewHost::setStatusText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 2)
        status_[panel] = text;
}

QString TestViewHost::statusText(int panel) const { return panel >= 1 && panel <= 2 ? status_[panel] : QString(); }

QAction* TestViewHost::action(const QString& name) const
{
    // The reference points into the hash, so assigning to it stores the new action for later calls
    // by the same name.
    auto*& a = actions_[name];
    if (!a) {
        a = new QAction(name, const_cast<TestViewHost*>(this));
        a->setObjectName(name);
    }
    return a;
}

QMenu* TestViewHost::menu(const QString& name) const
{
    auto*& m = menus_[name];
    if (!m) {
        m = new QMenu(const_cast<TestViewHost*>(this));
        m->setObjectName(name);
    }
    return m;
}
