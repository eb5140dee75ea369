// The layer order of the source tree, written once and checked against every
// include under src/.
//
// A file may include its own folder and the folders on lower rows of the
// table; folders on one row do not include each other. Inside a folder the
// windows (forms/) sit above the logic: a file of the logic includes no
// window of any folder, a window may include the windows of lower folders.
// The program's entry (app/main.cpp) is built with the windows. A folder that
// the table does not name breaks the rules until it is given its row.
#include "support/TempInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// What breaks the order in one file: "<file>: <include>" per offending line.
// `file` is the path below src/ ("system/forms/View.cpp"); `folders` are the
// folders of src/ (an include naming another first folder, a Qt or library
// header, is not the tree's).
QStringList Violations(const QString& file, const QByteArray& content, const QStringList& folders)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"),
                                            QRegularExpression::MultilineOption);
    const QStringList parts = file.split(QLatin1Char('/'));
    const QString folder = parts.first();
    const int row = Row(folder);
    const bool window = IsWindowFile(parts);
    QStringList out;
    auto it = include.globalMatch(QString::fromUtf8(content));
    while (it.hasNext()) {
        const QString header = it.next().captured(1);
        const QStringList h = header.split(QLatin1Char('/'));
        if (h.size() < 2 || !folders.contains(h.first()))
            continue;
        const int headerRow = Row(h.first());
        bool allowed = row >= 0 && headerRow >= 0 && (h.first() == folder || headerRow < row);
        if (IsWindowFile(h) && !window)
            allowed = false;
        if (!allowed)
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
