// A stored entry's parameter identifier held against the parameters the
// fitted module shows: the spelling it is taken in, and the kept walk of a
// module type, which serves a later check only while the files it was
// walked from are the ones a reader opens now, holding the bytes they held
// then (or given in their place).
#include "support/DriverFixture.h"

#include "drivers/ModuleParameters.h"
#include "drivers/ParameterListDocument.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "support/TimesOnlyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace DriverSamples;
using Verdict = EntryParameterCheck::Verdict;

namespace {

const QString Setpoint = QStringLiteral("15-Control-0#T-Setpoint-RW");

QString listFile(const QString& variant)
{
    return "data/Drivers/" + SingleLoop + "/" + variant + "/" + SingleLoop + "_pl_" + variant + ".xml";
}

// The sample file with the first `from` after `after` (the file's start
// when empty) replaced by `to`; empty when there is none.
QByteArray sampleWith(const QString& relative, const QByteArray& after, const QByteArray& from, const QByteArray& to)
{
    QFile f(TempInstallation::sourceData() + "/" + relative.mid(5));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    const qsizetype anchor = bytes.indexOf(after);
    const qsizetype at = anchor < 0 ? -1 : bytes.indexOf(from, anchor);
    return at < 0 ? QByteArray() : bytes.replace(at, from.size(), to);
}

// The sample parameter list with record 15's screen text "Setpoint" called
// otherwise.
QByteArray listCallingSetpoint(const QString& variant, const QByteArray& text)
{
    return sampleWith(listFile(variant), "", "<Param_Screen_Text>Setpoint</Param_Screen_Text>",
                      "<Param_Screen_Text>" + text + "</Param_Screen_Text>");
}

// Puts a link to the sample's file in place of a file of the installation
// (which need not be there). The link is named `as` (the file's name in
// another letter case, say) where given.
bool linkToSample(const TempInstallation& install, const QString& relative, const QString& as = QString())
{
    const QString path = install.path(relative);
    const QString folder = QFileInfo(path).path();
    return QDir().mkpath(folder) && (!QFileInfo::exists(path) || QFile::remove(path))
           && QFile::link(TempInstallation::sourceData() + "/" + relative.mid(5),
                          as.isEmpty() ? path : folder + "/" + as);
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

// Where the file system keeps no change time of its own, a parameter list
// written again under its old size and modification time looks unchanged by
// all a stat tells; the check holds entries against what it holds now.
TEST(ModuleParameterCheck, AKeptWalkIsWalkedAgainForAFileWrittenUnderItsOldSizeAndTimes)
{
    DriverInstallation drivers;
    ASSERT_TRUE(drivers.install.ok());
    const QString list = listFile("En");
    for (const QString& file :
         {QString("data/core/En/Class_Lookup.xml"), "data/Drivers/" + SingleLoop + "/En/" + SingleLoop + "_drv_En.xml"})
        ASSERT_TRUE(linkToSample(drivers.install, file)) << file.toStdString();
    const QByteArray setpoint = listCallingSetpoint("En", "Setpoint");
    const QByteArray sollwert = listCallingSetpoint("En", "Sollwert");
    ASSERT_FALSE(setpoint.isEmpty());
    ASSERT_EQ(sollwert.size(), setpoint.size());
    const QString path = drivers.install.write(list, setpoint);
    ASSERT_TRUE(TimesOnlyFileSystem::ageFile(path));
    const TimesOnlyFileSystem timesOnly;
    const auto checked = [] { return ModuleParameterCheck().check(1, SingleLoop, "15-Control-0#T-Sollwert-RW"); };

    EntryParameterCheck c = checked();
    EXPECT_EQ(c.verdict, Verdict::Other);
    EXPECT_EQ(c.moduleHas, "Setpoint");
    EXPECT_EQ(checked().verdict, Verdict::Other) << "the kept walk";
    ASSERT_TRUE(TimesOnlyFileSystem::rewriteKeepingTimes(path, sollwert));
    EXPECT_EQ(checked().verdict, Verdict::Named) << "the list as it stands now";
    ASSERT_TRUE(TimesOnlyFileSystem::rewriteKeepingTimes(path, setpoint));
    c = checked();
    EXPECT_EQ(c.verdict, Verdict::Other) << "and as it was again";
    EXPECT_EQ(c.moduleHas, "Setpoint");
}

// A file that a reader finds now in place of one a walk was made from is
// another file, though the first still stands unchanged: one named in the
// exact letter case added beside a file found in another case, renamed to
// that name, or one in another case that the name now resolves to first.
// Each of the three files the walk reads (the driver, the parameter list,
// the class lookup) is changed so: the check follows it, as a program
// started now would.
TEST(ModuleParameterCheck, AKeptWalkFollowsTheFileANameResolvesToNow)
{
    const QString folder = "data/Drivers/" + SingleLoop + "/En/";
    struct File {
        QString relative;           // as the readers name it
        QString otherCase;          // the installed file's name at first
        QString firstCase;          // a name in another case again, that a name resolves to before otherCase
        QByteArray after, from, to; // the change (sampleWith)
        QString identifier;         // the key's identifier only the changed file names
    } files[] = {
        {folder + SingleLoop + "_drv_En.xml", SingleLoop + "_drv_en.xml", SingleLoop + "_DRV_EN.xml",
         "<Record_Number>15</Record_Number>", "<Data_Assembly_Access>RW</Data_Assembly_Access>",
         "<Data_Assembly_Access>R</Data_Assembly_Access>", "15-Control-0#T-Setpoint-R"},
        {listFile("En"), SingleLoop + "_pl_en.xml", SingleLoop + "_PL_EN.xml", "",
         "<Param_Screen_Text>Setpoint</Param_Screen_Text>", "<Param_Screen_Text>Sollwert</Param_Screen_Text>",
         "15-Control-0#T-Sollwert-RW"},
        {"data/core/En/Class_Lookup.xml", "class_lookup.xml", "CLASS_LOOKUP.xml", "",
         "<Class_Name>Control</Class_Name>", "<Class_Name>Regler</Class_Name>", "15-Regler-0#T-Setpoint-RW"},
    };
    enum class Change {
        AddedBeside,
        RenamedToTheName,
        AnotherCaseFirst
    };
    const std::pair<Change, const char*> changes[] = {
        {Change::AddedBeside, "added beside in the exact case"},
        {Change::RenamedToTheName, "renamed to the exact case"},
        {Change::AnotherCaseFirst, "added in another case that resolves first"},
    };
    for (const File& file : files) {
        for (const auto& [change, how] : changes) {
            SCOPED_TRACE(file.relative.toStdString() + ", " + how);
            // An installation of the files a check reads, in both variants:
            // the one changed is found in another letter case.
            const TempInstallation install(false);
            ASSERT_TRUE(install.ok());
            SetDecimalSeparator(".");
            for (const File& f : files) {
                ASSERT_TRUE(linkToSample(install, f.relative, &f == &file ? f.otherCase : QString()));
                ASSERT_TRUE(linkToSample(install, QString(f.relative).replace("En", "Eu")));
            }
            const QByteArray changed = sampleWith(file.relative, file.after, file.from, file.to);
            ASSERT_FALSE(changed.isEmpty());
            const auto checked = [&] { return ModuleParameterCheck().check(1, SingleLoop, file.identifier); };

            EXPECT_EQ(checked().verdict, Verdict::Other) << "the installed file names it otherwise";
            QStringList opened;
            const Paths::AccessRecorder before = Paths::setAccessRecorder([&](Paths::Access a, const QString& p) {
                if (a == Paths::Access::Opened)
                    opened << p;
            });
            EXPECT_EQ(checked().verdict, Verdict::Other);
            Paths::setAccessRecorder(before);
            EXPECT_EQ(opened.removeDuplicates(), 0) << "a later check reads each file once, to compare what it holds";

            const QString dir = QFileInfo(install.path(file.relative)).path() + "/";
            QString now; // the path the changed file stands at
            switch (change) {
            case Change::AddedBeside: now = install.write(file.relative, changed); break;
            case Change::RenamedToTheName:
                install.write(file.relative + ".new", changed);
                ASSERT_TRUE(QFile::rename(install.path(file.relative + ".new"), now = install.path(file.relative)));
                break;
            case Change::AnotherCaseFirst:
                now = install.write(QFileInfo(file.relative).path() + "/" + file.firstCase, changed);
                break;
            }
            ASSERT_EQ(Paths::appFile(file.relative), now) << "a reader opens the changed file";
            ASSERT_TRUE(QFileInfo::exists(dir + file.otherCase)) << "the file the walk read stands as it was";
            const EntryParameterCheck c = checked();
            EXPECT_EQ(c.verdict, Verdict::Named);
            EXPECT_EQ(c.moduleIdentifier, file.identifier);
        }
    }
}

// A parameter the module shows twice under one key is a broken
// installation: nothing to hold an entry against. The key writes the access
// in capitals, so an access in other letters is the same key; another kind
// is another key, and the later parameter of a record number is the one an
// entry is held against.
TEST(ModuleParameterCheck, AKeyTwiceLeavesTheModuleUnchecked)
{
    struct Case {
        const char* from; // in the copy of record 15 put after it, in both variants' drivers
        const char* to;
        Verdict verdict;
        const char* spelled; // moduleIdentifier
        const char* why;
    } cases[] = {
        {"<Class>", "<Class>", Verdict::Unchecked, "", "the same record twice"},
        {"<Data_Assembly_Access>RW", "<Data_Assembly_Access>rw", Verdict::Unchecked, "", "the access in small letters"},
        {"<Data_Type>WORD", "<Data_Type>BIT", Verdict::Other, "15-Control-0#F-Setpoint-RW", "another kind"},
        {"<Data_Assembly_Access>RW", "<Data_Assembly_Access>RO", Verdict::Other, "15-Control-0#T-Setpoint-RO",
         "another access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DriverInstallation drivers;
        ASSERT_TRUE(drivers.install.ok());
        for (const QString variant : {"En", "Eu"}) {
            const QString driver =
                "data/Drivers/" + SingleLoop + "/" + variant + "/" + SingleLoop + "_drv_" + variant + ".xml";
            const QByteArray element = (SingleLoop + "_drv_" + variant.toLower()).toLatin1();
            QFile f(TempInstallation::sourceData() + "/" + driver.mid(5));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            const qsizetype number = bytes.indexOf("<Record_Number>15</Record_Number>");
            const qsizetype start = bytes.lastIndexOf("<" + element + ">", number);
            const qsizetype end = bytes.indexOf("</" + element + ">", number) + element.size() + 3;
            ASSERT_TRUE(number > 0 && start > 0 && end > number);
            QByteArray copy = bytes.mid(start, end - start);
            ASSERT_TRUE(copy.contains(c.from));
            copy.replace(c.from, c.to);
            drivers.install.write(driver, bytes.insert(end, copy));
        }
        SetDecimalSeparator(".");
        const EntryParameterCheck result = ModuleParameterCheck().check(1, SingleLoop, Setpoint);
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.moduleIdentifier, c.spelled);
    }
}
