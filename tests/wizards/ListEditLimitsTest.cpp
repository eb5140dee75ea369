// A module's limits and decimal places are one function of its stored
// values, whichever path stored them: on every loop and bus module of every
// sample, in both locales, list records are set to their entries through
// the expert grid's value-edit path and through the loop wizard (its
// working set, then Finish), and what every record of every module holds
// afterwards - decimal places, limits, the number a send puts on the device
// - is what a Save As and an open give, and what a send and a read-back
// give. A value an edit leaves outside its new limits is kept as stored and
// left out of the send: its limits are compared, its value is not.
//
// Each round sets a few list records of every module, one entry each (the
// modules do not reach into each other), then saves, opens, sends and reads. Each
// opening sets every list record once, to an entry that turns with the
// opening (see oneEntryEach); the edits add up, so a record is set in the
// state its module's earlier edits left.
#include "drivers/ScaledNumber.h"
#include "drivers/ValueLists.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/SlotLimits.h"
#include "wizards/LoopWizardModel.h"
#include "wizards/support/DeviceRoundTrip.h"
#include "wizards/support/WizardFixtures.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using F = LoopField;

// One edit: record `record` of a slot set to `entry`; through the wizard,
// as field `field` of loop `loop`.
struct ListEdit {
    qint32 record = 0;
    QString entry;
    F field = F::Count;
    int loop = 0;
};

QStringList listEntries(int slot, qint32 record)
{
    QStringList out;
    for (const ValueListEntry& e : ValueListIndex::open(Slots().SlotModuleType[slot])->entries(QString::number(record)))
        out << e.description;
    return out;
}

// Every list record of the slot the grid edits, each to every entry.
QVector<ListEdit> gridEdits(int slot)
{
    QVector<ListEdit> out;
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p <= Slots().SlotLastDescriptor[slot]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        if (!IsListControl(d.control_type) || d.attrib == QLatin1String("RO"))
            continue;
        for (const QString& entry : listEntries(slot, d.Record_number))
            out.push_back({d.Record_number, entry});
    }
    return out;
}

QString wizardNode(int slot) { return Slots().SlotModuleType[slot] + "_WIZ_LOOPCONFIG-" + QString::number(slot); }

// Every list of the loop wizard of a loop slot, for each loop, each to
// every entry of the record's list.
QVector<ListEdit> wizardEdits(int slot)
{
    QVector<ListEdit> out;
    if (slot == BusSlot)
        return out;
    State().CurrentSlot = qint16(slot);
    LoopWizardModel w;
    if (!w.Load(wizardNode(slot)))
        return out;
    for (int loop = 1; loop <= 4; ++loop) {
        if (!w.loopEnabled[loop])
            continue;
        for (int f = 0; f < LoopFieldCount; ++f) {
            if (InfoOf(F(f)).kind != LoopFieldKind::List)
                continue;
            const DescriptorPtr item = w.itemOf(F(f), loop);
            if (!item)
                continue;
            for (const QString& entry : listEntries(slot, item->Record_number))
                out.push_back({item->Record_number, entry, F(f), loop});
        }
    }
    return out;
}

// A text within a record's limits for a value an edit left outside.
QString withinLimits(const clsDescriptor& d) { return IsNumber(d.maximum_value) ? d.maximum_value : d.minimum_value; }

// The edit through the loop wizard as a user makes it: the edit's loop
// alone ticked, its list picked on its screen, each value the pick left
// outside its new limits brought back within on its screen (Next does not
// leave it otherwise), on to the pass's end, Finish. False when the wizard
// did not take it.
bool wizardEdit(int slot, const ListEdit& e)
{
    State().CurrentSlot = qint16(slot);
    LoopWizardModel w;
    if (!w.Load(wizardNode(slot)))
        return false;
    for (int k = 1; k <= 4; ++k)
        if (w.loopEnabled[k] && w.loopTicked[k] != (k == e.loop))
            w.loopClicked(k, k == e.loop);
    w.Next();
    while (w.ScreenNumber >= 2 && w.ScreenNumber < InfoOf(e.field).screen)
        w.Next();
    if (w.ScreenNumber != InfoOf(e.field).screen)
        return false;
    w.listLeft(e.field, e.entry);
    while (w.ScreenNumber >= 2 && w.ScreenNumber <= 9) {
        for (const F f : FieldsOfScreen(w.ScreenNumber)) {
            const DescriptorPtr item = w.itemOf(f, e.loop);
            if (InfoOf(f).kind == LoopFieldKind::Number && item && ValueOutsideLimits(*item))
                w.numberLeft(f, withinLimits(*item));
        }
        const int screen = w.ScreenNumber;
        w.Next();
        if (w.ScreenNumber == screen)
            return false;
    }
    return w.ScreenNumber == 10 && w.Finish();
}

struct Picture {
    QMap<int, QStringList> modules;
    QMap<int, QSet<qint32>> leftOut;
};

Picture picture()
{
    Picture out;
    for (int slot = FirstSlot; slot <= BusSlot; ++slot)
        if (Slots().SlotModuleType[slot] != QLatin1String("NULL")) {
            out.modules[slot] = SlotLimits(slot);
            out.leftOut[slot] = ValuesLeftOut(slot);
        }
    return out;
}

QStringList differences(const Picture& edited, const Picture& found, const QString& where)
{
    QStringList out;
    for (auto it = edited.modules.constBegin(); it != edited.modules.constEnd(); ++it)
        for (const QString& line :
             SlotLimitsDiffer(it.value(), found.modules.value(it.key()), where, edited.leftOut.value(it.key())))
            out << QStringLiteral("%1 (slot %2) %3").arg(Slots().SlotModuleName[it.key()]).arg(it.key()).arg(line);
    if (found.modules.keys() != edited.modules.keys())
        out << where + ": other slots fitted";
    return out;
}

// One edit of each list record (of each loop, through the wizard): the
// entry taken turns with the opening and the record, so that over the
// samples, which share their loop modules, the records go through their
// entries. Every list record of every module of every sample is set.
QVector<ListEdit> oneEntryEach(const QVector<ListEdit>& all, int opening)
{
    QVector<ListEdit> out;
    for (qsizetype first = 0; first < all.size();) {
        qsizetype end = first;
        while (end < all.size() && all[end].record == all[first].record && all[end].loop == all[first].loop)
            ++end;
        out << all[first + (opening + all[first].record) % (end - first)];
        first = end;
    }
    return out;
}

int openingIndex(const SampleOpening& o)
{
    const QVector<SampleOpening> all = SampleOpenings();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].file == o.file && all[i].separator == o.separator)
            return int(i);
    return 0;
}

// The edits of a module a round makes before it saves, opens, sends and
// reads (the run time is the round's).
constexpr int EditsPerRound = 4;

class ListEditLimits : public ::testing::TestWithParam<SampleOpening> {};

TEST_P(ListEditLimits, TheEditTheReopenAndTheReadBackGiveTheSameLimits)
{
    const SampleOpening opening = GetParam();
    for (const bool wizard : {false, true}) {
        SCOPED_TRACE(wizard ? "wizard" : "grid");
        ResetProgramState();
        SampleConfiguration sample(opening.separator);
        ASSERT_TRUE(sample.open(opening.file));
        ASSERT_TRUE(LoadWizardAddressBuffer());
        const QString saved = sample.install.path("data/edited.qrv");
        int done = 0;

        QMap<int, QVector<ListEdit>> edits;
        int rounds = 0;
        for (int slot = FirstSlot; slot <= BusSlot; ++slot) {
            if (Slots().SlotModuleType[slot] == QLatin1String("NULL"))
                continue;
            edits[slot] = oneEntryEach(wizard ? wizardEdits(slot) : gridEdits(slot), openingIndex(opening));
            rounds = std::max(rounds, int((edits[slot].size() + EditsPerRound - 1) / EditsPerRound));
        }
        ASSERT_TRUE(wizard || rounds > 0);

        for (int round = 0; round < rounds; ++round) {
            QStringList made;
            for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
                for (qsizetype k = round * EditsPerRound; k < (round + 1) * EditsPerRound && k < it.value().size();
                     ++k) {
                    const int slot = it.key();
                    const ListEdit& e = it.value()[k];
                    const QString what = QStringLiteral("%1 (slot %2) record %3 loop %4 = %5")
                                             .arg(Slots().SlotModuleName[slot])
                                             .arg(slot)
                                             .arg(e.record)
                                             .arg(e.loop)
                                             .arg(e.entry);
                    if (wizard) {
                        if (!wizardEdit(slot, e))
                            continue;
                    } else {
                        ValueEditContext context = ValueEditContext::live(qint16(slot));
                        const ValueEditResult r = EditParameterValue(context, e.record, e.entry);
                        if (r.status == ValueEditStatus::OutOfRange)
                            continue; // an entry the list editor does not offer
                        ASSERT_TRUE(r.ok()) << what.toStdString() << ": " << ValueEditMessage(r).toStdString();
                    }
                    made << what;
                    ++done;
                }
            }
            const QString where = QStringLiteral("round %1: %2").arg(round).arg(made.join(", "));
            SCOPED_TRACE(where.toStdString());
            const Picture edited = picture();

            ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
            const DocumentCommands::OpenResult opened =
                DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(saved));
            ASSERT_TRUE(opened.opened());
            const QStringList reopenFaults = differences(edited, picture(), "reopened");
            EXPECT_TRUE(reopenFaults.isEmpty()) << reopenFaults.join('\n').toStdString();

            const DeviceRoundTrip trip = SendAndReadBack();
            ASSERT_TRUE(trip.sentOverLine && trip.readOverLine);
            ASSERT_EQ(trip.read.outcome, ReadOutcome::Completed) << trip.read.detail.toStdString();
            const QStringList readFaults = differences(edited, picture(), "read back");
            EXPECT_TRUE(readFaults.isEmpty()) << readFaults.join('\n').toStdString();
            if (HasFailure())
                return; // one round's fault says it all

            // Go on from the file saved.
            ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(saved)).opened());
        }
        EXPECT_GT(done, rounds) << "the edits the path took";
    }
}

// Every sample that fits a module (the empty system has none to edit).
QVector<SampleOpening> samplesWithModules()
{
    QVector<SampleOpening> out = SampleOpenings();
    out.removeIf([](const SampleOpening& o) { return o.file == QLatin1String("empty-system.qrv"); });
    return out;
}

INSTANTIATE_TEST_SUITE_P(EverySample, ListEditLimits, ::testing::ValuesIn(samplesWithModules()), [](const auto& info) {
    QString name = info.param.file.section('.', 0, 0) + (info.param.separator == "," ? "_Comma" : "_Point");
    return name.replace('-', '_').toStdString();
});

} // namespace
