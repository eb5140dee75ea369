// The layer order of the source tree, written once and checked against every
// include under src/ and every call between the program's objects.
//
// A file may include its own folder and the folders on lower rows of the
// table; folders on one row do not include each other. Inside a folder the
// windows (forms/) sit above the logic: a file of the logic includes no
// window of any folder, a window may include the windows of lower folders.
// The program's entry (app/main.cpp) is built with the windows. A folder that
// the table does not name breaks the rules until it is given its row.
//
// An include may name its header below src/ ("model/Descriptor.h") or
// against the including file ("../app/Startup.h", "./Descriptor.h"); both
// are checked. The same rules hold at link time: an object of a folder uses
// only what the objects of its own folder or of the folders it may include
// define, which the symbol tables of the built objects show (a call needs no
// include to cross upwards: a declaration of its own is enough).
#include "support/TempInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The folders of src/, lowest first.
const std::vector<QStringList> LayerOrder = {
    {"platform"},                                   // stand-in layers over the desktop, ViewHost and the view hooks
    {"model"},                                      // descriptors, program-wide state, common services
    {"drivers", "link"},                            // driver files and expressions; serial link and Modbus
    {"documents", "editing"},                       // configuration files; the value-edit path and what edits share
    {"system"},                                     // the slot tree and its module commands
    {"expert", "wizards", "assemblies", "reports"}, // expert grid; wizards; data assemblies; summary, printing
    {"transfer", "fieldbus", "devicefiles"},        // send and read back; bus-module settings; GSD and EDS files
    {"app"},                                        // start-up and the main window, which hosts every view
};

// The row of a folder, or -1 when the table lacks it.
int Row(const QString& folder)
{
    for (size_t i = 0; i < LayerOrder.size(); ++i)
        if (LayerOrder[i].contains(folder))
            return static_cast<int>(i);
    return -1;
}

bool IsWindowFile(const QStringList& parts)
{
    return (parts.size() >= 3 && parts.at(1) == QLatin1String("forms"))
           || parts.join(QLatin1Char('/')) == QLatin1String("app/main.cpp");
}

// Whether the file `from` may include or call into the file `to` (both paths
// below src/, "system/forms/View.cpp").
bool MayUse(const QString& from, const QString& to)
{
    const QStringList f = from.split(QLatin1Char('/'));
    const QStringList t = to.split(QLatin1Char('/'));
    const int row = Row(f.first());
    const int toRow = Row(t.first());
    if (row < 0 || toRow < 0 || (t.first() != f.first() && toRow >= row))
        return false;
    return !IsWindowFile(t) || IsWindowFile(f);
}

// The path below src/ of what an include of `file` names, or nothing when it
// is not the tree's (a Qt or library header, a path that leaves src/). A
// header whose first folder is one of src/ is found below src/; any other
// quoted one first beside the including file, as the compiler looks.
QString IncludedFile(const QString& file, const QString& header, bool quoted, const QStringList& folders)
{
    QString path = header;
    if (!folders.contains(header.section(QLatin1Char('/'), 0, 0))) {
        if (!quoted)
            return {};
        path = QFileInfo(file).path() + QLatin1Char('/') + header;
    }
    path = QDir::cleanPath(path);
    if (!path.contains(QLatin1Char('/')) || !folders.contains(path.section(QLatin1Char('/'), 0, 0)))
        return {};
    return path;
}

// What breaks the order in one file: "<file>: <include>" per offending line.
// `file` is the path below src/ ("system/forms/View.cpp"); `folders` are the
// folders of src/ (an include naming another first folder, a Qt or library
// header, is not the tree's).
QStringList Violations(const QString& file, const QByteArray& content, const QStringList& folders)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    auto it = include.globalMatch(QString::fromUtf8(content));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString header = m.captured(2);
        const QString included = IncludedFile(file, header, m.captured(1) == QLatin1String("\""), folders);
        if (!included.isEmpty() && !MayUse(file, included))
            out << file + QStringLiteral(": ") + header;
    }
    return out;
}

// Every offending include of the tree below `src`; `files` counts the files read.
QStringList TreeViolations(const QString& src, int* files = nullptr)
{
    const QStringList folders = QDir(src).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList violations;
    for (const QString& folder : folders)
        if (Row(folder) < 0)
            violations << folder + QStringLiteral("/: not in the layer order");
    int read = 0;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            violations << path + QStringLiteral(": unreadable");
            continue;
        }
        violations << Violations(QDir(src).relativeFilePath(path), f.readAll(), folders);
        ++read;
    }
    if (files)
        *files = read;
    return violations;
}

// One object of the program: the file below src/ it is built from, and the
// symbols (mangled) it defines and those it uses from other objects.
struct ObjectSymbols {
    QString file;
    QSet<QByteArray> defined;
    QSet<QByteArray> used;
};

QString Demangled(const QByteArray& symbol)
{
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
    const QString out = status == 0 && text ? QString::fromUtf8(text) : QString::fromLatin1(symbol);
    std::free(text);
    return out;
}

// What crosses the order at link time: "<file>: <symbol> (<where defined>)"
// per symbol that an object uses and that only objects it may not use
// define. A symbol that no object defines (Qt's, the libraries') is not the
// tree's; one that several define (an inline function, a template) passes
// when one of them may be used.
QStringList CallViolations(const std::vector<ObjectSymbols>& objects)
{
    QHash<QByteArray, QStringList> definedIn;
    for (const ObjectSymbols& o : objects)
        for (const QByteArray& symbol : o.defined)
            definedIn[symbol] << o.file;
    QStringList out;
    for (const ObjectSymbols& o : objects)
        for (const QByteArray& symbol : o.used) {
            const auto it = definedIn.constFind(symbol);
            if (it == definedIn.constEnd())
                continue;
            if (std::none_of(it->begin(), it->end(), [&](const QString& file) { return MayUse(o.file, file); }))
                out << o.file + QStringLiteral(": ") + Demangled(symbol) + QStringLiteral(" (")
                           + it->join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    out.sort();
    return out;
}

// The symbols of the objects a file of the build lists (one path a line),
// read with nm. The file below src/ of an object is the part of its path
// after `marker` less the ".o" ("CMakeFiles/configurator_logic.dir/src/" +
// "model/AppState.cpp" + ".o"); an object without it (the moc output of a
// library) is left out. Fails the calling test when nm does not answer.
std::vector<ObjectSymbols> ReadObjects(const QString& listFile, const QString& marker)
{
    std::vector<ObjectSymbols> objects;
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "no list of objects at " << listFile.toStdString();
        return objects;
    }
    QHash<QString, size_t> index; // object path -> its entry
    QStringList paths;
    for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype at = line.lastIndexOf(marker);
        if (at < 0 || !line.endsWith(QLatin1String(".o")))
            continue;
        index.insert(line, objects.size());
        objects.push_back({line.mid(at + marker.size()).chopped(2), {}, {}});
        paths << line;
    }
    QProcess nm;
    nm.start(QStringLiteral(CONFIGURATOR_NM), QStringList {QStringLiteral("-A"), QStringLiteral("-P")} + paths);
    if (!nm.waitForFinished(120000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0) {
        ADD_FAILURE() << "nm failed: " << nm.readAllStandardError().toStdString();
        return {};
    }
    // "<object>: <symbol> <type> [<value> <size>]"; U (and w, v: weak) is a
    // use, a capital letter (and u) a definition, other small letters are
    // the object's own.
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const auto it = index.constFind(QString::fromUtf8(line.left(colon)));
        const QList<QByteArray> fields = line.mid(colon + 2).split(' ');
        if (it == index.constEnd() || fields.size() < 2 || fields.at(1).size() != 1)
            continue;
        const char type = fields.at(1).at(0);
        ObjectSymbols& o = objects[*it];
        if (type == 'U' || type == 'w' || type == 'v')
            o.used.insert(fields.at(0));
        else if ((type >= 'A' && type <= 'Z' && type != 'N') || type == 'u')
            o.defined.insert(fields.at(0));
    }
    return objects;
}

TEST(Layering, TheRulesCatchWhatTheySay)
{
    struct Case {
        const char* file;
        const char* content;
        int violations;
    };
    const Case cases[] = {
        // Lower rows, the own folder, Qt and library headers pass.
        {"model/Descriptor.cpp",
         "#include \"model/Descriptor.h\"\n#include \"platform/Failure.h\"\n#include <QString>\n", 0},
        {"model/x.cpp", "#include <QtCore/QString>\n#include <pugixml.hpp>\n", 0},
        {"wizards/WorkingSet.cpp", "#include \"editing/RelationWalk.h\"\n#include \"drivers/DriverLoader.h\"\n", 0},
        {"fieldbus/BusWizardModel.cpp", "#include \"expert/ExpertEditing.h\"\n#include \"wizards/WizardState.h\"\n", 0},
        {"app/forms/frmMain.cpp", "#include \"expert/forms/ExpertView.h\"\n#include \"app/AppSettings.h\"\n", 0},
        {"system/forms/View.cpp", "#include \"platform/forms/MainHooks.h\"\n#include \"system/ModuleDrop.h\"\n", 0},
        {"devicefiles/forms/WizPLCDetails.h", "#include \"wizards/forms/WizardFrame.h\"\n", 0},
        {"app/main.cpp", "#include \"app/forms/Program.h\"\n", 0},
        {"model/x.cpp", "// #include \"app/AppState.h\" is a comment\n", 0},
        // One row: neither includes the other.
        {"expert/ExpertEditing.cpp", "#include \"wizards/WizardSupport.h\"\n", 1},
        {"wizards/WorkingSet.cpp", "#include \"expert/RelationWalk.h\"\n", 1},
        {"expert/x.cpp", "#include \"assemblies/Tree.h\"\n", 1},
        {"transfer/x.cpp", "#include \"fieldbus/BusWizards.h\"\n", 1},
        {"drivers/x.cpp", "#include \"link/Modbus.h\"\n", 1},
        // Upwards, the main window included.
        {"system/forms/View.cpp", "#include \"app/forms/frmMain.h\"\n", 1},
        {"documents/forms/frmProjectWizard.cpp", "  #  include \"app/forms/MainHooks.h\"\n", 1},
        {"expert/forms/Grid.h", "#include <app/forms/frmMain.h>\n", 1},
        {"model/Lookups.cpp", "#include \"documents/DocumentState.h\"\n#include \"link/LinkState.h\"\n", 2},
        {"model/x.h",
         "#include \"reports/Summary.h\"\n#include \"transfer/Send.h\"\n#include \"fieldbus/Gsd.h\"\n"
         "#include \"devicefiles/Eds.h\"\n#include \"editing/ValueEdit.h\"\n#include \"app/AppState.h\"\n",
         6},
        // Logic never includes a window, its own folder's or a lower one's.
        {"model/x.h", "#include \"platform/forms/ViewHost.h\"\n", 1},
        {"system/ModuleDrop.cpp", "#include \"system/forms/SystemTreeImages.h\"\n", 1},
        {"app/Startup.cpp", "#include \"app/forms/frmMain.h\"\n", 1},
        // A folder the table does not name, on either side.
        {"model/x.cpp", "#include \"monitor/Ticks.h\"\n", 1},
        {"monitor/Ticks.cpp", "#include \"model/Descriptor.h\"\n", 1},
        // Against the including file: the same rules where the path leads.
        {"model/x.cpp", "#include \"../app/Startup.h\"\n", 1},
        {"model/x.cpp", "#include \"forms/../../app/Startup.h\"\n", 1},
        {"model/x.cpp", "#include \"model/../app/Startup.h\"\n", 1},
        {"drivers/x.cpp", "#include \"../link/Modbus.h\"\n", 1},
        {"expert/forms/Grid.h", "#include \"../../app/forms/frmMain.h\"\n", 1},
        {"system/ModuleDrop.cpp", "#include \"forms/SystemTreeImages.h\"\n", 1},
        {"model/x.cpp", "#include \"../monitor/Ticks.h\"\n", 1},
        {"model/x.cpp", "#include \"./Descriptor.h\"\n#include \"../platform/Failure.h\"\n#include \"Lookups.h\"\n", 0},
        {"system/forms/View.cpp", "#include \"../ModuleDrop.h\"\n#include \"../../platform/forms/ViewHost.h\"\n", 0},
        {"app/main.cpp", "#include \"forms/Program.h\"\n", 0},
        {"model/x.cpp", "#include \"../../tests/support/FakeClock.h\"\n#include <../app/Startup.h>\n",
         0}, // not the tree's
    };
    const QStringList folders = {"app",     "documents",  "link",     "system",  "drivers",  "expert",
                                 "editing", "assemblies", "transfer", "wizards", "fieldbus", "devicefiles",
                                 "reports", "platform",   "model",    "monitor"};
    for (const Case& c : cases)
        EXPECT_EQ(Violations(c.file, c.content, folders).size(), c.violations) << c.file << " | " << c.content;
}

// The check over a small tree on disk: clean as written, then one planted
// include that runs against the order, and a folder the table lacks.
TEST(Layering, APlantedIncludeFailsTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& path, const QByteArray& text) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(path)).path()));
        QFile f(dir.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("model/Descriptor.h", "#pragma once\n#include \"platform/Failure.h\"\n");
    write("platform/Failure.h", "#pragma once\n");
    write("editing/ValueEdit.h", "#pragma once\n#include \"model/Descriptor.h\"\n");
    write("expert/ExpertEditing.cpp", "#include \"editing/ValueEdit.h\"\n");
    write("wizards/WorkingSet.cpp", "#include \"editing/ValueEdit.h\"\n");
    write("app/forms/frmMain.cpp", "#include \"expert/ExpertEditing.h\"\n#include \"wizards/WorkingSet.h\"\n");
    int files = 0;
    EXPECT_EQ(TreeViolations(dir.path(), &files), QStringList());
    EXPECT_EQ(files, 6);

    write("expert/OnlineWrite.cpp", "#include \"editing/ValueEdit.h\"\n#include \"wizards/WizardSupport.h\"\n");
    EXPECT_EQ(TreeViolations(dir.path()), QStringList {"expert/OnlineWrite.cpp: wizards/WizardSupport.h"});

    write("monitor/Ticks.cpp", "#include \"model/Descriptor.h\"\n");
    EXPECT_EQ(TreeViolations(dir.path()).size(), 3); // the folder, its include, the planted one

    write("model/Lookups.cpp", "#include \"../app/Startup.h\"\n");
    EXPECT_TRUE(TreeViolations(dir.path()).contains("model/Lookups.cpp: ../app/Startup.h"));
    EXPECT_EQ(TreeViolations(dir.path()).size(), 4);
}

TEST(Layering, TheCallRulesCatchWhatTheySay)
{
    // One object uses a symbol that the others define.
    struct Case {
        const char* user;
        QStringList definers;
        int violations;
    };
    const Case cases[] = {
        {"model/Lookups.cpp", {"model/AppState.cpp"}, 0},
        {"wizards/WorkingSet.cpp", {"editing/WizardSupport.cpp"}, 0},
        {"system/forms/View.cpp", {"platform/forms/MainHooks.cpp"}, 0},
        {"app/forms/frmMain.cpp", {"link/forms/PropertiesDialog.cpp"}, 0},
        // Upwards, and across a row.
        {"editing/WizardSupport.cpp", {"wizards/WizardState.cpp"}, 1},
        {"system/forms/View.cpp", {"app/forms/frmMain.cpp"}, 1},
        {"model/x.cpp", {"app/LinkAccess.cpp"}, 1},
        {"expert/x.cpp", {"wizards/y.cpp"}, 1},
        // Logic into a window, its own folder's or a lower one's.
        {"system/ModuleDrop.cpp", {"system/forms/SystemTreeImages.cpp"}, 1},
        {"app/Startup.cpp", {"platform/forms/MainHooks.cpp"}, 1},
        // Defined in several objects (inline, template): one allowed is enough.
        {"model/x.cpp", {"app/Startup.cpp", "model/Descriptor.cpp"}, 0},
        {"model/x.cpp", {"app/Startup.cpp", "transfer/Send.cpp"}, 1},
        // Defined by no object of the tree: Qt's or a library's.
        {"model/x.cpp", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ObjectSymbols> objects = {{c.user, {}, {"_Z1fv"}}};
        for (const QString& file : c.definers)
            objects.push_back({file, {"_Z1fv"}, {}});
        const QStringList violations = CallViolations(objects);
        EXPECT_EQ(violations.size(), c.violations) << c.user << " | " << c.definers.join(", ").toStdString();
        if (!violations.isEmpty())
            EXPECT_TRUE(violations.first().startsWith(QString::fromLatin1(c.user) + ": f() "))
                << violations.first().toStdString();
    }
}

// The objects the build made: no call crosses the order; a planted object of
// model/ that calls into app/ with a declaration of its own (no include to
// see) is caught.
TEST(Layering, CallsBetweenTheObjectsKeepTheOrder)
{
    const std::vector<ObjectSymbols> program =
        ReadObjects(QStringLiteral(CONFIGURATOR_PROGRAM_OBJECTS), QStringLiteral(".dir/src/"));
    EXPECT_GT(program.size(), 100u);
    EXPECT_TRUE(CallViolations(program).isEmpty()) << CallViolations(program).join(QLatin1Char('\n')).toStdString();

    std::vector<ObjectSymbols> planted =
        ReadObjects(QStringLiteral(CONFIGURATOR_PLANTED_OBJECTS), QStringLiteral("/planted/"));
    ASSERT_EQ(planted.size(), 1u);
    EXPECT_EQ(planted.front().file, QStringLiteral("model/UpwardCall.cpp"));
    planted.insert(planted.end(), program.begin(), program.end());
    EXPECT_EQ(CallViolations(planted).join(QLatin1Char('\n')).toStdString(),
              "model/UpwardCall.cpp: Link() (app/LinkAccess.cpp)");
}

TEST(Layering, TheSourceTreeKeepsTheOrder)
{
    const QString src = QDir(TempInstallation::sourceData() + QStringLiteral("/../src")).canonicalPath();
    ASSERT_FALSE(src.isEmpty());
    int files = 0;
    const QStringList violations = TreeViolations(src, &files);
    EXPECT_GT(files, 50);
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

} // namespace
