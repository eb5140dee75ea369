// A module's driver folder installed in another letter case than the
// installation names the module (its driver lookup, its records' element
// names), and its files too: the folder is the installed module. A
// configuration opens with every record, value, data-assembly word and bit
// and monitor entry, reports nothing, and saves byte for byte what it saves
// with the folder in its usual case; a file that names the module as the
// folder spells it saves so too. A drop of the module by its folder's name
// fits the module as the installation names it, with every record.
#include "devicefiles/DeviceDescription.h"
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/ModuleDrop.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

QString mixedCase(const QString& id)
{
    QString out = id;
    for (qsizetype i = 0; i < out.size(); i += 2)
        out[i] = out[i].isUpper() ? out[i].toLower() : out[i].toUpper();
    return out;
}

// Renames a driver folder to `spelt` and, with files, each file of its two
// variant folders whose name starts with the id to start with `spelt`.
bool respellFolder(const TempInstallation& install, const QString& id, const QString& spelt, bool files)
{
    QDir drivers(install.path("data/Drivers"));
    if (!drivers.rename(id, spelt))
        return false;
    if (!files)
        return true;
    for (const char* variant : {"En", "Eu"}) {
        QDir dir(drivers.filePath(spelt + QLatin1Char('/') + QLatin1String(variant)));
        for (const QString& name : dir.entryList(QDir::Files))
            if (name.startsWith(id) && !dir.rename(name, spelt + name.mid(id.size())))
                return false;
    }
    return true;
}

// The slots and every descriptor: what the module holds, value and limits.
QStringList picture()
{
    QStringList p;
    for (int s = 1; s <= 9; ++s)
        p << QStringLiteral("slot %1: %2 (%3), %4 records")
                 .arg(s)
                 .arg(Slots().SlotModuleType[s], Slots().SlotModuleName[s])
                 .arg(Slots().SlotLastDescriptor[s] - Slots().SlotFirstDescriptor[s] + 1);
    if (!State().descriptors.LiveDescriptors)
        return p;
    const coll_Descriptor& live = LiveDescriptors();
    for (int i = 1; i <= live.Count(); ++i) {
        const clsDescriptor& d = *live.Item(i);
        p << QStringLiteral("%1/%2: %3 [%4] max %5 min %6 dp %7")
                 .arg(d.Module)
                 .arg(d.Record_number)
                 .arg(d.default_value, d.raw_Value, d.maximum_value, d.minimum_value)
                 .arg(d.decimal_points);
    }
    return p;
}

// The sample's bytes with each module id it names in `ids` spelt as `spell`
// gives it (the slot elements and the two lists' Name attribute).
QByteArray withIdsSpelt(const QString& sample, const QStringList& ids,
                        const std::function<QString(const QString&)>& spell)
{
    QByteArray bytes = SampleBytes(sample);
    for (const QString& id : ids)
        bytes.replace("Name=\"" + id.toUtf8() + '"', "Name=\"" + spell(id).toUtf8() + '"');
    return bytes;
}

struct FolderCase {
    const char* name;
    SampleOpening sample;
    QStringList folders; // the driver folders respelt
    std::function<QString(const QString&)> spell;
    bool files; // their driver files too
};

TEST(ModuleFolderCase, AFolderInAnotherCaseIsTheInstalledModuleWithEveryRecord)
{
    const auto lower = [](const QString& id) { return id.toLower(); };
    const auto upper = [](const QString& id) { return id.toUpper(); };
    const FolderCase rows[] = {
        {"the single-loop module's folder in lower case", {"full-system.qrv", "."}, {"TCMSGL100000"}, lower, false},
        {"its folder and files in lower case, the other number format",
         {"full-system-eu.qrv", ","},
         {"TCMSGL100000"},
         lower,
         true},
        {"every module's folder in mixed case",
         {"full-system.qrv", "."},
         {"TCMSGL100000", "TCMPRO100011", "TCMTRI300000", "GWENETIP"},
         mixedCase,
         false},
        {"a bus module with a device file, folder and files in upper case",
         {"full-system-co.qrv", "."},
         {"c5793-co"},
         upper,
         true},
    };
    for (const FolderCase& r : rows) {
        SCOPED_TRACE(r.name);
        TempInstallation install;
        ASSERT_TRUE(install.ok());
        // What opening, saving and a drop give with the folders as installed.
        const QString first = r.folders.first();
        const int dropSlot = DriverKindOf(first) == ModuleKind::Bus ? 9 : 3;
        const DriverKind dropKind = dropSlot == 9 ? DriverBus : DriverLoop;
        QStringList opened, dropped;
        QString fileType;
        QByteArray saved;
        {
            ResetProgramState();
            ScriptedPrompter prompts;
            ASSERT_TRUE(OpenSample(install, r.sample).whole()) << prompts.boxTexts().join('|').toStdString();
            ASSERT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
            opened = picture();
            fileType = DeviceFileType();
            ASSERT_TRUE(DocumentCommands::SaveAs(install.path("as-installed.qrv")).saved());
            saved = readFile(install.path("as-installed.qrv"));
            ASSERT_EQ(Slots().SlotModuleType[dropSlot] == "NULL", dropSlot == 3);
            ASSERT_TRUE(FitModule(first, dropSlot, dropKind));
            dropped = picture();
        }
        ASSERT_FALSE(saved.isEmpty());

        for (const QString& id : r.folders)
            ASSERT_TRUE(respellFolder(install, id, r.spell(id), r.files)) << id.toStdString();

        // The sample, and a file that names the modules as their folders do
        // (as a save that took the folder's spelling wrote it).
        install.write("data/as-folders.qrv", withIdsSpelt(r.sample.file, r.folders, r.spell));
        for (const QString& file : {r.sample.file, QStringLiteral("as-folders.qrv")}) {
            SCOPED_TRACE(file.toStdString());
            ResetProgramState();
            ScriptedPrompter prompts;
            const DocumentCommands::OpenResult result = OpenSample(install, {file, r.sample.separator});
            ASSERT_TRUE(result.opened()) << prompts.boxTexts().join('|').toStdString();
            EXPECT_TRUE(result.whole()) << result.skipped.join('|').toStdString();
            EXPECT_TRUE(result.kept.isEmpty()) << result.kept.join('|').toStdString();
            EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
            EXPECT_FALSE(Flags().ConfigurationModified);
            EXPECT_EQ(picture(), opened);
            EXPECT_EQ(DeviceFileType(), fileType);
            ASSERT_TRUE(DocumentCommands::SaveAs(install.path("respelt-saved.qrv")).saved());
            EXPECT_EQ(readFile(install.path("respelt-saved.qrv")), saved);

            // The tree names the module by its folder.
            ASSERT_TRUE(FitModule(r.spell(first), dropSlot, dropKind));
            EXPECT_EQ(picture(), dropped);
        }
    }
}

} // namespace
