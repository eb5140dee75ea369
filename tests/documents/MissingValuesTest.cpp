// A record the file does not give a readable value for takes the default the
// driver gives for the module's stored values (its sensor, resolution and
// units as the file holds them): the value a fresh drop of the module given
// the same sensor, resolution and units holds, within its limits, and the
// value the save writes and the send sends. The open's one report names it.
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
#include "documents/support/DocumentFixtures.h"
#include "drivers/NumberText.h"
#include "drivers/StoredValues.h"
#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/ModuleDrop.h"
#include "transfer/ParameterValue.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

// What stands in the file in place of the record's value.
enum class Fault {
    Missing, // no parameter for the record
    Element, // a value holding an element
    NoText,  // a parameter without its value
};
const char* faultName(Fault f)
{
    switch (f) {
    case Fault::Missing: return "missing";
    case Fault::Element: return "an element in the value";
    case Fault::NoText: return "no value";
    }
    return "";
}

// A loop's input records, by their place in class 0 of the loop's instance.
enum Input {
    Sensor = 0,
    Resolution = 1,
    RangeHigh = 2,
    RangeLow = 3,
    Units = 6
};

// The live descriptor of slot 1 at class 0, the loop's instance and address.
DescriptorPtr input(int loop, Input address)
{
    for (qint32 n = Slots().SlotFirstDescriptor[1]; n <= Slots().SlotLastDescriptor[1]; ++n) {
        const DescriptorPtr d = LiveDescriptors().Item(n);
        if (d->Class == 0 && d->Instance == loop && d->parameter_address == address)
            return d;
    }
    return nullptr;
}

struct Reference {
    QString value;
    SendValue sent;
};

class MissingValues : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(install.ok()); }

    // A new configuration in the locale of `separator`.
    void fresh(const QString& separator)
    {
        ResetProgramState();
        setLanguage();
        ASSERT_TRUE(OpenSample(install, {"empty-system.qrv", separator}).whole());
    }

    // The module dropped into slot 1 and the loop given resolution, sensor
    // and units as a user gives them (the list edits of the grid).
    void drop(const QString& id, int loop, const QString& resolution, const QString& sensor, const QString& units)
    {
        ASSERT_TRUE(FitModule(id, 1, DriverLoop));
        ValueEditContext context = ValueEditContext::live(1);
        for (const auto& [address, text] :
             {std::pair {Resolution, resolution}, std::pair {Sensor, sensor}, std::pair {Units, units}}) {
            const DescriptorPtr d = input(loop, address);
            ASSERT_TRUE(d);
            if (d->default_value == text)
                continue;
            const ValueEditResult r = EditParameterValue(context, d->Record_number, text);
            ASSERT_TRUE(r.ok()) << text.toStdString() << ": " << ValueEditMessage(r).toStdString();
        }
    }

    // The saved file with the parameter of `d` given as `fault` says.
    static QByteArray broken(QByteArray file, const clsDescriptor& d, Fault fault)
    {
        const QRegularExpression parameter(
            QStringLiteral("<Parameter Name=\"[^\"]*\"><Record_Number>%1</Record_Number><Text>[^<]*</Text></Parameter>")
                .arg(d.Record_number));
        const QString text = QString::fromUtf8(file);
        const QRegularExpressionMatch m = parameter.match(text);
        EXPECT_TRUE(m.hasMatch()) << d.Record_number;
        QString replaced = m.captured(0);
        switch (fault) {
        case Fault::Missing: replaced.clear(); break;
        case Fault::Element: replaced.replace(QRegularExpression("<Text>[^<]*</Text>"), "<Text>7<b/>00</Text>"); break;
        case Fault::NoText: replaced.replace(QRegularExpression("<Text>[^<]*</Text>"), ""); break;
        }
        return QString(text).replace(m.capturedStart(0), m.capturedLength(0), replaced).toUtf8();
    }

    TempInstallation install;
    ScriptedPrompter prompter;
};

TEST_F(MissingValues, ARangeTheFileDoesNotGiveFollowsTheStoredSensorResolutionAndUnits)
{
    const QStringList sensors {"Type J", "Type K", "Type T", "Pt100", "Linear 4 to 20 mA"};
    // Every loop module; the last loop of those with more than one.
    const struct {
        const char* id;
        int loop;
        bool units; // its units can be changed
    } loops[] = {
        {"TCMSGL100000", 0, false}, {"TCMPRO100011", 0, false}, {"TCMTRI300000", 2, false},
        {"TCMUNT100001", 0, true},  {"TCMWQD400000", 0, true},  {"TCMWQD400000", 3, true},
    };
    int cases = 0;
    for (const QString separator : {".", ","}) {
        for (const auto& loop : loops) {
            for (const QString& sensor : sensors) {
                for (const bool tenths : {false, true}) {
                    // Tenths in Fahrenheit where the units can be changed.
                    const QString resolution = tenths ? "Tenths" : "Whole Degrees";
                    const QString units = tenths && loop.units ? "Degrees Fahrenheit" : "Degrees Celsius";
                    const Fault fault = Fault(cases++ % 3);
                    SCOPED_TRACE(QString("%1 %2 loop %3, %4, %5, %6: %7")
                                     .arg(separator, loop.id)
                                     .arg(loop.loop + 1)
                                     .arg(sensor, resolution, units, faultName(fault))
                                     .toStdString());
                    fresh(separator);
                    ASSERT_TRUE(FitModule(loop.id, 1, DriverLoop));
                    // What a drop gives the range before any edit.
                    const QString dropHigh = input(loop.loop, RangeHigh)->default_value;
                    const QString dropLow = input(loop.loop, RangeLow)->default_value;
                    fresh(separator);
                    drop(loop.id, loop.loop, resolution, sensor, units);
                    if (HasFatalFailure())
                        return;
                    QVector<DescriptorPtr> range {input(loop.loop, RangeHigh), input(loop.loop, RangeLow)};
                    QVector<Reference> expected;
                    for (const DescriptorPtr& d : range)
                        expected.append({d->default_value, WordValue(*d, separator)});
                    QByteArray file = BuildRecipeDocument(QDate(2026, 3, 14));
                    for (const DescriptorPtr& d : range)
                        file = broken(file, *d, fault);
                    const QString path = install.write("data/broken.qrv", file);

                    fresh(separator);
                    prompter.clear();
                    const auto opened = DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
                    ASSERT_TRUE(opened.opened());

                    const QByteArray saved = BuildRecipeDocument(QDate(2026, 3, 14));
                    for (int i = 0; i < 2; ++i) {
                        const DescriptorPtr d = input(loop.loop, i == 0 ? RangeHigh : RangeLow);
                        SCOPED_TRACE(i == 0 ? "range high" : "range low");
                        EXPECT_EQ(d->default_value, expected[i].value);
                        EXPECT_EQ(StoredValueProblem(*d), "");
                        EXPECT_FALSE(opened.named.join('\n').contains(QString("record %1 ").arg(d->Record_number)))
                            << opened.named.join('\n').toStdString();
                        // What the save writes and the send sends.
                        EXPECT_TRUE(saved.contains(QString("<Record_Number>%1</Record_Number><Text>%2</Text>")
                                                       .arg(d->Record_number)
                                                       .arg(expected[i].value)
                                                       .toUtf8()));
                        const SendValue sent = WordValue(*d, separator);
                        EXPECT_TRUE(sent.ok && expected[i].sent.ok) << sent.problem.toStdString();
                        EXPECT_EQ(sent.value, expected[i].sent.value);
                        // The report names an unreadable value, and a missing one
                        // where the value it takes is not what a plain drop gives.
                        const QString line = QString("record %1 Range %2: %3")
                                                 .arg(d->Record_number)
                                                 .arg(i == 0 ? "High" : "Low")
                                                 .arg(fault == Fault::Missing ? "missing from the file" : "unreadable");
                        const QString given = QString("it takes its default \"%1\"").arg(expected[i].value);
                        const bool named =
                            std::any_of(opened.skipped.cbegin(), opened.skipped.cend(),
                                        [&](const QString& s) { return s.contains(line) && s.endsWith(given); });
                        double value = 0, plainValue = 0;
                        const bool plain = ReadNumber(expected[i].value, separator, value)
                                           && ReadNumber(i == 0 ? dropHigh : dropLow, separator, plainValue)
                                           && value == plainValue;
                        EXPECT_EQ(named, fault != Fault::Missing || !plain) << opened.skipped.join('\n').toStdString();
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 120);
}

} // namespace
