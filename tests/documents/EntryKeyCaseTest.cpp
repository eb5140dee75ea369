// A data-assembly or monitor entry's key is read in any letter case, its
// fixed words ("_ChangedWord", "_ChangedBit_", "_ReadParam-", "-Par-", the
// kind letter) as its parameter identifier: the entry is used, shown,
// counted, mapped and polled as the program's own spelling of it is, and the
// save writes that spelling. A key that names no parameter is left out and
// named, never kept unseen.
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorParameters.h"
#include "assemblies/RegisterMaps.h"
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "model/MonitorList.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

// The file with every <Key> text changed by `change`.
QByteArray withKeys(const QByteArray& file, const std::function<QString(QString)>& change)
{
    QString text = QString::fromUtf8(file);
    static const QRegularExpression key("<Key>([^<]*)</Key>");
    QString out;
    qsizetype at = 0;
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart(1) - at) + change(m.captured(1));
        at = m.capturedEnd(1);
    }
    return (out + text.mid(at)).toUtf8();
}

QString replaced(QString key, const QList<std::pair<QString, QString>>& pairs)
{
    for (const auto& [from, to] : pairs)
        key.replace(from, to);
    return key;
}

// What the open left in the tables, the views and the maps, and what the
// save writes of the lists.
struct Taken {
    QStringList skipped;
    bool modified = false;
    QStringList keys; // every word, bit and monitor key held
    qint16 readLength = 0, writeLength = 0, wordsUsed = 0, bitWords = 0;
    int polled = 0; // monitor entries whose key the poll reads
    QVector<qint32> wordMap, bitMap;
    QByteArray saved; // the save from the data assemblies on

    bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& t, std::ostream* os)
{
    *os << "skipped: " << t.skipped.join(" | ").toStdString() << "\nmodified " << t.modified << ", lengths "
        << t.readLength << "/" << t.writeLength << ", words " << t.wordsUsed << ", bit words " << t.bitWords
        << ", polled " << t.polled << "\nkeys: " << t.keys.join(" | ").toStdString();
}

Taken openAndTake(const TempInstallation& install, const QString& file, const QString& separator)
{
    ResetProgramState();
    ScriptedPrompter prompts;
    Taken t;
    const DocumentCommands::OpenResult opened = OpenSample(install, {file, separator});
    EXPECT_TRUE(opened.opened());
    t.skipped = opened.skipped;
    t.modified = Flags().ConfigurationModified;
    const DataAssemblyTables& a = Assemblies();
    for (int n = 1; n <= 255; ++n) {
        for (const QString* k : {&a.ReadWordKey[n], &a.ReadWordSource[n], &a.WriteWordKey[n], &a.WriteWordSource[n]})
            if (!k->isEmpty())
                t.keys << *k;
        for (int b = 0; b < 16; ++b)
            for (const QString* k : {&a.ReadBitKey[n * 100 + b], &a.WriteBitKey[n * 100 + b]})
                if (!k->isEmpty())
                    t.keys << *k;
    }
    for (const MonitorEntry& m : State().trvReadParams->nodes()) {
        t.keys << m.key;
        t.polled += ParseMonitorKey(m.key) ? 1 : 0;
    }
    BuildDataAssemblyTrees();
    t.readLength = a.RDALength;
    t.writeLength = a.WDALength;
    t.wordsUsed = a.DAWordsUsed;
    t.bitWords = a.DABitWordCount;
    const RegisterMapResult maps = SaveDataAssemblies();
    EXPECT_TRUE(maps.ok) << maps.failure.toStdString();
    for (int e = 1; e <= 255; ++e) {
        t.wordMap << a.DAWordMap[e];
        t.bitMap << a.DABitMap[e];
    }
    const QString saved = install.path("data/saved.qrv");
    EXPECT_TRUE(DocumentCommands::SaveAs(saved).saved());
    const QByteArray bytes = readFile(saved);
    t.saved = bytes.mid(bytes.indexOf("<DataAssemblies"));
    return t;
}

// The sample of every module type with its keys spelled otherwise, in both
// locales: the open takes each entry silently, as it takes the sample's own
// spelling; the views count the same 12 entries, the maps and the save are
// the sample's, and the poll reads the same three monitor entries.
TEST(EntryKeyCase, AKeyInAnyLetterCaseIsTakenAsTheProgramSpellsIt)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    const QList<std::pair<QString, QString>> fixedUpper {{"_ChangedWord", "_CHANGEDWORD"},
                                                         {"_ChangedBit_", "_CHANGEDBIT_"},
                                                         {"_ReadParam-", "_READPARAM-"},
                                                         {"-Par-", "-PAR-"}};
    const QList<std::pair<QString, QString>> fixedLower {{"_ChangedWord", "_changedword"},
                                                         {"_ChangedBit_", "_changedbit_"},
                                                         {"_ReadParam-", "_readparam-"},
                                                         {"-Par-", "-par-"},
                                                         {"#T-", "#t-"},
                                                         {"#F-", "#f-"}};
    struct Case {
        const char* why;
        std::function<QString(QString)> change;
    };
    const Case cases[] = {
        {"every key in capitals", [](const QString& k) { return k.toUpper(); }},
        {"every key in small letters", [](const QString& k) { return k.toLower(); }},
        {"only the word keys' fixed word in capitals",
         [](const QString& k) {
             return replaced(k, {{"_ChangedWord", "_CHANGEDWORD"}});
         }},
        {"every fixed word in capitals", [&](const QString& k) { return replaced(k, fixedUpper); }},
        {"every fixed word and kind letter in small letters",
         [&](const QString& k) { return replaced(k, fixedLower); }},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(separator.toStdString());
        const Taken original = openAndTake(install, "every-module.qrv", separator);
        // 9 words, a bit-populated word and 2 more bits.
        ASSERT_EQ(original.wordsUsed, 10);
        ASSERT_EQ(original.bitWords, 1);
        ASSERT_EQ(original.readLength, 7);
        ASSERT_EQ(original.writeLength, 3);
        ASSERT_EQ(original.polled, 3);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            const QByteArray changed = withKeys(every, c.change);
            ASSERT_NE(changed, every);
            install.write("data/spelled.qrv", changed);
            EXPECT_EQ(openAndTake(install, "spelled.qrv", separator), original);
        }
    }
}

// A module whose driver file does not load keeps its entries as the file
// wrote them, in capitals too: the views count its word, the maps leave it
// free and name it, and the save writes it back as written; the other
// modules' entries take the program's spelling.
TEST(EntryKeyCase, AKeptModulesKeysStayAsWrittenAndAreReadAllTheSame)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    install.write("data/capitals.qrv",
                  withKeys(SampleBytes("every-module.qrv"), [](const QString& k) { return k.toUpper(); }));
    ResetProgramState();
    ScriptedPrompter prompts;
    ASSERT_TRUE(OpenSample(install, {"capitals.qrv", "."}).opened());
    ASSERT_TRUE(SlotModuleKept(1));
    const DataAssemblyTables& a = Assemblies();
    const QString dryer = "1_15-CONTROL-0#T-SETPOINT-RW_CHANGEDWORD006";
    EXPECT_EQ(a.ReadWordKey[7], dryer);
    EXPECT_EQ(a.ReadWordKey[1], "5_45-Control-0#T-Setpoint-RW_ChangedWord000");
    BuildDataAssemblyTrees();
    EXPECT_EQ(a.RDALength, 7);
    EXPECT_EQ(a.DAWordsUsed, 10);
    const RegisterMapResult maps = SaveDataAssemblies();
    ASSERT_TRUE(maps.ok) << maps.failure.toStdString();
    ASSERT_EQ(maps.keptFree.size(), 1);
    EXPECT_EQ(maps.keptFree[0].where, "read word 7");
    EXPECT_EQ(a.DAWordMap[7], 0xFFFF);
    const QString saved = install.path("data/saved.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
    EXPECT_TRUE(readFile(saved).contains("<Key>" + dryer.toUtf8() + "</Key>"));
}

// A key that is no word's, bit's or monitor entry's key, or a word's or
// bit's text without a key, names no parameter: its entry is left out and
// named, and the configuration is modified; the
// save no longer writes it.
TEST(EntryKeyCase, AKeyThatNamesNoParameterIsLeftOutAndNamed)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    struct Case {
        QByteArray from, to;
        QString line;
    } cases[] = {
        {"5_105-Control-3#T-Setpoint-RW_ChangedWord001", "5_105-Control-3#T-Setpoint-RW_Word001",
         "read word 2 \"Setpoint<Tunnel Kiln,Control-4>\": its key names no parameter "
         "(\"5_105-Control-3#T-Setpoint-RW_Word001\"); the word is left free"},
        {"002_4_23-Control-0#F-Autotune Request-RW_ChangedBit_00201", "k301",
         "read word 3 bit 01 \"Autotune Request<Tempering Oven,Control-1>\": its key names no parameter (\"k301\"); "
         "the bit is left free"},
        {"1_ReadParam-4-Par-7-Input-0#T-Range High-RW", "1_Param-4-Par-7-Input-0#T-Range High-RW",
         "monitor entry \"2\" \"Tempering Oven -> Input-1 -> Range High\": its key names no parameter "
         "(\"1_Param-4-Par-7-Input-0#T-Range High-RW\"); the entry is left free"},
        // A text without its key: no view shows it, so it is not kept unseen.
        {"<Key>5_105-Control-3#T-Setpoint-RW_ChangedWord001</Key>", "<Key></Key>",
         "read word 2 \"Setpoint<Tunnel Kiln,Control-4>\": it has no key, so it names no parameter; the word is left "
         "free"},
        {"<Key>002_4_23-Control-0#F-Autotune Request-RW_ChangedBit_00201</Key>", "<Key/>",
         "read word 3 bit 01 \"Autotune Request<Tempering Oven,Control-1>\": it has no key, so it names no parameter; "
         "the bit is left free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ASSERT_TRUE(every.contains(c.from));
        install.write("data/unnamed.qrv", QByteArray(every).replace(c.from, c.to));
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"unnamed.qrv", "."});
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(opened.skipped, QStringList {c.line});
        EXPECT_TRUE(Flags().ConfigurationModified);
        const QString saved = install.path("data/saved.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
        EXPECT_FALSE(readFile(saved).contains(c.to));
        EXPECT_TRUE(SaveDataAssemblies().ok);
    }
}

// Read word 3 of the sample is a bit-populated word: its bit 00 (Autotune
// Request of slot 5) in the word tables, bits 01 and 02 (slots 4 and 3) in
// the bit tables.
const QByteArray bitZeroWord = "<ReadWord Name=\"3\"><Key>002_5_72-Control-1#F-Autotune Request-RW_ChangedBit_00200"
                               "</Key><Value>Autotune Request&lt;Tunnel Kiln,Control-2&gt;</Value></ReadWord>";

// The sample with read word 3's bit 00 free, its key spelled `key`.
QByteArray withFreeBitZero(const QByteArray& key)
{
    QByteArray every = SampleBytes("every-module.qrv");
    EXPECT_TRUE(every.contains(bitZeroWord));
    return every.replace(bitZeroWord,
                         "<ReadWord Name=\"3\"><Key>" + key + "</Key><Value>BitParameter 00</Value></ReadWord>");
}

// A free bit 00's key in another letter case is the program's free bit 00,
// in both locales: taken silently, shown, counted and mapped as the
// program's spelling is (word 3 a bit-populated word, its bit 00 free and
// its two coils mapped), and saved in that spelling.
TEST(EntryKeyCase, AFreeBitZerosKeyInAnyLetterCaseIsTheFreeBitZero)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    install.write("data/free.qrv", withFreeBitZero("002_0_FreshBit_ChangedBit_00200"));
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(separator.toStdString());
        const Taken free = openAndTake(install, "free.qrv", separator);
        ASSERT_TRUE(free.skipped.isEmpty());
        ASSERT_EQ(free.bitWords, 1);
        ASSERT_EQ(free.wordMap[2], 0xAA00);
        ASSERT_EQ(free.bitMap[0], 0xFFFF);
        ASSERT_NE(free.bitMap[1], 0xFFFF);
        ASSERT_NE(free.bitMap[2], 0xFFFF);
        for (const QByteArray key : {"002_0_FRESHBIT_CHANGEDBIT_00200", "002_0_freshbit_changedbit_00200",
                                     "002_0_FreshBIT_ChangedBit_00200"}) {
            SCOPED_TRACE(key.constData());
            install.write("data/spelled.qrv", withFreeBitZero(key));
            EXPECT_EQ(openAndTake(install, "spelled.qrv", separator), free);
        }
    }
}

// Bit 00 of a bit-populated word without a key that names a parameter (no
// key, a key that is none, no word element at all) is that one bit left
// out and named, in both locales: the word stays bit-populated with bit 00
// free, its other bits stay, and the views, the maps and the save are those
// of the word with a free bit 00.
TEST(EntryKeyCase, ABitZeroThatNamesNoParameterIsLeftOutAloneAndTheWordStays)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    install.write("data/free.qrv", withFreeBitZero("002_0_FreshBit_ChangedBit_00200"));
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray value = "<Value>Autotune Request&lt;Tunnel Kiln,Control-2&gt;</Value>";
    const QString bit00 = "read word 3 bit 00 \"Autotune Request<Tunnel Kiln,Control-2>\"";
    struct Case {
        QByteArray word; // what stands for read word 3
        QString line;
    } cases[] = {
        {"<ReadWord Name=\"3\"><Key></Key>" + value + "</ReadWord>",
         bit00 + ": it has no key, so it names no parameter; the bit is left free"},
        {"<ReadWord Name=\"3\"><Key/>" + value + "</ReadWord>",
         bit00 + ": it has no key, so it names no parameter; the bit is left free"},
        {"<ReadWord Name=\"3\"><Key> </Key>" + value + "</ReadWord>",
         bit00 + ": its key names no parameter (\" \"); the bit is left free"},
        {"<ReadWord Name=\"3\"><Key>002_5_72-Control-1#F-Autotune Request-RW_Bit_00200</Key>" + value + "</ReadWord>",
         bit00
             + ": its key names no parameter (\"002_5_72-Control-1#F-Autotune Request-RW_Bit_00200\"); the bit is "
               "left free"},
        {"", "read word 3 bit 00: the file has no ReadWord \"3\"; the bit is left free"},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(separator.toStdString());
        const Taken free = openAndTake(install, "free.qrv", separator);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line.toStdString());
            install.write("data/bit00.qrv", QByteArray(every).replace(bitZeroWord, c.word));
            Taken taken = openAndTake(install, "bit00.qrv", separator);
            EXPECT_EQ(taken.skipped, QStringList {c.line});
            EXPECT_TRUE(taken.modified);
            taken.skipped.clear();
            taken.modified = false;
            EXPECT_EQ(taken, free);
        }
    }
}

// A bit that no view would show (one of a word that holds a word
// parameter, or no bit 00 to 15 of a word) is left out and named, not kept
// unseen: the save no longer writes it and the maps are the sample's.
TEST(EntryKeyCase, ABitNoViewShowsIsLeftOutAndNamed)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    const auto bit = [](int e, int word, int b) {
        const QByteArray nnn = QByteArray::number(word - 1).rightJustified(3, '0');
        return "<ReadBit Name=\"" + QByteArray::number(e) + "\"><Key>" + nnn
               + "_4_23-Control-0#F-Autotune Request-RW_ChangedBit_" + nnn
               + QByteArray::number(b).rightJustified(2, '0') + "</Key><Value>Stray</Value></ReadBit>";
    };
    struct Case {
        QByteArray bit;
        QString line;
    } cases[] = {
        {bit(101, 1, 1), "read word 1 bit 01 \"Stray\": word 1 holds no bits; the bit is left free"},
        {bit(415, 4, 15), "read word 4 bit 15 \"Stray\": word 4 holds no bits; the bit is left free"},
        {bit(100, 1, 0), "read word 1 bit 00 \"Stray\": word 1 holds no bits; the bit is left free"},
        {bit(316, 3, 16),
         "ReadBit \"316\": it names no bit from 00 to 15 of a word from 1 to 255; the bit is left free"},
        {bit(25601, 256, 1),
         "ReadBit \"25601\": it names no bit from 00 to 15 of a word from 1 to 255; the bit is left free"},
    };
    const Taken sample = openAndTake(install, "every-module.qrv", ".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        install.write("data/stray.qrv", QByteArray(every).replace("</RDA>", c.bit + "</RDA>"));
        Taken taken = openAndTake(install, "stray.qrv", ".");
        EXPECT_EQ(taken.skipped, QStringList {c.line});
        EXPECT_TRUE(taken.modified);
        taken.skipped.clear();
        taken.modified = false;
        EXPECT_EQ(taken, sample);
    }
}

} // namespace
