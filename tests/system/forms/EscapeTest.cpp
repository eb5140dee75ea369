// Esc on every Yes/No question of the program, with the real message boxes
// offscreen: the box stays open (Esc and the close box choose nothing), then
// No is clicked and nothing has changed. A box with Cancel takes Esc as
// Cancel, which changes nothing either.
#include "system/support/SystemFixture.h"

#include "platform/forms/MainHooks.h"
#include "app/forms/frmMain.h"
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorParameters.h"
#include "drivers/ParameterKey.h"
#include "assemblies/Placement.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/forms/frmProjectWizard.h"
#include "support/EscapeDriver.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Button = QMessageBox::StandardButton;

QString text(const char* key) { return LangText(QString::fromLatin1(key)); }

class EscapeOnQuestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
        ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
        Flags().ConfigurationModified = false;
    }
    QStringList system() const
    {
        QStringList out;
        for (int s = 1; s <= 9; ++s)
            out << Slots().SlotModuleType[s] + "/" + Slots().SlotModuleName[s];
        return out;
    }

    SystemInstallation inst;
    RealBoxes boxes; // installed after the installation's scripted prompter
};

TEST_F(EscapeOnQuestions, SystemCommands)
{
    const QStringList before = system();
    const qint32 count = LiveDescriptors().Count();

    // Delete the module of slot 1?
    bool deleted = true;
    ExpectStayedOpen(EscOnEveryBox([&] { deleted = DeleteModule(1); }, {Button::No}), {text("MAIN53")});
    EXPECT_FALSE(deleted);

    // Replace the bus module?
    ReplaceAnswer answer = ReplaceAnswer::Fit;
    const QString busNode = Slots().SlotModuleName[9] + " [ " + Samples::EtherNetIP + " ]";
    ExpectStayedOpen(EscOnEveryBox([&] { answer = AskReplace(Samples::Profibus, 9, busNode); }, {Button::No}),
                     {text("SYS11")});
    EXPECT_EQ(answer, ReplaceAnswer::No);

    // Replace a loop module? Yes; and its confirmation.
    const QString loopNode = Slots().SlotModuleName[1] + " [ " + Samples::SingleLoop + " ]";
    ExpectStayedOpen(EscOnEveryBox([&] { answer = AskReplace(Samples::ThreeLoop, 1, loopNode); }, {Button::No}),
                     {text("SYS11")});
    EXPECT_EQ(answer, ReplaceAnswer::No);
    ExpectStayedOpen(
        EscOnEveryBox([&] { answer = AskReplace(Samples::ThreeLoop, 1, loopNode); }, {Button::Yes, Button::No}),
        {text("SYS11"), text("MAIN53")});
    EXPECT_EQ(answer, ReplaceAnswer::NoToConfirm);

    EXPECT_EQ(system(), before);
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Enter alone on every question that destroys something (delete a module,
// replace the bus or a loop module, replace a file) chooses No: nothing goes.
TEST_F(EscapeOnQuestions, EnterOnADestructiveQuestionDestroysNothing)
{
    const QStringList before = system();
    const qint32 count = LiveDescriptors().Count();
    auto startsWith = [](const QStringList& seen, const QStringList& texts) {
        if (seen.size() != texts.size())
            return false;
        for (int i = 0; i < seen.size(); ++i)
            if (!seen[i].startsWith(texts[i]))
                return false;
        return true;
    };

    bool deleted = true;
    EXPECT_TRUE(startsWith(EnterOnEveryBox([&] { deleted = DeleteModule(1); }), {text("MAIN53")}));
    EXPECT_FALSE(deleted);

    ReplaceAnswer answer = ReplaceAnswer::Fit;
    const QString busNode = Slots().SlotModuleName[9] + " [ " + Samples::EtherNetIP + " ]";
    const QStringList busBoxes = EnterOnEveryBox([&] { answer = AskReplace(Samples::Profibus, 9, busNode); });
    ASSERT_EQ(busBoxes.size(), 1);
    EXPECT_TRUE(busBoxes[0].startsWith(text("SYS11")));
    EXPECT_TRUE(busBoxes[0].endsWith("?")) << busBoxes[0].toStdString();
    EXPECT_EQ(answer, ReplaceAnswer::No);

    const QString loopNode = Slots().SlotModuleName[1] + " [ " + Samples::SingleLoop + " ]";
    EXPECT_TRUE(
        startsWith(EnterOnEveryBox([&] { answer = AskReplace(Samples::ThreeLoop, 1, loopNode); }), {text("SYS11")}));
    EXPECT_EQ(answer, ReplaceAnswer::No);

    // Save As onto an existing file: Enter keeps the file, and the dialog,
    // shown again, is cancelled.
    frmMain m;
    m.show();
    const QString existing = inst.install.write("data/kept.qrv", "kept");
    boxes.answerFile(existing);
    boxes.answerFile(QString());
    EXPECT_TRUE(startsWith(EnterOnEveryBox([&] { m.mnuSaveAs_Click(); }), {text("SAVE1")}));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    EXPECT_EQ(system(), before);
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(EscapeOnQuestions, FileCommandsAndTheStartDialog)
{
    frmMain m;
    bool ended = false, endedAtOnce = false;
    m.endProgram = [&] { ended = true; };
    m.endProgramAtOnce = [&] { endedAtOnce = true; };
    m.show();
    const QStringList before = system();
    const qint32 count = LiveDescriptors().Count();

    // Start a new configuration? (nothing modified)
    ExpectStayedOpen(EscOnEveryBox([&] { m.mnuNew_Click(); }, {Button::No}), {text("MA7")});

    // Replace the file? (Save As onto an existing file), then the dialog is cancelled.
    const QString existing = inst.install.write("data/kept.qrv", "kept");
    boxes.answerFile(existing);
    boxes.answerFile(QString());
    ExpectStayedOpen(EscOnEveryBox([&] { m.mnuSaveAs_Click(); }, {Button::No}), {text("SAVE1")});
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    // Leave the program? (the start dialog's Exit, reached by Esc on the dialog)
    {
        frmProjectWizard start(&m, m.endProgramAtOnce);
        start.show();
        ExpectStayedOpen(EscOnEveryBox([&] { QTest::keyClick(&start, Qt::Key_Escape); }, {Button::No}),
                         {text("SEL22")});
        EXPECT_TRUE(start.isVisible());
    }
    EXPECT_FALSE(endedAtOnce);

    // Save the changes? (Yes, No, Cancel): Esc is Cancel, for New and for closing.
    Flags().ConfigurationModified = true;
    for (auto command : {std::function<void()>([&] { m.mnuNew_Click(); }), std::function<void()>([&] { m.close(); })}) {
        const auto seen = EscOnEveryBox(command);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].text, text("MA5"));
        EXPECT_FALSE(seen[0].stayedOpen); // Esc answered Cancel
    }
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Flags().ConfigurationModified);

    EXPECT_EQ(system(), before);
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
}

TEST_F(EscapeOnQuestions, DataAssembliesAndTheMonitorList)
{
    BuildDataAssemblyTrees();
    auto key = [](int record, bool bit) {
        return MakeParameterKey(1, QString::number(record), "Control", 0, bit, bit ? "Autotune" : "Setpoint", "RW");
    };
    auto keyOf = [](Area area, NodeRef n) { return AssemblyTrees().tree(area).keyOf(n); };
    // A word on read word 10, a bit-populated read word 5 and write word 3.
    DropOnAssembly(Area::Read, NodeRef::wordSlot(10), key(5, false));
    EscOnEveryBox([&] { DropOnAssembly(Area::Read, NodeRef::wordSlot(5), key(7, true)); }, {Button::Yes});
    EscOnEveryBox([&] { DropOnAssembly(Area::Write, NodeRef::wordSlot(3), key(7, true)); }, {Button::Yes});
    const QString word10 = keyOf(Area::Read, NodeRef::wordSlot(10));
    ASSERT_TRUE(word10.contains("ChangedWord")) << word10.toStdString();
    ASSERT_TRUE(keyOf(Area::Read, NodeRef::wordSlot(5)).startsWith("BitWord"));
    ASSERT_TRUE(keyOf(Area::Write, NodeRef::wordSlot(3)).startsWith("BitWord"));

    struct Question {
        const char* why;
        Area area;
        NodeRef target;
        QString dragged;
        QString box;
    };
    const Question questions[] = {
        {"replace the word's parameter", Area::Read, NodeRef::wordSlot(10), key(6, false), text("MAIN19")},
        {"make the word bit-populated", Area::Read, NodeRef::wordSlot(11), key(7, true), text("MAIN13")},
        {"a word onto a bit", Area::Read, NodeRef::bitNode(5, 3), key(6, false), text("MAIN15")},
        {"a word onto a bit-populated word", Area::Read, NodeRef::wordSlot(5), key(6, false), text("MAIN15")},
        {"the same on the write side", Area::Write, NodeRef::wordSlot(3), key(6, false),
         "Do you want to convert this register back into Word?"},
    };
    for (const auto& q : questions) {
        SCOPED_TRACE(q.why);
        const QString before = keyOf(q.area, q.target);
        DropOutcome out;
        ExpectStayedOpen(EscOnEveryBox([&] { out = DropOnAssembly(q.area, q.target, q.dragged); }, {Button::No}),
                         {q.box});
        EXPECT_FALSE(out.placed);
        EXPECT_EQ(keyOf(q.area, q.target), before);
    }

    // Replace a monitored parameter? (the drops above mark the configuration
    // modified before they ask, as their rules say)
    Flags().ConfigurationModified = false;
    EnsureMonitorList();
    const MonitorEntry used {"0_ReadParam-" + key(5, false), "Zone 1 -> Setpoint"};
    State().trvReadParams->set(3, used);
    ExpectStayedOpen(EscOnEveryBox([&] { DropOnMonitorList(4, key(6, false), "Setpoint", false); }, {Button::No}),
                     {text("MAIN19")});
    EXPECT_EQ(State().trvReadParams->nodes()[3].key, used.key);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace
