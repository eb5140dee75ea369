// Files that carry a document type declaration: no file the program writes
// or ships has one, and the entities it may declare would be read as plain
// text ("&j;" as a module name). Each reader refuses such a file with the
// message it gives for any file it cannot read, and takes nothing from it.
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "drivers/DriverLoader.h"
#include "model/AppState.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

const QString LoadFailure = QStringLiteral("Failed to load xml data from file.");
const QString OpenFailure = QStringLiteral("The configuration file could not be opened.");

// `bytes` with `declaration` put before the document element (after the
// comments and the XML declaration that may come first).
QByteArray withDeclaration(const QByteArray& bytes, const QByteArray& declaration)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '<' && std::isalpha(static_cast<unsigned char>(bytes[i + 1])))
            return bytes.left(i) + declaration + "\r\n" + bytes.mid(i);
    return declaration + bytes;
}

// A fresh program state in the "En" variant with the language texts loaded.
void freshState()
{
    ResetProgramState();
    SetDecimalSeparator(QStringLiteral("."));
    Flags().ShowErrorMessages = 1;
    LoadSecondaryConfiguratorDriver();
    ReDeclareVars();
}

QString slotOne() { return Slots().SlotModuleType[1] + QLatin1Char('/') + Slots().SlotModuleName[1]; }

struct Reader {
    const char* name;
    const char* file; // below the installation
    // Reads the file the reader's way; then `taken` tells what the program
    // holds of it.
    std::function<void(const TempInstallation&)> read;
    std::function<QString()> taken;
    QString takenFromTheFile; // read from the file as shipped
    QString takenWhenRefused; // nothing taken
    QString message;          // the reader's message for a file it cannot read
};

TEST(DocumentType, EveryReaderRefusesAFileThatDeclaresOne)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    QString lookupAnswer;
    const Reader readers[] = {
        {"configuration open", "data/full-system.qrv",
         [](const TempInstallation& i) {
             (void)DocumentCommands::OpenConfiguration(
                 DocumentCommands::OpenSource::file(i.path("data/full-system.qrv")));
         },
         [] { return slotOne() + QLatin1Char(' ') + State().file.ConfigurationPath.section('/', -1); },
         "TCMSGL100000/Furnace Zone 1 full-system.qrv", "/ ",
         OpenFailure + "\r\nThe file is a document with a document type declaration, which the program does not read."},
        {"driver file", "data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml",
         [](const TempInstallation&) { (void)LoadDriverValues(QStringLiteral("TCMSGL100000"), 1); },
         [] { return QString::number(LiveDescriptors().Count()); }, "59", "0", LoadFailure},
        {"value-list file", "data/Drivers/TCMSGL100000/En/TCMSGL100000_prmv_En.xml",
         [](const TempInstallation&) { (void)LoadDriverValues(QStringLiteral("TCMSGL100000"), 1); },
         [] { return QString::number(LiveDescriptors().Count()); }, "59", "0", LoadFailure},
        {"settings file", "data/core/config_gen.xml",
         [](const TempInstallation&) { (void)LoadInitialConfiguratorDriver(); }, [] { return App().DragIconFile; },
         "drag_driver.gif", "",
         LoadFailure + "\r\n" + QDir::toNativeSeparators(install.path("data/core/config_gen.xml"))},
        {"language file", "data/core/En/config_language.xml",
         [](const TempInstallation&) {
             State().LanguageTexts.clear();
             LoadSecondaryConfiguratorDriver();
         },
         [] { return State().LanguageTexts.value(QStringLiteral("SBAR3")); }, "Online", "",
         LoadFailure + "\r\n" + QDir::toNativeSeparators(install.path("data/core/En/config_language.xml"))},
        {"driver lookup file", "data/core/En/driver_lookup.xml",
         [&](const TempInstallation&) {
             lookupAnswer = Load_Driver_Lookup(QStringLiteral("TCMSGL100000"), QStringLiteral("Module_Type"));
         },
         [&] { return lookupAnswer; }, "Loop Module", "",
         LoadFailure + "\r\n" + QDir::toNativeSeparators(install.path("data/core/En/driver_lookup.xml"))},
    };
    const QByteArray declarations[] = {
        "<!DOCTYPE root [<!ENTITY j \"Zone\">]>",
        "<!DOCTYPE root SYSTEM \"root.dtd\">",
        "<!DOCTYPE root>",
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        QFile shipped(install.path(r.file));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        const QByteArray original = shipped.readAll();
        shipped.close();

        freshState();
        lookupAnswer.clear();
        ScriptedPrompter prompter;
        r.read(install);
        EXPECT_EQ(r.taken(), r.takenFromTheFile) << "as shipped";
        EXPECT_EQ(prompter.boxTexts(), QStringList()) << "as shipped";

        for (const QByteArray& declaration : declarations) {
            SCOPED_TRACE(declaration.toStdString());
            install.write(r.file, withDeclaration(original, declaration));
            freshState();
            lookupAnswer.clear();
            prompter.clear();
            r.read(install);
            EXPECT_EQ(r.taken(), r.takenWhenRefused);
            EXPECT_EQ(prompter.boxTexts(), QStringList {r.message});
        }
        install.write(r.file, original);
    }
}

// The case met in the field: a configuration whose first module name is an
// entity reference opened unchanged, the module named "&j;".
TEST(DocumentType, AnEntityInAModuleNameIsNeverTakenAsText)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    QFile shipped(install.path("data/full-system.qrv"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray bytes = withDeclaration(shipped.readAll(), "<!DOCTYPE QRV6827 [<!ENTITY j \"Zone\">]>");
    bytes.replace("ModName=\"Furnace Zone 1\"", "ModName=\"&j;\"");
    const QString path = install.write("data/entity.qrv", bytes);
    freshState();
    const auto slotTexts = [] {
        QStringList out;
        for (int s = 1; s <= 9; ++s)
            out << Slots().SlotModuleType[s] + QLatin1Char('/') + Slots().SlotModuleName[s];
        return out;
    };
    const QStringList before = slotTexts();
    ScriptedPrompter prompter;
    const auto result = DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
    EXPECT_EQ(result.outcome, DocumentCommands::OpenResult::Outcome::NotXml);
    EXPECT_EQ(prompter.boxTexts(), QStringList {OpenFailure
                                                + "\r\nThe file is a document with a document type "
                                                  "declaration, which the program does not read."});
    EXPECT_EQ(slotTexts(), before);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

} // namespace
