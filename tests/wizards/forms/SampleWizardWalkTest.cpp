// Every sample configuration of the installation, in the "En" and the "Eu"
// variant, opened as the start dialog does; on every fitted module each
// wizard its node in the wizards tree offers is opened offscreen and walked
// screen by screen as a user who only looks: no list or box that the
// module's driver fills is empty, Finish stores nothing, no message box
// comes up. A sample opened in the other variant names its numbers of
// decimal places once, in the open's box, and is walked all the same. The loop wizard is walked once for each loop of
// the module. The send, read and clone nodes are left out: they show no driver value, and their last step talks to the
// device or changes the slots. The calibration wizard is looked at up to its access code; the calibration itself needs
// the device. A later loop of a module with several loops is looked at and
// cancelled.
#include "devicefiles/forms/WizPLCDetails.h"
#include "fieldbus/BusWizards.h"
#include "fieldbus/forms/BusWizardDialog.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/TempInstallation.h"
#include "support/SampleOpenings.h"
#include "support/WizardWalk.h"
#include "wizards/WizardsTree.h"
#include "wizards/forms/HeaterCurrentWizard.h"
#include "wizards/forms/LoopCalibrationWizard.h"
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/OutputConfigurationWizard.h"
#include "wizards/support/WizardFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The sample configurations, as the installation holds them.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    for (const QString& f : QDir(TempInstallation::sourceData()).entryList({"*.qrv"}, QDir::Files))
        files.push_back(f.toStdString());
    return files;
}

class SampleWizards : public ::testing::TestWithParam<std::tuple<std::string, const char*>> {
protected:
    // What one walk left behind, "" when nothing is wrong.
    QString afterWalk(const QString& what, const QStringList& before, const QStringList& empty, bool accepted)
    {
        QStringList wrong;
        if (!empty.isEmpty())
            wrong << "empty: " + empty.join(", ");
        if (!accepted)
            wrong << "Finish did not close the window";
        if (const QStringList changed = ChangedValues(before); !changed.isEmpty())
            wrong << "stored: " + changed.join(", ");
        if (Flags().ConfigurationModified)
            wrong << "marked modified";
        if (!sample->prompter.shown.isEmpty())
            wrong << "boxes: " + sample->prompter.boxTexts().join(" / ");
        sample->prompter.shown.clear();
        return wrong.isEmpty() ? QString() : what + ": " + wrong.join("; ");
    }

    // Opens and walks the wizard of one node; the faults found.
    QString walk(const WizardNode& node, const QString& parentKey)
    {
        const int slot = SlotOfNode(node.key, parentKey);
        if (WizardKindOfKey(node.key) == WizardKind::None)
            return QString();
        const QString id = Slots().SlotModuleType[slot];
        const QString what = node.key;
        State().CurrentSlot = static_cast<qint16>(slot);
        Flags().ConfigurationModified = false;
        const QStringList before = StoredValues();
        QStringList empty;
        switch (WizardKindOfKey(node.key)) {
        case WizardKind::LoopConfiguration: {
            QStringList faults;
            for (int loop = 1; loop <= ModuleLoopCount(id); ++loop) {
                WizLConfiguration1 w(nullptr);
                if (!w.Form_Load(node.key))
                    return what + ": did not open";
                ShowActive(w);
                if (loop != 1) { // this loop alone
                    QTest::mouseClick(w.chkloop(loop), Qt::LeftButton, {}, QPoint(5, 5));
                    QTest::mouseClick(w.chkloop(1), Qt::LeftButton, {}, QPoint(5, 5));
                }
                const auto page = [&w] { return w.screens()->currentWidget()->objectName(); };
                QStringList shown;
                // A later loop of a module with several loops is shown with
                // the driver's values: a look at it ends with Cancel.
                if (loop == 1)
                    WalkAndFinish(w, page, &shown);
                else {
                    WalkPages(w, page, &shown);
                    QTest::mouseClick(w.cmdCalibCancel, Qt::LeftButton);
                }
                if (w.model().CurrentLoop != loop)
                    shown << QStringLiteral("loop %1 not shown").arg(loop);
                const bool closed = w.result() == (loop == 1 ? QDialog::Accepted : QDialog::Rejected);
                if (QString f = afterWalk(what + QStringLiteral(" loop %1").arg(loop), before, shown, closed);
                    !f.isEmpty())
                    faults << f;
            }
            return faults.join('\n');
        }
        case WizardKind::OutputConfiguration: {
            WizOConfiguration1 w(nullptr);
            if (!w.Form_Load(node.key))
                return what + ": did not open";
            ShowActive(w);
            WalkAndFinish(w, &empty);
            return afterWalk(what, before, empty, w.result() == QDialog::Accepted);
        }
        case WizardKind::HeaterCurrent: {
            wizHCConfiguration w(nullptr);
            if (!w.Form_Load())
                return what + ": did not open";
            ShowActive(w);
            WalkAndFinish(w, &empty);
            return afterWalk(what, before, empty, w.result() == QDialog::Accepted);
        }
        case WizardKind::LoopCalibration: {
            WizLCalibration1 w(nullptr);
            if (!w.Form_Load(node.key))
                return what + ": did not open";
            ShowActive(w);
            empty << EmptyFields(w);
            QTest::mouseClick(w.cmdCalibNext, Qt::LeftButton);
            for (const QString& f : EmptyFields(w, {QStringLiteral("CalibPassword")}))
                empty << "screen 2: " + f;
            if (w.SelectLoop->count() != ModuleLoopCount(id))
                empty << QStringLiteral("SelectLoop (%1 loops)").arg(w.SelectLoop->count());
            QTest::mouseClick(w.cmdCalibCancel, Qt::LeftButton);
            return afterWalk(what, before, empty, w.result() == QDialog::Rejected);
        }
        case WizardKind::BusSettings: {
            const QString form = Load_Driver_Lookup(id, QStringLiteral("Wizard_FileName"));
            if (form.isEmpty())
                return QString(); // no bus module: the node opens nothing
            const BusWizardDescription* d = nullptr;
            for (const BusWizardDescription& member : BusWizardDescriptions())
                if (member.wizardFileName == form)
                    d = &member;
            if (!d)
                return what + ": no settings wizard " + form;
            BusWizardDialog w(nullptr, *d);
            if (!w.Form_Load())
                return what + ": did not open";
            ShowActive(w);
            WalkAndFinish(
                w, [&w] { return QString::number(w.model().screen()); }, &empty);
            return afterWalk(what + " " + form, before, empty, w.result() == QDialog::Accepted);
        }
        case WizardKind::PLCDetails: {
            WizPLCDetails w(nullptr);
            w.Form_Load();
            ShowActive(w);
            WalkAndFinish(
                w, [&w] { return QString::number(w.screen()); }, &empty);
            return afterWalk(what, before, empty, w.result() == QDialog::Accepted);
        }
        default: return QString();
        }
    }

    std::unique_ptr<SampleConfiguration> sample;
};

TEST_P(SampleWizards, EveryWizardOfEveryModuleShowsItsValuesAndStoresNothing)
{
    const QString file = QString::fromStdString(std::get<0>(GetParam()));
    sample = std::make_unique<SampleConfiguration>(QString::fromLatin1(std::get<1>(GetParam())));
    const QString separator = QString::fromLatin1(std::get<1>(GetParam()));
    ASSERT_TRUE(sample->open(file));
    if (OpensInItsLocale(file, separator)) {
        ASSERT_TRUE(sample->prompter.shown.isEmpty()) << sample->prompter.boxTexts().join('\n').toStdString();
    } else { // its decimal numbers (if any) named and kept; the walk goes on past the box
        const QStringList boxes = sample->prompter.boxTexts();
        ASSERT_LE(boxes.size(), 1) << boxes.join('\n').toStdString();
        if (!boxes.isEmpty())
            EXPECT_TRUE(boxes.first().startsWith(NamedValuesHeading)) << boxes.first().toStdString();
        sample->prompter.clear();
    }
    QVector<WizardNode> nodes;
    BuildWizardNodes(nodes);
    QStringList faults, walked;
    for (const WizardNode& node : nodes) {
        const QString parentKey = node.parent >= 0 ? nodes[node.parent].key : QString();
        const QString f = walk(node, parentKey);
        if (!f.isEmpty())
            faults << f;
        walked << node.key;
    }
    EXPECT_EQ(faults, QStringList()) << "walked: " << walked.join(", ").toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<SampleWizards::ParamType>& info)
{
    std::string name = std::get<0>(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + (std::string(std::get<1>(info.param)) == "." ? "_En" : "_Eu");
}

INSTANTIATE_TEST_SUITE_P(SampleInstallation, SampleWizards,
                         ::testing::Combine(::testing::ValuesIn(SampleFiles()), ::testing::Values(".", ",")), CaseName);

} // namespace
