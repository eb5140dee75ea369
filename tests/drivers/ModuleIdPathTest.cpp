// A module id read from a file names a folder of the installation's driver
// folder and nothing else: an id that is not a plain folder name loads
// nothing, is reported once, and makes no reader look at, list or open
// anything outside data/Drivers, however it is spelt.
#include "support/AccessLog.h"
#include "support/DriverFixture.h"

#include "drivers/DriverDocument.h"
#include "drivers/DriverLoader.h"
#include "drivers/ParameterListDocument.h"
#include "drivers/ValueLists.h"
#include "model/Lookups.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Loader {
    const char* name;
    std::function<bool(const QString&)> load; // with its report
};

const Loader loaders[] = {
    {"driver file", [](const QString& id) { return DriverDocument().load(id); }},
    {"driver file of the operation", [](const QString& id) { return DriverDocument::open(id)->loaded(); }},
    {"slot load", [](const QString& id) { return LoadDriverValues(id, 1); }},
    {"value-list index", [](const QString& id) { return ValueListIndex().load(id); }},
    {"value-list index of the operation", [](const QString& id) { return ValueListIndex::open(id)->loaded(); }},
    {"value-list look-up", [](const QString& id) { return ValueListDocument(id).loaded(); }},
    {"value-list look-up of the operation", [](const QString& id) { return ValueListDocument::open(id)->loaded(); }},
    {"parameter list", [](const QString& id) { return ParameterListDocument().load(id); }},
};

TEST(ModuleIdPath, NoNameFromAFileReachesOutsideTheDriverFolder)
{
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
        DriverInstallation env(sep);
        // A folder beside data/Drivers that "../x" would name, laid out as a
        // driver folder.
        const QString variant = State().locale.NumberFormatFolder;
        env.install.write("data/x/" + variant + "/x_drv_" + variant + ".xml", "<r/>");
        env.install.write("x/" + variant + "/x_drv_" + variant + ".xml", "<r/>");
        const QString drivers = QDir::cleanPath(Paths::appPath() + "/data/Drivers");

        const QString names[] = {"../x", "..", "a/../../x", "..\\x", "../../x", "/etc", "C:\\x", ""};
        for (const Loader& loader : loaders) {
            for (const QString& name : names) {
                SCOPED_TRACE(QStringLiteral("%1, id \"%2\" (%3)").arg(loader.name, name, variant).toStdString());
                env.prompter.clear();
                AccessLog log;
                EXPECT_FALSE(loader.load(name));
                EXPECT_EQ(log.outside(drivers).join('\n').toStdString(), "");
                // One box; the parameter list's names its file.
                const QStringList boxes = env.prompter.boxTexts();
                EXPECT_EQ(boxes.size(), 1);
                EXPECT_TRUE(boxes.value(0).startsWith(Xml::loadFailureText())) << boxes.join('\n').toStdString();
            }
            // The same watch sees an installed module's files read, inside.
            SCOPED_TRACE(loader.name);
            env.prompter.clear();
            AccessLog log;
            EXPECT_TRUE(loader.load(DriverSamples::SingleLoop));
            EXPECT_TRUE(env.prompter.boxTexts().isEmpty());
            EXPECT_TRUE(log.opened());
            EXPECT_EQ(log.outside(drivers).join('\n').toStdString(), "");
        }
    }
}

} // namespace
