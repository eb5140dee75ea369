// The configuration-file writer: the bytes it writes, which descriptors it
// saves, and how a save that cannot complete leaves the old file.
#include "documents/RecipeWriter.h"
#include "documents/DocumentState.h"
#include "model/ProgramState.h"
#include "documents/support/DocumentFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <pugixml.hpp>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace DocumentFixtures;

namespace {

// The date goes into the bytes written, so it is passed in and the comparison holds on whatever
// day it runs. The hand-made golden file has its own date, 1 December 2026.
const QDate GoldenDate(2026, 3, 14);

// The state the hand-made golden file was written from.
void buildHandmadeState()
{
    // Starts from an empty descriptor list, so the calls below take positions 1, 2, 3 and so on in
    // their order. The ranges given to fitSlot count on that order: a descriptor inserted in the
    // middle shifts the ranges after it.
    newConfiguration();
    // Slot 1: identity parameters are saved even when read-only, other
    // read-only ones are not.
    addDescriptor(1, 1, 15, 0, 9, "RO", "TCM01 1.2");
    addDescriptor(1, 2, 2, 0, 1, "RW", "25.5");
    addDescriptor(1, 3, 2, 0, 2, "RO", "99");
    addDescriptor(1, 4, 3, 0, 1, "", "Type K", "COMBO");
    addDescriptor(1, 5, 3, 0, 2, "RW", " ");
    // A near miss for the identity rule: class 15 and instance 0 like position 1, but address 10
    // instead of 9. The next one misses it by its instance.
    addDescriptor(1, 6, 15, 0, 10, "RO", "not identity");
    addDescriptor(1, 7, 15, 1, 3, "RO", "not identity");
    // Position 8: a module since deleted from slot 2.
    addDescriptor(2, 1, 2, 0, 1, "RW", "deleted");
    // Slot 9.
    addDescriptor(9, 1, 2, 0, 1, "RW", "a<b&c>d");
    addDescriptor(9, 2, 2, 0, 2, "RO ", "");
    addDescriptor(9, 3, 15, 0, 1, "", "GW01 2.0");
    // Slot 3: only read-only parameters.
    addDescriptor(3, 1, 2, 0, 1, "RO", "1");
    addDescriptor(3, 2, 2, 0, 2, "RO", "2");
    // Both ends of a range count: seven descriptors from 1 to 7 here, one for slot 2, three for
    // slot 9 and two for slot 3, which together cover the 13 positions.
    fitSlot(1, "TCM01", "Zone <A> & \"B\"", 1, 7);
    fitSlot(2, "NULL", "Zone gone", 8, 8);
    fitSlot(3, "TCM02", "Zone B", 12, 13);
    fitSlot(9, "GW01", "Gateway", 9, 11);

    auto& a = Assemblies();
    a.ReadWordKey[1] = "1_2-TC-0#T-Setpoint-RW_ChangedWord000";
    a.ReadWordValue[1] = "Setpoint";
    a.ReadWordKey[3] = "BitWord 002";
    a.ReadBitKey[300] = "002_1_7-AL-0#F-Alarm-RW_ChangedBit_00200";
    a.ReadBitValue[300] = "Alarm 1";
    a.ReadBitValue[315] = "orphan";
    a.WriteWordKey[600] = "1_2-TC-0#T-Setpoint-RW_ChangedWord599";
    a.WriteWordValue[600] = "Setpoint";
    a.WriteBitKey[25616] = "k";
    a.WriteBitValue[25616] = "v";

    // Comes after the slots are fitted, since it sets the type of slot 9 again, and before the
    // entries are set, since it empties the list.
    buildMonitorList("GW01");
    auto& list = *State().trvReadParams;
    // The number leading the key is the position less 2: position 2 holds "0_" and position 129
    // holds "127_".
    list.set(2, {"0_ReadParam-1-Par-2-TC-0#T-Setpoint-RW", "Zone A -> TC-1 -> Setpoint [ No Value ]"});
    list.set(129, {"127_ReadParam-1-Par-3-TC-0#T-Process-RO", "Zone A -> TC-1 -> Process [ 21.5 ] "});
}

TEST(RecipeWriter, EmptySystemMatchesGoldenFile)
{
    setLanguage();
    newConfiguration();
    EXPECT_EQ(BuildRecipeDocument(GoldenDate), golden("empty-system.qrv"));
    // A built monitor list with only free slots writes no entries either.
    buildMonitorList("NULL");
    EXPECT_EQ(BuildRecipeDocument(GoldenDate), golden("empty-system.qrv"));
}

TEST(RecipeWriter, HandmadeStateMatchesGoldenFile)
{
    setLanguage();
    buildHandmadeState();
    const QByteArray expected = golden("handmade-state.qrv");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QString::fromUtf8(BuildRecipeDocument(QDate(2026, 12, 1))), QString::fromUtf8(expected));
}

TEST(RecipeWriter, VersionCommentAndDateLine)
{
    setLanguage();
    newConfiguration();
    const QByteArray bytes = BuildRecipeDocument(QDate(2027, 1, 5));
    // 5 January 2027 shows both the order and the padding: month first, two digits each, then the
    // year. The comment stands at byte 0, with no XML declaration ahead of it.
    EXPECT_TRUE(bytes.startsWith("<!--5793 Kilnyard\r\nVer: 1.0.6\r\nDate:01-05-2027\r\n-->"));
    EXPECT_FALSE(bytes.contains("<?xml"));
}

TEST(RecipeWriter, MonitorListNeverBuiltWritesNoEntries)
{
    setLanguage();
    newConfiguration();
    State().trvReadParams->add({"Top", "x"});
    State().trvReadParams->add({"Other", "not an entry position"});
    EXPECT_TRUE(
        BuildRecipeDocument(GoldenDate).contains("<MonitorParameters Name=\"NULL\" ModName=\"MonParameters\"/>"));
}

TEST(RecipeWriter, UnreadableStateFailsAndLeavesFileAlone)
{
    setLanguage();
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.qrv");
    ASSERT_TRUE(writeFile(path, "old contents"));
    QString status;
    Documents().host.setStatusText = [&](const QString& t) { status = t; };

    // A slot range beyond the descriptors.
    newConfiguration();
    // The list was just emptied, so positions 1 to 3 do not exist. This gives the first of the two
    // reasons in the boxes below, "Invalid procedure call or argument".
    fitSlot(1, "TCM01", "Zone", 1, 3);
    EXPECT_FALSE(SaveRecipe(path));
    // No monitor list.
    newConfiguration();
    // The new configuration before this takes the module out of slot 1 again; otherwise its bad
    // range could fail the save first and hide the missing list.
    State().trvReadParams.reset();
    EXPECT_FALSE(SaveRecipe(path));

    // The box names the file and why.
    const QString start = "Error In SaveRecipe\r\n\r\nThe configuration was not saved to \"" + path + "\": ";
    EXPECT_EQ(prompter.boxTexts().join('|').toStdString(),
              (QStringList {start + "the configuration could not be read (Invalid procedure call or argument).",
                            start + "the configuration could not be read (Object required)."})
                  .join('|')
                  .toStdString());
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_TRUE(status.isEmpty());
}

TEST(RecipeWriter, SaveWritesFileAndStatus)
{
    setLanguage();
    ScriptedPrompter prompter;
    buildHandmadeState();
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.qrv");
    ASSERT_TRUE(writeFile(path, "old contents"));
    QString status;
    Documents().host.setStatusText = [&](const QString& t) { status = t; };
    // Both are given values that a save would disturb if it adopted the new path or cleared the
    // flag.
    State().file.ConfigurationPath = "/elsewhere/x.qrv";
    Flags().ConfigurationModified = true;

    EXPECT_TRUE(SaveRecipe(path));
    // SaveRecipe takes no date and writes the current day, so the expected bytes are built for
    // today rather than for GoldenDate.
    EXPECT_EQ(readFile(path), BuildRecipeDocument(QDate::currentDate()));
    EXPECT_EQ(status, "Configuration saved");
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The file commands own these.
    EXPECT_EQ(State().file.ConfigurationPath, "/elsewhere/x.qrv");
    EXPECT_TRUE(Flags().ConfigurationModified);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"cfg.qrv"});
}

TEST(RecipeWriter, SaveFailuresKeepTheOldFile)
{
    setLanguage();
    ScriptedPrompter prompter;
    buildHandmadeState();
    QTemporaryDir dir;
    // A temporary folder is open to its owner alone. The child below may run under another account
    // and must be able to pass through to the folder "ro", or its refusal would come from the
    // wrong place.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QString status;
    Documents().host.setStatusText = [&](const QString& t) { status = t; };

    // A folder that does not exist.
    EXPECT_FALSE(SaveRecipe(dir.filePath("missing/cfg.qrv")));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/cfg.qrv")));

    // A read-only folder holding the old file.
    const QString readOnly = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    const QString old = readOnly + "/cfg.qrv";
    ASSERT_TRUE(writeFile(old, "old contents"));
    // The file itself stays writable, so its own protection cannot be the cause of the refusal.
    QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Root is not bound by these permissions, so the save runs in a child that has given root up.
    // What the child shows stays in its own memory; the box text comes back as the output.
    const ChildEnd child = inChild(true, [&] {
        ScriptedPrompter childPrompter;
        return SaveRecipe(old) ? QByteArray("saved") : childPrompter.boxTexts().join('|').toUtf8();
    });
    ASSERT_EQ(child.exitCode, 0);
    EXPECT_TRUE(child.output.endsWith("\"" + QFile::encodeName(old) + "\": Permission denied."))
        << child.output.constData();
    EXPECT_EQ(readFile(old), "old contents");

    // A full disk: writes beyond a small size fail part-way.
    const QString full = dir.filePath("cfg-full.qrv");
    ASSERT_TRUE(writeFile(full, "old contents"));
    struct rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets the
    // write fail with an error instead, which the save then reports as "File too large".
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit goes down; the hard one is kept, so that an ordinary user may raise the
    // soft one again. The document has to be longer than 512 bytes for the write to fail.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool savedFull = SaveRecipe(full);
    // Limit and handler are put back before the first check, since a check that fails writes
    // output, and that may go to a file under the same limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(savedFull);
    EXPECT_EQ(readFile(full), "old contents");

    const QStringList boxes = prompter.boxTexts();
    // Two, though three saves failed: the child's box never reached this prompter. The check stops
    // the test, as the indexes below need both texts.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith("Error In SaveRecipe\r\n"));
    EXPECT_TRUE(boxes[0].endsWith("missing/cfg.qrv\": No such file or directory.")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].endsWith("cfg-full.qrv\": File too large.")) << boxes[1].toStdString();
    EXPECT_TRUE(status.isEmpty());
    // Nothing but the old files is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"cfg-full.qrv"});
    EXPECT_EQ(QDir(readOnly).entryList(QDir::Files | QDir::Hidden), QStringList {"cfg.qrv"});
    // QTemporaryDir removes its content at the end of the test, which needs write permission in
    // this folder.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The same save in a writable folder succeeds.
    EXPECT_TRUE(SaveRecipe(dir.filePath("cfg.qrv")));
}

TEST(RecipeWriter, FailureIsSilentWhileErrorDisplayIsOff)
{
    setLanguage();
    // Has to follow setLanguage, which turns error display on. The save still returns false; only
    // the box is left out.
    Flags().ShowErrorMessages = 0;
    ScriptedPrompter prompter;
    newConfiguration();
    EXPECT_FALSE(SaveRecipe("/nonexistent-folder/cfg.qrv"));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

} // namespace

namespace {

TEST(RecipeWriter, EveryTextReadsBackAsWrittenAndTheFileAlwaysLoads)
{
    setLanguage();
    buildHandmadeState();
    // A NUL and control characters after plain text and between plain runs.
    const QString name = QString("Zone \"A\" <1> & 'B'\tC\r\nD") + QChar(0x01) + QChar(0x1F) + QString::fromUtf8("é")
                         + QChar(0) + QStringLiteral("after the NUL >");
    // The same text goes out as an attribute and as element text, since the two need different
    // escaping. Reading turns a raw CR LF into LF and a raw tab in an attribute into a space, so
    // these must be written as character references to come back.
    Slots().SlotModuleName[1] = name;
    LiveDescriptors().Item(2)->default_value = name;
    const QByteArray bytes = BuildRecipeDocument(GoldenDate);
    // Well-formed XML holds no other control character, not even as a reference.
    EXPECT_FALSE(bytes.contains("&#1;") || bytes.contains("&#31;") || bytes.contains('\x01'));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_comments))
        << bytes.constData();
    const pugi::xml_node module = doc.child("QRV6827").first_child();
    QString expected = name;
    // Only the three characters that XML cannot hold are taken out. The text after the NUL must
    // still be there, so the writer may not treat the NUL as the end.
    expected.remove(QChar(0x01)).remove(QChar(0x1F)).remove(QChar(0));
    EXPECT_EQ(QString::fromUtf8(module.attribute("ModName").value()), expected);
    bool found = false;
    for (const pugi::xml_node p : module.children("Parameter"))
        if (QString::fromUtf8(p.child("Text").child_value()).startsWith("Zone"))
            found = QString::fromUtf8(p.child("Text").child_value()) == expected;
    EXPECT_TRUE(found);
}

// Whatever text of the state holds a character no file can hold - a name,
// a value, an entry's text - the save writes nothing and says which
// character stands where, rather than leaving it out unseen; the document
// the writer builds still loads.
TEST(RecipeWriter, ASaveNamesACharacterNoFileCanHoldAndWritesNothing)
{
    setLanguage();
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.qrv");
    // put spoils one text of the fresh state, character is the first offender in it, and placeEnd
    // is how the reported place must end. The case with U+001F followed by U+FFFF shows that the
    // first one is named.
    const struct {
        std::function<void()> put;
        char32_t character;
        const char* named;
        const char* placeEnd;
    } cases[] = {
        {[] { Slots().SlotModuleName[1] = QStringLiteral("Zone\u0001B"); }, 0x01, "a control character (U+0001)",
         "the attribute ModName of <Module Name=\"TCM01\">"},
        {[] { LiveDescriptors().Item(2)->default_value = QStringLiteral("25") + QChar(0xFFFE) + "5"; }, 0xFFFE,
         "a noncharacter (U+FFFE)", "<Parameter Name=\"0-2\"><Text>"},
        {[] { LiveDescriptors().Item(2)->default_value = QStringLiteral("\u001F") + QChar(0xFFFF); }, 0x1F,
         "a control character (U+001F)", "<Parameter Name=\"0-2\"><Text>"},
        {[] { Assemblies().ReadWordValue[1] = QStringLiteral("Set") + QChar(0xD800) + "point"; }, 0xD800,
         "a surrogate (U+D800)", "<RDA Name=\"ReadDAssemblies\"><ReadWord Name=\"1\"><Value>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        buildHandmadeState();
        std::optional<UnsavableCharacter> unsavable;
        BuildRecipeDocument(GoldenDate, &unsavable);
        EXPECT_FALSE(unsavable.has_value()) << "the state as built holds none";
        c.put();
        const QByteArray bytes = BuildRecipeDocument(GoldenDate, &unsavable);
        ASSERT_TRUE(unsavable.has_value());
        EXPECT_EQ(unsavable->character, c.character);
        EXPECT_TRUE(unsavable->place.endsWith(QString::fromUtf8(c.placeEnd))) << unsavable->place.toStdString();
        // The byte triples are U+FFFE and U+FFFF in UTF-8. Neither they nor U+0001 may reach the
        // document, which is built even when a character is reported.
        EXPECT_FALSE(bytes.contains("\xEF\xBF\xBE") || bytes.contains("\xEF\xBF\xBF") || bytes.contains('\x01'));
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_comments));

        ASSERT_TRUE(writeFile(path, "old contents"));
        prompter.shown.clear();
        EXPECT_FALSE(SaveRecipe(path));
        EXPECT_EQ(readFile(path), "old contents");
        ASSERT_EQ(prompter.boxTexts().size(), 1);
        EXPECT_EQ(prompter.boxTexts()[0],
                  QStringLiteral("Error In SaveRecipe\r\n\r\nThe configuration was not saved to \"%1\": %2 holds %3, "
                                 "which a configuration file cannot hold.")
                      .arg(QDir::toNativeSeparators(path), unsavable->place, QString::fromUtf8(c.named)));
    }
}

TEST(RecipeWriter, ALoneSurrogateGoesOutAsAQuestionMarkAndLeavesTheNextTextAlone)
{
    setLanguage();
    buildHandmadeState();
    // A high surrogate ends one text, a low one begins the next: each goes
    // out on its own, as QString::toUtf8 writes it, never joined into one
    // character.
    Slots().SlotModuleName[1] = QStringLiteral("Zone ") + QChar(0xD83D);
    // Joined with the surrogate at the end of the name, this one would give the single character
    // U+1F600. The ampersand checks that escaping goes on normally after the lone one.
    LiveDescriptors().Item(2)->default_value = QChar(0xDE00) + QStringLiteral("x & y");
    const QByteArray bytes = BuildRecipeDocument(GoldenDate);
    EXPECT_TRUE(bytes.contains("ModName=\"Zone ?\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<Text>?x &amp; y</Text>")) << bytes.constData();
}

} // namespace
