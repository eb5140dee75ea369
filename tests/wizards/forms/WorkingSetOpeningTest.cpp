// A loop wizard opened from the wizards view builds its working set with the
// busy pointer of the view's host on while it runs, a one-loop module and a
// three-loop module alike from their current values.
#include "platform/forms/MainHooks.h"
#include "model/ProgramState.h"
#include "support/TestViewHost.h"
#include "wizards/WizardState.h"
#include "wizards/WorkingSet.h"
#include "wizards/forms/WizardLaunchers.h"
#include "wizards/forms/WizardsView.h"
#include "wizards/support/WizardFixtures.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class BusyRecordingHost : public TestViewHost {
public:
    void setBusy(bool busy) override
    {
        pointer << busy;
        TestViewHost::setBusy(busy);
    }
    QVector<bool> pointer;
};

TEST(WorkingSetOpening, TheLoopWizardsOpeningBuildsItsSetWithTheHostsBusyPointer)
{
    SampleConfiguration sample;
    ASSERT_TRUE(sample.open("full-system.qrv"));
    Hooks() = MainHooks {};
    InstallWizardsView();
    // The loop wizard's opening as its form makes it: the loop count is the
    // seventh character of the node key.
    QVector<bool> busyWhileOpen;
    Launchers().byKind[WizardKind::LoopConfiguration] = [&](ViewHost& host, const QString&) {
        LoadLoopWizardWorkingSet();
        busyWhileOpen << host.isBusy();
    };
    BusyRecordingHost host;
    WizardsView& view = WizardsView::of(host);
    view.LoadViewWizards();

    struct Case {
        const char* key;
        qint16 slot;
        const char* why;
    };
    for (const Case c : {Case {"TCMSGL100000_WIZ_LOOPCONFIG-1", 1, "one loop: the live values"},
                         Case {"TCMTRI300000_WIZ_LOOPCONFIG-4", 4, "three loops: the live values too"}}) {
        SCOPED_TRACE(c.why);
        host.pointer.clear();
        QTreeWidgetItem* node = view.node(c.key);
        ASSERT_TRUE(node);
        view.tree()->setCurrentItem(node);
        view.trvWizards_DblClick();
        EXPECT_EQ(host.pointer, (QVector<bool> {true, false}));
        EXPECT_FALSE(Wizards().setBusyPointer) << "the hook lives while the wizard is open";
        const coll_Descriptor& set = *WorkingSetOf(WizardSet::Loop);
        const qint32 first = Slots().SlotFirstDescriptor[c.slot];
        ASSERT_EQ(set.Count(), Slots().SlotLastDescriptor[c.slot] - first + 1);
        // Record 10: the configuration's value (for the three-loop module
        // its "Type T", not the driver's "Type K").
        const DescriptorPtr live = LiveDescriptors().Item(first + 9);
        const DescriptorPtr copy = WorkingSetItem(set, 10);
        EXPECT_EQ(copy->Module, c.slot);
        EXPECT_NE(copy, live);
        EXPECT_EQ(copy->default_value, live->default_value);
        if (c.slot == 4)
            EXPECT_EQ(live->default_value, "Type T");
    }
    EXPECT_EQ(busyWhileOpen, (QVector<bool> {false, false}));
    EXPECT_EQ(sample.prompter.shown.size(), 0);
    Hooks() = MainHooks {};
}

} // namespace
