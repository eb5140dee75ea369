// The include rules of the source tree: a view (a file under src/<x>/forms/
// outside src/app/forms/) never includes the main window, and src/model/
// includes nothing of a higher layer or of any window.
#include "support/TempInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The layers model/ may include: itself and the platform below it. Every
// other folder of src/ builds on model/, a folder added later included.
const QStringList ModelMayInclude = {"model", "platform"};

// The subsystem folders of the source tree (src/<name>/).
QStringList SourceFolders(const QString& src) { return QDir(src).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

// What breaks the rules in one file: "<file>: <include>" per offending line.
// `file` is the path below src/ ("system/forms/View.cpp"); `folders` are the
// folders of src/.
QStringList Violations(const QString& file, const QByteArray& content, const QStringList& folders)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"),
                                            QRegularExpression::MultilineOption);
    const QStringList parts = file.split(QLatin1Char('/'));
    const bool view = parts.size() >= 3 && parts.at(1) == QLatin1String("forms") && parts.at(0) != QLatin1String("app");
    const bool model = parts.value(0) == QLatin1String("model");
    QStringList out;
    auto it = include.globalMatch(QString::fromUtf8(content));
    while (it.hasNext()) {
        const QString header = it.next().captured(1);
        const QStringList h = header.split(QLatin1Char('/'));
        bool bad = false;
        if (view && h.last() == QLatin1String("frmMain.h"))
            bad = true;
        const bool higher = h.size() > 1 && folders.contains(h.first()) && !ModelMayInclude.contains(h.first());
        if (model && (higher || h.contains(QLatin1String("forms"))))
            bad = true;
        if (bad)
            out << file + QStringLiteral(": ") + header;
    }
    return out;
}

TEST(Layering, TheRulesCatchWhatTheySay)
{
    struct Row {
        const char* file;
        const char* content;
        int violations;
    };
    const Row rows[] = {
        {"system/forms/View.cpp", "#include \"app/forms/frmMain.h\"\n", 1},
        {"documents/forms/frmProjectWizard.cpp", "  #  include \"app/forms/frmMain.h\"\n", 1},
        {"expert/forms/Grid.h", "#include <frmMain.h>\n", 1},
        {"app/forms/frmSplash.cpp", "#include \"app/forms/frmMain.h\"\n", 0}, // the main window's own folder
        {"system/ModuleDrop.cpp", "#include \"system/ModuleDrop.h\"\n", 0},
        {"system/forms/View.cpp", "#include \"app/forms/MainHooks.h\"\n", 0},
        {"model/Lookups.cpp", "#include \"app/AppState.h\"\n", 1},
        {"model/Lookups.cpp", "#include \"documents/DocumentState.h\"\n#include \"link/LinkState.h\"\n", 2},
        {"model/x.cpp", "#include \"drivers/DriverLoader.h\"\n#include \"wizards/Support.h\"\n", 2},
        {"model/x.h", "#include \"platform/forms/ViewHost.h\"\n", 1},
        {"model/x.h", "#include \"reports/Summary.h\"\n#include \"transfer/Send.h\"\n#include \"fieldbus/Gsd.h\"\n", 3},
        {"model/x.h",
         "#include \"devicefiles/Eds.h\"\n#include \"expert/ValueEdit.h\"\n#include \"assemblies/Tree.h\"\n", 3},
        {"model/Descriptor.cpp",
         "#include \"model/Descriptor.h\"\n#include \"platform/Failure.h\"\n#include <QString>\n", 0},
        {"model/x.cpp", "// #include \"app/AppState.h\" is a comment\n", 0},
        {"model/x.cpp", "#include \"monitor/Ticks.h\"\n", 1}, // a layer added after these rules
        {"model/x.cpp", "#include <QtCore/QString>\n#include <pugixml.hpp>\n", 0},
    };
    // The tree's folders as they are, and one added later.
    const QStringList folders = {"app",         "documents",  "link",     "system",  "drivers",
                                 "expert",      "assemblies", "transfer", "wizards", "fieldbus",
                                 "devicefiles", "reports",    "platform", "model",   "monitor"};
    for (const Row& r : rows)
        EXPECT_EQ(Violations(r.file, r.content, folders).size(), r.violations) << r.file << " | " << r.content;
}

TEST(Layering, TheSourceTreeKeepsTheRules)
{
    const QString src = QDir(TempInstallation::sourceData() + QStringLiteral("/../src")).canonicalPath();
    ASSERT_FALSE(src.isEmpty());
    const QStringList folders = SourceFolders(src);
    EXPECT_TRUE(folders.contains(QStringLiteral("model")) && folders.contains(QStringLiteral("app")));
    QStringList violations;
    int files = 0;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        violations << Violations(QDir(src).relativeFilePath(path), f.readAll(), folders);
        ++files;
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

} // namespace
