// A module id read from a file names a folder of the installation's driver
// folder and nothing else: an id that is not a plain folder name loads
// nothing, is reported once, and makes no reader look at, list or open
// anything outside data/Drivers, however it is spelt.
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

// Every file-system access of the path layer while it lives.
class AccessLog {
public:
    AccessLog()
    {
        previous_ = Paths::setAccessRecorder([this](Paths::Access a, const QString& path) {
            seen.push_back({a, path, QDir::cleanPath(path)});
        });
    }
    ~AccessLog() { Paths::setAccessRecorder(previous_); }
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // The accesses whose path, as the system follows it, lies outside
    // folder; the walk down to folder (a look at each folder above it) is
    // not counted.
    QStringList outside(const QString& folder) const
    {
        QStringList out;
        for (const Seen& s : seen) {
            const bool inside = s.cleaned == folder || s.cleaned.startsWith(folder + QLatin1Char('/'));
            const bool above = s.cleaned == QLatin1String("/") || folder.startsWith(s.cleaned + QLatin1Char('/'));
            if (!inside && !(above && s.access == Paths::Access::LookedAt))
                out << QStringLiteral("%1 %2").arg(kind(s.access), s.path);
        }
        return out;
    }
    bool opened() const
    {
        return std::any_of(seen.cbegin(), seen.cend(), [](const Seen& s) { return s.access == Paths::Access::Opened; });
    }

private:
    static const char* kind(Paths::Access a)
    {
        return a == Paths::Access::Listed ? "listed" : a == Paths::Access::Opened ? "opened" : "looked at";
    }
    struct Seen {
        Paths::Access access;
        QString path, cleaned;
    };
    QVector<Seen> seen;
    Paths::AccessRecorder previous_;
};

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
                EXPECT_EQ(env.prompter.boxTexts(), QStringList {Xml::loadFailureText()});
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
