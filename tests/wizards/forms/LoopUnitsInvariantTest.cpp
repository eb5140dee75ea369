// A loop's limits, decimal places and range are one function of its input
// type, resolution and units, whichever path set them: on every loop of
// every loop module of the sample with every module, in both locales, each
// combination of input type, resolution and units is set through the expert
// grid's list commits and through the loop wizard's window, and what the
// loop's records hold after the edit is what they hold after a save and a
// reopen, and after a send and a read from the device.
#include "wizards/forms/LoopConfigurationWizard.h"
#include "wizards/forms/WizardWindowSteps.h"
#include "support/WizardWalk.h"

#include "documents/DocumentCommands.h"
#include "drivers/ValueLists.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "expert/ExpertGrid.h"
#include "model/ProgramState.h"
#include "support/SampleLimits.h"
#include "wizards/support/DeviceRoundTrip.h"
#include "wizards/support/WizardFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using F = LoopField;

// One loop's input records, by record number: resolution, input type,
// units; the range high and low follow the units.
struct LoopInput {
    int slot;
    int loop; // 1 to 4
    qint32 resolution, input, units;
    bool unitsWritable;
};

struct Setting {
    QString type, resolution, units;
};

DescriptorPtr record(int slot, qint32 r) { return SampleConfiguration::record(slot, r); }

QStringList entries(int slot, qint32 r)
{
    QStringList out;
    for (const ValueListEntry& e : ValueListIndex::open(Slots().SlotModuleType[slot])->entries(QString::number(r)))
        out << e.description;
    return out;
}

// Every loop of the loop modules fitted: a units record ("Degrees Celsius"
// among its entries) after an input type, after a resolution.
QVector<LoopInput> loopInputs()
{
    QVector<LoopInput> out;
    for (int slot = FirstSlot; slot < BusSlot; ++slot) {
        if (Slots().SlotModuleType[slot] == "NULL")
            continue;
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n) {
            const clsDescriptor& d = *LiveDescriptors().Item(n);
            if (d.control_type != "COMBO" || !entries(slot, d.Record_number).contains("Degrees Celsius"))
                continue;
            const qint32 r = d.Record_number;
            out.push_back({slot, d.Instance + 1, r - 2, r - 1, r, d.attrib == "RW"});
        }
    }
    return out;
}

// The setting a loop gets in round `round`: each loop goes through every
// combination of its lists over the rounds, the loops each at their own.
Setting settingOf(const LoopInput& l, int round, int index)
{
    const QStringList types = entries(l.slot, l.input), resolutions = entries(l.slot, l.resolution);
    const QStringList units =
        l.unitsWritable ? entries(l.slot, l.units) : QStringList {record(l.slot, l.units)->default_value};
    const int k = (round + index) % int(types.size() * resolutions.size() * units.size());
    return {types[k % types.size()], resolutions[(k / types.size()) % resolutions.size()],
            units[k / (types.size() * resolutions.size())]};
}

int combinations(const LoopInput& l)
{
    return int(entries(l.slot, l.input).size() * entries(l.slot, l.resolution).size()
               * (l.unitsWritable ? entries(l.slot, l.units).size() : 1));
}

// What the loops' input records and range hold: value/raw, limits, decimal
// places, one line per record. For the device, a value its 16-bit register
// cannot carry at its decimal places is only named so (what reaches the
// register of such a value is the register width's own rule).
QStringList picture(const QVector<LoopInput>& loops, bool device = false)
{
    QStringList out;
    for (const LoopInput& l : loops)
        for (qint32 r = l.resolution; r <= l.units + 2; ++r) {
            const DescriptorPtr d = record(l.slot, r);
            if (!d) {
                out << QStringLiteral("slot %1 record %2 missing").arg(l.slot).arg(r);
                continue;
            }
            bool number = false;
            double x = QString(d->default_value).replace(',', '.').toDouble(&number);
            if (device && number && std::abs(x * std::pow(10, d->decimal_points)) > 32767) {
                number = false;
                x = 0;
                out << QStringLiteral("%1#%2 beyond 16 bits %3..%4 dp%5")
                           .arg(l.slot)
                           .arg(r)
                           .arg(d->minimum_value, d->maximum_value)
                           .arg(d->decimal_points);
                continue;
            }
            // The device holds a number, not its text: "760.0" is 760.
            out << QStringLiteral("%1#%2 %3 %4..%5 dp%6")
                       .arg(l.slot)
                       .arg(r)
                       .arg(number ? QString::number(x) : d->default_value + "/" + d->raw_Value, d->minimum_value,
                            d->maximum_value)
                       .arg(d->decimal_points);
        }
    return out;
}

// A list commit in the expert grid: the value-edit path, the note of a
// unit switch, and the refill of the instance's grid.
void gridCommit(int slot, qint32 r, const QString& text)
{
    static ExpertEditorState state;
    ExpertGridModel model;
    ValueEditContext context = ValueEditContext::live(qint16(slot));
    const DescriptorPtr d = record(slot, r);
    ASSERT_TRUE(d);
    if (d->default_value == text)
        return;
    state.ComboEditArmed = true;
    ASSERT_TRUE(EditParameterValue(context, r, text).ok()) << r << " " << text.toStdString();
    NoteUnitSwitch(state, qint16(slot), r);
    FillExpertGrid(model, QStringLiteral("%1_Ins%2-%3").arg(slot).arg(d->Class).arg(d->Instance), state);
}

// The loop wizard of a slot: one pass per loop, each choosing its input
// type and units on screen 2, then Finish.
void wizardPasses(int slot, const QVector<QPair<int, Setting>>& loops)
{
    State().CurrentSlot = qint16(slot);
    WizLConfiguration1 w(nullptr);
    ASSERT_TRUE(w.Form_Load(Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot)));
    ASSERT_TRUE(ShowActive(w));
    auto click = [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); };
    for (qsizetype p = 0; p < loops.size(); ++p) {
        const int loop = loops[p].first;
        for (int k = 1; k <= 4; ++k)
            if (w.chkloop(k)->isEnabled() && w.chkloop(k)->isChecked() != (k == loop))
                click(w.chkloop(k));
        click(w.cmdCalibNext);
        ASSERT_EQ(w.model().CurrentLoop, loop);
        for (const auto& [f, text] :
             {std::pair {F::InputType, loops[p].second.type}, std::pair {F::Units, loops[p].second.units}}) {
            auto* list = qobject_cast<QComboBox*>(w.control(f));
            ASSERT_TRUE(list);
            if (!list->isEnabled() || list->currentText() == text)
                continue;
            PickByKeyboard(list, text);
            QTest::mouseClick(w.control(F::rangemax), Qt::LeftButton); // the list loses the focus
            QApplication::processEvents();
        }
        NextToLastLoopScreen(w);
        ASSERT_EQ(w.model().ScreenNumber, 10);
        if (p + 1 < loops.size())
            click(w.cmdCalibNext);
    }
    click(w.cmdCalibFinish);
    ASSERT_EQ(w.result(), QDialog::Accepted);
}

// Saved, opened again, sent to the device and read back: the picture after
// each.
void expectSurvives(SampleConfiguration& sample, const QVector<LoopInput>& loops, const QString& where)
{
    const QStringList edited = picture(loops);
    const QStringList deviceHolds = picture(loops, true);
    const QString path = sample.install.path("data/units.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    const DocumentCommands::OpenResult opened =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
    ASSERT_TRUE(opened.whole()) << opened.skipped.join('\n').toStdString();
    EXPECT_EQ(picture(loops), edited) << where.toStdString() << ": save and reopen";

    const DeviceRoundTrip trip = SendAndReadBack();
    ASSERT_TRUE(trip.sentOverLine);
    const SendResult& sent = trip.sent;
    // A value the change left outside its new limits (an alarm value kept
    // as it was) is named and left out; every record of the picture goes
    // out.
    ASSERT_TRUE(sent.outcome == SendOutcome::Sent || sent.outcome == SendOutcome::ParametersSkipped)
        << SendOutcomeName(sent.outcome);
    static const QRegularExpression named(
        QStringLiteral("\\(slot (\\d+)\\), record (\\d+) .*: the value .* lies outside "));
    for (const QString& line : sent.skipped) {
        const QRegularExpressionMatch m = named.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        for (const LoopInput& l : loops)
            EXPECT_FALSE(m.captured(1).toInt() == l.slot && m.captured(2).toInt() >= l.resolution
                         && m.captured(2).toInt() <= l.units + 2)
                << where.toStdString() << ": " << line.toStdString();
    }
    ASSERT_TRUE(trip.readOverLine);
    ASSERT_EQ(trip.read.outcome, ReadOutcome::Completed) << trip.read.detail.toStdString();
    QStringList readBack = picture(loops);
    for (qsizetype i = 0; i < readBack.size() && i < deviceHolds.size(); ++i)
        if (deviceHolds[i].contains(QLatin1String("beyond 16 bits")))
            readBack[i] = deviceHolds[i];
    EXPECT_EQ(readBack, deviceHolds) << where.toStdString() << ": send and read back";
    // The configuration to go on with: the one saved.
    ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).whole());
}

class LoopUnitsInvariant : public ::testing::TestWithParam<const char*> {};

TEST_P(LoopUnitsInvariant, TheEditTheReopenAndTheReadBackGiveTheSameLimits)
{
    const QString sep = GetParam();
    for (const bool wizard : {false, true}) {
        SCOPED_TRACE(wizard ? "wizard" : "grid");
        ResetProgramState();
        SampleConfiguration sample(sep);
        ASSERT_TRUE(sample.open("every-module.qrv"));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        const QVector<LoopInput> loops = loopInputs();
        ASSERT_GE(loops.size(), 10);
        int rounds = 0;
        for (const LoopInput& l : loops)
            rounds = std::max(rounds, combinations(l));
        for (int round = 0; round < rounds; ++round) {
            QMap<int, QVector<QPair<int, Setting>>> passes;
            QStringList settings;
            for (qsizetype i = 0; i < loops.size(); ++i) {
                const LoopInput& l = loops[i];
                const Setting s = settingOf(l, round, int(i));
                settings << QStringLiteral("%1.%2 %3 %4 %5").arg(l.slot).arg(l.loop).arg(s.type, s.resolution, s.units);
                // The resolution is the grid's in both: the wizard has none.
                gridCommit(l.slot, l.resolution, s.resolution);
                if (wizard) {
                    passes[l.slot].push_back({l.loop, s});
                } else {
                    gridCommit(l.slot, l.input, s.type);
                    if (l.unitsWritable)
                        gridCommit(l.slot, l.units, s.units);
                }
            }
            for (auto it = passes.constBegin(); it != passes.constEnd(); ++it)
                wizardPasses(it.key(), it.value());
            if (HasFatalFailure())
                return;
            const QString where = QStringLiteral("round %1: %2").arg(round).arg(settings.join(", "));
            // Each loop holds what it was set to, its range in its units.
            for (qsizetype i = 0; i < loops.size(); ++i) {
                const LoopInput& l = loops[i];
                const Setting s = settingOf(l, round, int(i));
                EXPECT_EQ(record(l.slot, l.input)->default_value, s.type) << where.toStdString();
                EXPECT_EQ(record(l.slot, l.units)->default_value, s.units) << where.toStdString();
            }
            expectSurvives(sample, loops, where);
            if (HasFailure())
                return; // one round's fault says it all
        }
        // A sensor change may leave a setpoint or alarm value outside, and
        // sets the loop's range from the driver: only the boxes that name
        // such values, ranges replaced, and the temperatures a units switch
        // kept, are shown.
        QStringList others = BoxesButValuesOutside(sample.prompter.boxTexts());
        others.removeIf([](const QString& box) { return NamesRangesReplaced(box); });
        EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    }
}

// The limits of each Fahrenheit loop's range as a sample opens, and as the
// expert grid gives them when the loop goes to Celsius and back.
QStringList fahrenheitRanges(const QVector<LoopInput>& loops, bool roundTrip)
{
    QStringList out;
    for (const LoopInput& l : loops) {
        if (record(l.slot, l.units)->default_value != "Degrees Fahrenheit")
            continue;
        if (roundTrip) {
            gridCommit(l.slot, l.units, "Degrees Celsius");
            gridCommit(l.slot, l.units, "Degrees Fahrenheit");
        }
        for (qint32 r : {l.units + 1, l.units + 2})
            out << QStringLiteral("%1#%2 %3..%4")
                       .arg(l.slot)
                       .arg(r)
                       .arg(record(l.slot, r)->minimum_value, record(l.slot, r)->maximum_value);
    }
    return out;
}

// No sample holds a loop whose range does not match its units: every
// Fahrenheit loop opens with the limits its units give it, and its values
// within them. A document that gives no range for a Fahrenheit loop opens
// with the sensor's defaults in Fahrenheit.
TEST_P(LoopUnitsInvariant, EveryFahrenheitLoopOfTheSamplesOpensInFahrenheit)
{
    const QString sep = GetParam();
    for (const QString file : {"every-module.qrv", "without-range.qrv"}) {
        SCOPED_TRACE(file.toStdString());
        ResetProgramState();
        SampleConfiguration sample(sep);
        // The sample's Fahrenheit loop (slot 4) without its range values.
        QFile source(sample.install.path("data/every-module.qrv"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(source.readAll());
        text.remove(QRegularExpression("<Parameter Name=\"3-33[45]\">.*?</Parameter>"));
        sample.install.write("data/without-range.qrv", text.toUtf8());
        ASSERT_TRUE(sample.open(file));
        const QVector<LoopInput> loops = loopInputs();
        const QStringList opened = fahrenheitRanges(loops, false);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(record(4, 7)->default_value + " " + record(4, 8)->default_value, "2498 -328");
        const QStringList faults = LimitFaults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_EQ(fahrenheitRanges(loops, true), opened);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLocales, LoopUnitsInvariant, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "Point" : "Comma"); });

} // namespace
