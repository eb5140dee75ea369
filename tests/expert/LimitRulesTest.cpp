// Every record of every sample module, its limits as the driver gives them
// and blanked or turned round: the list editors of the expert view and the
// wizards and the edit itself take the same list entries, and every message
// that names a record's limits words them as the open's report does.
#include "drivers/StoredValues.h"
#include "drivers/ValueLists.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "expert/ExpertEditing.h"
#include "model/ProgramState.h"
#include "editing/support/ExpertFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The limits a case gives a record: "=" keeps the driver's limit, "swap"
// puts the driver's maximum low and its minimum high.
struct LimitCase {
    const char* minimum;
    const char* maximum;
    const char* why;
};
const LimitCase limitCases[] = {
    {"=", "=", "the driver's limits"},
    {"", "", "both limits blank: no bound but the register's"},
    {"", "=", "a blank minimum"},
    {"=", " ", "a blank maximum"},
    {"swap", "swap", "limits the wrong way round"},
};

void applyLimits(clsDescriptor& d, const clsDescriptor& driver, const LimitCase& c)
{
    const auto pick = [](const char* how, const QString& own, const QString& other) {
        const QString h = QString::fromLatin1(how);
        return h == "=" ? own : h == "swap" ? other : h;
    };
    d.minimum_value = pick(c.minimum, driver.minimum_value, driver.maximum_value);
    d.maximum_value = pick(c.maximum, driver.maximum_value, driver.minimum_value);
}

class LimitRules : public ::testing::Test {
protected:
    // Each sample module alone in the live set: the loop modules in slot 1,
    // the bus modules in slot 9.
    template <class Check>
    void forEverySampleModule(Check check)
    {
        const QStringList ids =
            QDir(inst.install.path("data/Drivers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        ASSERT_GE(ids.size(), 13);
        for (const QString& id : ids) {
            SCOPED_TRACE(id.toStdString());
            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            for (int s = 1; s <= 9; ++s)
                Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = QStringLiteral("NULL");
            const qint16 slot = id.startsWith("TCM") ? 1 : 9;
            ASSERT_TRUE(inst.fit(slot, id));
            check(id, slot);
        }
    }
    ExpertInstallation inst {QStringLiteral("."), true};
};

TEST_F(LimitRules, EveryListEditorTakesTheEntriesWithinTheRecordsSpan)
{
    int lists = 0;
    forEverySampleModule([&](const QString& id, qint16 slot) {
        ValueListIndex values;
        ASSERT_TRUE(values.load(id));
        const coll_Descriptor& live = LiveDescriptors();
        for (int p = 1; p <= live.Count(); ++p) {
            const DescriptorPtr d = live.Item(p);
            const QString number = QString::number(d->Record_number);
            const QVector<ValueListEntry> entries = values.entries(number);
            if (!IsListControl(d->control_type) || entries.isEmpty())
                continue;
            ++lists;
            const clsDescriptor driver = *d;
            for (const LimitCase& c : limitCases) {
                SCOPED_TRACE("record " + number.toStdString() + ", " + c.why);
                applyLimits(*d, driver, c);
                const std::optional<ValueSpan> span = ValueSpanOf(*d);
                if (!span)
                    continue; // a limit that is no number: nothing can be checked
                QStringList within, expert, wizard, edited;
                for (const ValueListEntry& e : entries)
                    if (span->holds(e.code.toDouble()))
                        within << e.code;
                for (const ValueListEntry& e : ListEditorEntries(slot, number))
                    expert << e.code;
                const ValueListFilter filter = WorkingSetLimitFilter(live, d->Record_number);
                ValueEditContext context = ValueEditContext::live(slot);
                for (const ValueListEntry& e : entries) {
                    if (filter(e))
                        wizard << e.code;
                    if (PrepareValueEdit(context, d->Record_number, e.description).ok())
                        edited << e.code;
                }
                const std::string want = within.join(' ').toStdString();
                EXPECT_EQ(expert.join(' ').toStdString(), want) << "the expert view's list";
                EXPECT_EQ(wizard.join(' ').toStdString(), want) << "a wizard's list";
                EXPECT_EQ(edited.join(' ').toStdString(), want) << "the entries an edit stores";
            }
            *d = driver;
        }
    });
    EXPECT_GT(lists, 100);
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty()) << inst.prompter.boxTexts().join(" | ").toStdString();
}

TEST_F(LimitRules, TheExpertViewNamesLimitsAsTheOpensReportDoes)
{
    int named = 0;
    forEverySampleModule([&](const QString&, qint16 slot) {
        const coll_Descriptor& live = LiveDescriptors();
        for (int p = 1; p <= live.Count(); ++p) {
            const DescriptorPtr d = live.Item(p);
            if (!IsRegisterNumber(*d) || !ValueSpanOf(*d))
                continue;
            const clsDescriptor driver = *d;
            for (const LimitCase& c : limitCases) {
                SCOPED_TRACE("record " + std::to_string(d->Record_number) + ", " + c.why);
                applyLimits(*d, driver, c);
                const std::optional<ValueSpan> span = ValueSpanOf(*d);
                // Below the span where the register carries a lower value,
                // above it otherwise.
                const double outside = span->lowest > -32768 ? span->lowest - 1 : span->highest + 1;
                d->default_value = d->raw_Value = QString::number(outside, 'f', 0);
                const QString report = StoredValueProblem(*d);
                const qsizetype at = report.indexOf("lies outside the limits ");
                if (at < 0)
                    continue; // beyond the register too: named as such
                ++named;
                const QString limits = report.mid(at + int(strlen("lies outside the limits ")));
                EXPECT_EQ(ValuesOutsideLimits(slot).value(d->Record_number).toStdString(),
                          ("limits " + limits).toStdString());
            }
            *d = driver;
        }
    });
    EXPECT_GT(named, 100);
}

} // namespace
