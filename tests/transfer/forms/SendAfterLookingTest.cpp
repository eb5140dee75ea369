// Looking at the Expert View changes nothing that is sent: every sample
// configuration, in the locales it opens in, is opened and sent to the
// scripted device over a pty; then opened again, every node of the expert
// tree clicked (the module, class and instance nodes of every module, so
// every class and instance fill runs), and sent again. The second send
// writes the same frames and leaves nothing out.
#include "platform/forms/MainHooks.h"
#include "expert/forms/ExpertView.h"
#include "link/LinkState.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/TestViewHost.h"
#include "transfer/support/TransferFixture.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <gtest/gtest.h>

// Names a sample in a failure message.
static void PrintTo(const SampleOpening& s, std::ostream* os)
{
    *os << s.file.toStdString() << " with \"" << s.separator.toStdString() << "\"";
}

namespace {

class SendAfterLooking : public TransferTest, public ::testing::WithParamInterface<SampleOpening> {
protected:
    void TearDown() override
    {
        Hooks() = MainHooks {};
        TransferTest::TearDown();
    }

    void open()
    {
        inst.prompter.clear();
        ASSERT_TRUE(OpenSample(inst.install, GetParam()).opened());
        // The device answers for the sample's bus module with its identity.
        const SlotTables& tables = Slots();
        for (qint32 p = tables.SlotFirstDescriptor[BusSlot]; p >= 1 && p <= tables.SlotLastDescriptor[BusSlot]; ++p) {
            const DescriptorPtr d = LiveDescriptors().Item(p);
            if (d->Class == 15 && d->parameter_address == 9)
                device.setReg(0x60, 0xEF09, quint16(d->default_value.toUInt()));
        }
    }

    struct Sent {
        SendOutcome outcome;
        QStringList skipped; // one line per parameter left out
        QStringList frames;
    };
    Sent sendAndRecord()
    {
        device.clearRequests();
        const SendResult r = send();
        Sent out {r.outcome, r.skipped, framesWithoutCrc()};
        // A frame tried again over the pty, when a reply came late, counts once.
        out.frames.erase(std::unique(out.frames.begin(), out.frames.end()), out.frames.end());
        return out;
    }

    // Clicks every node of the expert tree, as the user would one by one.
    int visitEveryNode()
    {
        Hooks() = MainHooks {};
        InstallExpertView();
        TestViewHost host;
        host.action("mnuWorkOnline")->setCheckable(true);
        host.action("mnuShowAll")->setCheckable(true);
        host.show();
        host.switchToView(ViewPage::Expert);
        ExpertView& view = ExpertView::of(host);
        QList<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(view.tree()); *it; ++it)
            nodes << *it;
        for (QTreeWidgetItem* node : nodes) {
            view.tree()->setCurrentItem(node);
            view.trvExpert_Click();
            QApplication::processEvents();
        }
        return int(nodes.size());
    }
};

TEST_P(SendAfterLooking, VisitingEveryExpertNodeChangesNoFrameOfTheSend)
{
    open();
    const Sent unseen = sendAndRecord();
    EXPECT_TRUE(unseen.skipped.isEmpty()) << unseen.skipped.join("; ").toStdString();

    open();
    EXPECT_GT(visitEveryNode(), 1);
    const Sent seen = sendAndRecord();
    EXPECT_EQ(seen.outcome, unseen.outcome) << progress.status.toStdString();
    EXPECT_TRUE(seen.skipped.isEmpty()) << "left out: " << seen.skipped.join("; ").toStdString();
    EXPECT_EQ(seen.frames.size(), unseen.frames.size());
    EXPECT_EQ(seen.frames, unseen.frames);
}

INSTANTIATE_TEST_SUITE_P(Samples, SendAfterLooking, ::testing::ValuesIn(SampleOpenings()), [](const auto& info) {
    std::string name = info.param.file.toStdString();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name + (info.param.separator == "," ? "_Eu" : "_En");
});

} // namespace
