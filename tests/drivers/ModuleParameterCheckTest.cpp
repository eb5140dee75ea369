// A stored entry's parameter identifier held against the parameters the
// fitted module shows: the spelling it is taken in, and the kept walk of a
// module type, which serves a later check only while the files it was
// walked from are the ones on the disk (or given in their place).
#include "support/DriverFixture.h"

#include "drivers/ModuleParameters.h"
#include "drivers/ParameterListDocument.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace DriverSamples;
using Verdict = EntryParameterCheck::Verdict;

namespace {

const QString Setpoint = QStringLiteral("15-Control-0#T-Setpoint-RW");

QString listFile(const QString& variant)
{
    return "data/Drivers/" + SingleLoop + "/" + variant + "/" + SingleLoop + "_pl_" + variant + ".xml";
}

// The sample parameter list with record 15's screen text "Setpoint" called
// otherwise.
QByteArray listCallingSetpoint(const QString& variant, const QByteArray& text)
{
    QFile f(TempInstallation::sourceData() + "/" + listFile(variant).mid(5));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    const QByteArray setpoint = "<Param_Screen_Text>Setpoint</Param_Screen_Text>";
    if (bytes.count(setpoint) != 1)
        return {};
    return bytes.replace(setpoint, "<Param_Screen_Text>" + text + "</Param_Screen_Text>");
}

// Replaces a file of the installation with a link to the sample's, which
// has stood unchanged long enough for its stamp to tell a later change.
bool linkToSample(const TempInstallation& install, const QString& relative)
{
    const QString path = install.path(relative);
    return QFile::remove(path) && QFile::link(TempInstallation::sourceData() + "/" + relative.mid(5), path);
}

} // namespace

// An identifier that differs from the module's only in letter case names
// the same parameter, in either variant's spelling; the check gives the
// installation's spelling of every identifier it takes. Another class,
// instance, kind, text or access stays another parameter, whatever the case.
TEST(ModuleParameterCheck, AnIdentifierInAnotherLetterCaseNamesTheParameterTheInstallationSpells)
{
    DriverInstallation drivers;
    ASSERT_TRUE(drivers.install.ok());
    // The Eu variant's files call record 15 otherwise.
    const QByteArray eu = listCallingSetpoint("Eu", "Sollwert");
    ASSERT_FALSE(eu.isEmpty());
    drivers.install.write(listFile("Eu"), eu);
    const QString sollwert = QStringLiteral("15-Control-0#T-Sollwert-RW");
    struct Case {
        const char* separator;
        const char* identifier;
        Verdict verdict;
        QString spelled; // moduleIdentifier
        const char* why;
    } cases[] = {
        {".", "15-Control-0#T-Setpoint-RW", Verdict::Named, Setpoint, "as a drop gives it"},
        {".", "15-control-0#t-setpoint-rw", Verdict::Named, Setpoint, "in small letters"},
        {".", "15-CONTROL-0#T-SETPOINT-RW", Verdict::Named, Setpoint, "in capitals"},
        {".", "15-Control-0#T-Setpoint-rw", Verdict::Named, Setpoint, "the access in small letters"},
        {".", "15-Control-0#T-Sollwert-RW", Verdict::Named, sollwert, "the other variant's spelling"},
        {".", "15-control-0#T-SOLLWERT-RW", Verdict::Named, sollwert, "the other variant's, in another case"},
        {",", "15-CONTROL-0#T-sollwert-rw", Verdict::Named, sollwert, "the own variant's, in another case"},
        {",", "15-Control-0#t-setpoint-RW", Verdict::Named, Setpoint, "seen from the comma locale"},
        {".", "15-control-1#T-setpoint-RW", Verdict::Other, Setpoint, "another instance"},
        {".", "15-Control-0#F-setpoint-RW", Verdict::Other, Setpoint, "another kind"},
        {".", "15-Input-0#T-setpoint-RW", Verdict::Other, Setpoint, "another class"},
        {".", "15-Control-0#T-setpoints-RW", Verdict::Other, Setpoint, "another text"},
        {".", "15-Control-0#T-setpoint-R", Verdict::Other, Setpoint, "another access"},
        {".", "999-control-0#T-setpoint-RW", Verdict::NoRecord, "", "a record the module lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " in \"" + c.separator + "\": " + c.why);
        SetDecimalSeparator(c.separator);
        ModuleParameterCheck check;
        const EntryParameterCheck result = check.check(1, SingleLoop, c.identifier);
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.moduleIdentifier, c.spelled);
    }
}

// What a check holds an entry against is the parameter list as it stands:
// on the disk when nothing is given in its place, or the bytes an operation
// gives for it. A file that changes after a check, or is given otherwise
// within an operation, is read again.
TEST(ModuleParameterCheck, AKeptWalkServesOnlyWhileItsFilesAreTheOnesReadThen)
{
    DriverInstallation drivers;
    ASSERT_TRUE(drivers.install.ok());
    const QString list = listFile("En");
    const QStringList walked {list, "data/core/En/Class_Lookup.xml",
                              "data/Drivers/" + SingleLoop + "/En/" + SingleLoop + "_drv_En.xml"};
    for (const QString& file : walked)
        ASSERT_TRUE(linkToSample(drivers.install, file)) << file.toStdString();
    const QByteArray sollwert = listCallingSetpoint("En", "Sollwert");
    ASSERT_FALSE(sollwert.isEmpty());
    const QString path = drivers.install.path(list);
    // Record 15 called "Sollwert", which neither variant's sample list calls
    // it.
    const auto checked = [] { return ModuleParameterCheck().check(1, SingleLoop, "15-Control-0#T-Sollwert-RW"); };

    EntryParameterCheck c = checked();
    EXPECT_EQ(c.verdict, Verdict::Other) << "the sample's own list";
    EXPECT_EQ(c.moduleHas, "Setpoint");
    {
        const FileScope scope;
        FileScope::give(Paths::resolve(ParameterListFile(SingleLoop)), sollwert);
        EXPECT_EQ(checked().verdict, Verdict::Named) << "the list given otherwise within an operation";
    }
    c = checked();
    EXPECT_EQ(c.verdict, Verdict::Other) << "the file on the disk again, after that operation";
    EXPECT_EQ(c.moduleHas, "Setpoint");
    ASSERT_TRUE(QFile::remove(path));
    drivers.install.write(list, sollwert);
    EXPECT_EQ(checked().verdict, Verdict::Named) << "another file in the list's place";
    drivers.install.write(list, listCallingSetpoint("En", "Sollwerk"));
    c = checked();
    EXPECT_EQ(c.verdict, Verdict::Other) << "that file written again just after";
    EXPECT_EQ(c.moduleHas, "Sollwerk");
}
