#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Paths, AppPathComesFromTheEnvironment)
{
    TempInstallation install(false);
    EXPECT_EQ(Paths::appPath(), QFileInfo(install.root()).absoluteFilePath());
    Paths::setAppPathOverride("/tmp/elsewhere/");
    EXPECT_EQ(Paths::appPath(), "/tmp/elsewhere");
    Paths::setAppPathOverride("/tmp/other");
    EXPECT_EQ(Paths::appPath(), "/tmp/other");
    // A relative folder is taken from the working folder of the moment.
    Paths::setAppPathOverride("rel");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(install.root()));
    EXPECT_EQ(Paths::appPath(), QDir::currentPath() + "/rel");
    ASSERT_TRUE(QDir::setCurrent("/"));
    EXPECT_EQ(Paths::appPath(), "/rel");
    QDir::setCurrent(before);
    Paths::setAppPathOverride("");
    EXPECT_EQ(Paths::appPath(), QFileInfo(install.root()).absoluteFilePath());
}

TEST(Paths, ResolvesWithoutRegardToCaseAndEitherSeparator)
{
    TempInstallation install(false);
    const QString file = install.write("data/core/Protected/Kilnyard.ini", "[Connection]\n");
    const QString cases[] = {
        "\\Data\\Core\\Protected\\Kilnyard.ini",
        "/data/core/protected/KILNYARD.INI",
        "data\\CORE/Protected\\\\kilnyard.ini",
    };
    for (const QString& c : cases)
        EXPECT_EQ(Paths::appFile(c), file) << c.toStdString();
    // A missing component keeps the rest as given, below the matched part.
    EXPECT_EQ(Paths::appFile("\\DATA\\core\\En\\new.xml"), install.root() + "/data/core/En/new.xml");
    EXPECT_EQ(Paths::appFile("\\data\\Missing\\X"), install.root() + "/data/Missing/X");
}

TEST(Paths, PlainNamesAndContainment)
{
    for (const char* ok : {"LM1101", "BUS-DN", "a.b"})
        EXPECT_TRUE(Paths::isPlainName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\\b"})
        EXPECT_FALSE(Paths::isPlainName(bad)) << bad;

    TempInstallation install(false);
    install.write("Device_Drivers/A/f.txt", "x");
    const QString folder = install.path("Device_Drivers");
    EXPECT_TRUE(Paths::isInside(install.path("Device_Drivers/A"), folder));
    EXPECT_TRUE(Paths::isInside(install.path("device_drivers/a"), folder));
    EXPECT_FALSE(Paths::isInside(folder, folder));
    EXPECT_FALSE(Paths::isInside(install.path("Device_Drivers/../data"), folder));
    EXPECT_FALSE(Paths::isInside(install.path("Device_DriversX"), folder));
}

TEST(Xml, LoadsTextsExactlyAndReportsFilesThatDoNotLoad)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    const QString good = install.write("a.xml", "<r>\r\n <Text> </Text><Other>  two words \n</Other><Empty/></r>");
    pugi::xml_document doc;
    ASSERT_TRUE(Xml::load(doc, good));
    const pugi::xml_node root = doc.document_element();
    EXPECT_EQ(Xml::childText(root, "Text"), " ");
    EXPECT_EQ(Xml::childText(root, "Other"), "  two words \n");
    EXPECT_EQ(Xml::childText(root, "Empty"), "");
    EXPECT_EQ(Xml::childText(root, "Missing"), "");

    const QString bad[] = {
        install.write("broken.xml", "<r><a></r>"),
        install.write("empty.xml", ""),
        install.write("text.xml", "not xml at all"),
        install.path("missing.xml"),
    };
    for (const QString& path : bad) {
        prompts.clear();
        // Named with its path and what the program does without it.
        EXPECT_FALSE(Xml::loadOrReport(doc, path, "Without it nothing is shown.")) << path.toStdString();
        EXPECT_EQ(prompts.boxTexts(),
                  QStringList {"Failed to load xml data from file.\r\n" + path + "\r\nWithout it nothing is shown."});
        EXPECT_EQ(prompts.shown[0].style, Prompt::OKOnly);
    }
    // Shown whatever the error switch holds (it is 0 here).
    EXPECT_EQ(Flags().ShowErrorMessages, 0);
}

// depth elements, each inside the one before; the innermost holds text.
QByteArray nested(int depth, const QByteArray& text = "t")
{
    return QByteArray("<x>").repeated(depth) + text + QByteArray("</x>").repeated(depth);
}

TEST(Xml, FilesNestedPastTheBoundDoNotLoad)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    struct Case {
        const char* why;
        int depth;
        bool loads;
    };
    // The text inside the innermost element is one level deeper still.
    const Case cases[] = {
        {"text at the bound", Xml::MaxDepth - 1, true},
        {"text one past the bound", Xml::MaxDepth, false},
        {"100,000 levels", 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompts.clear();
        pugi::xml_document doc;
        const QString path = install.write("deep.xml", nested(c.depth));
        EXPECT_EQ(Xml::loadOrReport(doc, path, "W."), c.loads);
        EXPECT_EQ(prompts.boxTexts(),
                  c.loads ? QStringList() : QStringList {"Failed to load xml data from file.\r\n" + path + "\r\nW."});
        EXPECT_EQ(bool(doc.document_element()), c.loads);
    }
}

TEST(Xml, EveryBranchIsHeldToTheBound)
{
    // Branches side by side: the walk comes back up from one and goes down
    // the next, and counts its depth right after a climb of many levels.
    const QByteArray atBound = nested(Xml::MaxDepth - 2);   // below <r>: text at the bound
    const QByteArray pastBound = nested(Xml::MaxDepth - 1); // below <r>: text one past it
    struct Case {
        const char* why;
        QByteArray body;
        bool loads;
    };
    const Case cases[] = {
        {"two branches at the bound", "<r>" + atBound + atBound + "</r>", true},
        {"the second branch past the bound", "<r>" + atBound + "<y/>" + pastBound + "</r>", false},
        {"a sibling after a climb of many levels",
         "<r><a>" + nested(Xml::MaxDepth - 3) + "</a><b/>" + nested(3) + "</r>", true},
        {"after the document element", "<r>" + atBound + "</r><!--c-->", true},
    };
    TempInstallation install(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        pugi::xml_document doc;
        EXPECT_EQ(Xml::load(doc, install.write("branches.xml", c.body)), c.loads);
    }
}

TEST(Xml, FewBytesDoNotHideDepth)
{
    // A file read whole is not walked into elements too small to hold the
    // bound's depth: chains of the fewest bytes a level can take, placed
    // where the walk takes an element's end from its next sibling, from its
    // parent's end and from the file's end; beside them records large
    // enough to be walked into, and files pugixml converts first.
    const auto chain = [](int levels, const QByteArray& inner) {
        return QByteArray("<x>").repeated(levels) + inner + QByteArray("</x>").repeated(levels);
    };
    const QByteArray pad(4000, ' ');
    const QByteArray record = "<rec><a>" + pad + "</a><b>1</b></rec>";
    struct Case {
        const char* why;
        QByteArray body;
        bool loads;
    };
    // Below <r> (depth 1) a chain of n levels puts its innermost element at
    // depth n + 1 and that element's text one deeper.
    const int atBound = Xml::MaxDepth - 2;
    const Case cases[] = {
        {"text at the bound, before a sibling", "<r>" + chain(atBound, "t") + "<y/></r>", true},
        {"text past the bound, before a sibling", "<r>" + chain(atBound + 1, "t") + "<y/></r>", false},
        {"an empty element past the bound", "<r>" + chain(atBound + 1, "<e/>") + "<y/></r>", false},
        {"a character section past the bound", "<r>" + chain(atBound + 1, "<![CDATA[]]>") + "</r>", false},
        {"the last child past the bound", "<r>" + record + chain(atBound + 1, "t") + "</r>", false},
        {"the last child at the bound, then the file's end", "<r>" + record + chain(atBound, "t") + "</r>", true},
        {"past the bound inside a large record",
         "<r>" + record + "<rec>" + pad + chain(atBound, "t") + pad + "</rec>" + record + "</r>", false},
        {"at the bound inside a large record", "<r><rec>" + pad + chain(atBound - 1, "t") + pad + "</rec></r>", true},
        {"past the bound inside attributes and comments",
         "<r><rec a='" + pad + "'><!--" + pad + "-->" + chain(atBound, "t") + "</rec></r>", false},
        {"past the bound after a byte order mark", "\xEF\xBB\xBF<r>" + chain(atBound + 1, "t") + "</r>", false},
    };
    TempInstallation install(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        pugi::xml_document doc;
        EXPECT_EQ(Xml::load(doc, install.write("few.xml", c.body)), c.loads);
        XmlFileDocument file;
        EXPECT_EQ(file.load(install.path("few.xml")), c.loads);
    }
    // UTF-16 is converted before it is parsed: the walk goes everywhere.
    for (const bool past : {false, true}) {
        SCOPED_TRACE(past ? "UTF-16 past the bound" : "UTF-16 at the bound");
        const QString text = QString::fromLatin1("<r>" + chain(atBound + (past ? 1 : 0), "t") + "</r>");
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        pugi::xml_document doc;
        EXPECT_EQ(Xml::load(doc, install.write("wide.xml", utf16)), !past);
    }
}

TEST(Xml, ADocumentTypeDeclarationIsRefused)
{
    TempInstallation install(false);
    ScriptedPrompter prompts;
    struct Case {
        const char* why;
        QByteArray body;
        bool loads;
    };
    const Case cases[] = {
        {"an entity declared and used", "<!DOCTYPE r [<!ENTITY j \"x\">]><r><a>&j;</a></r>", false},
        {"an external subset", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", false},
        {"after the XML declaration and a comment", "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<!DOCTYPE r><r/>", false},
        {"a declaration inside an element is no document", "<r><!DOCTYPE r></r>", false},
        {"the words in a comment", "<!-- <!DOCTYPE r> --><r/>", true},
        {"the words in a section of text", "<r><![CDATA[<!DOCTYPE r>]]></r>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompts.clear();
        const QString path = install.write("doctype.xml", c.body);
        pugi::xml_document doc;
        EXPECT_EQ(Xml::loadOrReport(doc, path, "W."), c.loads);
        EXPECT_EQ(prompts.boxTexts(),
                  c.loads ? QStringList() : QStringList {"Failed to load xml data from file.\r\n" + path + "\r\nW."});
        EXPECT_EQ(bool(doc.document_element()), c.loads);
        // Refused whatever options the caller asks for, and when shared.
        EXPECT_EQ(Xml::load(doc, path, pugi::parse_default), c.loads);
        EXPECT_EQ(Xml::parsedFile(path)->loaded(), c.loads);
        // Converted from UTF-16 before the parse: the same.
        const QString text = QString::fromUtf8(c.body);
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        EXPECT_EQ(Xml::load(doc, install.write("doctype16.xml", utf16)), c.loads);
    }
}

// A reference to a character XML does not allow would be taken (U+0000
// cutting the text it stands in), a NUL character would cut it the same
// way, a second document element after the first would be ignored, and of
// an attribute an element gives twice the first would be taken: such a file
// does not load, in UTF-8 and UTF-16 alike.
TEST(Xml, ReferencesToCharactersXmlForbidsAndASecondRootAreRefused)
{
    TempInstallation install(false);
    struct Case {
        QByteArray body;
        bool loads;
    };
    const auto withNul = []<size_t N>(const char(&text)[N]) { return QByteArray(text, N - 1); };
    // An element with 20 attributes, the last one's name given again in
    // place of the 21st when `twice`.
    const auto many = [](bool twice) {
        QByteArray e = "<r><a";
        for (int i = 1; i <= 20; ++i)
            e += " n" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
        return e + (twice ? " n20=\"x\"" : " n21=\"x\"") + "/></r>";
    };
    const Case cases[] = {
        {"<r><a>7&#0;00</a></r>", false},
        {"<r><a>7&#x0;00</a></r>", false},
        {"<r><a>7&#0000;00</a></r>", false},
        {"<r a=\"7&#0;00\"/>", false},
        // Past 32 bits the parser's count wraps round to 0.
        {"<r><a>7&#4294967296;00</a></r>", false},
        {"<r><a>&#x110000;</a></r>", false},
        {"<r><a>&#1;</a></r>", false},
        {"<r><a>&#xD800;</a></r>", false},
        {"<r><a>&#xFFFE;</a></r>", false},
        {"<r/><r/>", false},
        {"<r/>\r\n<!--c-->\r\n<s>x</s>\r\n", false},
        {withNul("<r><a>7\0</a></r>"), false},
        {withNul("<r a=\"7\0\"/>"), false},
        {withNul("<r/>\0"), false},
        {"<r a=\"1\" a=\"2\"/>", false},
        {"<r><a x=\"1\" y=\"2\" x=\"1\"/></r>", false},
        {many(true), false},
        // Deep in the document, behind elements of one attribute, equals
        // signs in texts, values and comments, blanks around the sign.
        {"<r><p n=\"1\"><t>a=b</t></p><p n=\"2\"><q><s x = \"1\" x=\"2\"/></q></p></r>", false},
        {"<r><!-- = --><p n=\"1\">t&amp;=</p><p n=\"2\"/><p><q/><q><s x=\"=\" y='1' x=\"3\">z</s></q></p></r>", false},
        {"<r><a><b><c><d x=\"1\" x=\"1\"/></c></b></a></r>", false},
        {"<r>text<a x=\"1\" x=\"2\"></a>tail</r>", false},
        // What XML allows, and what is no reference.
        {"<r a=\"&#9;&#10;&#13;\"><a>&#x20;&#65;&#xE9;&#x10FFFF;&amp;</a></r>", true},
        {"<r><a>&#; &#x; &#0 &amp;#0;</a></r>", true},
        {"<r/>\r\n<!--c--><?pi x?>\r\n", true},
        {"<r a=\"1\" b=\"1\"><a a=\"1\"/><a a=\"2\" A=\"3\"/></r>", true},
        {many(false), true},
        {"<r><p n=\"a=b\"><q m=\"1\"/></p>x=y<p n=\"=\" m=\"=\"/></r>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body.constData(), size_t(c.body.size())));
        pugi::xml_document doc;
        EXPECT_EQ(Xml::load(doc, install.write("refs.xml", c.body)), c.loads);
        EXPECT_EQ(bool(doc.document_element()), c.loads);
        const QString text = QString::fromUtf8(c.body);
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        EXPECT_EQ(Xml::load(doc, install.write("refs16.xml", utf16)), c.loads);
    }
}

// A character XML does not allow, standing as itself, is refused as its
// reference is, wherever it stands, with what it is and where its first
// byte lies (its code unit in UTF-16). The characters next to them load,
// and so does a file of many lines.
TEST(Xml, CharactersXmlForbidsAreRefusedWhereverTheyStand)
{
    // "@" marks where the character stands.
    const char* places[] = {
        "<r><a>Zone@B</a></r>",
        "<r><a ModName=\"Zone@B\"/></r>",
        "<r><a@b/></r>",
        "<r><a x@=\"1\"/></r>",
        "<r><!-- @ --></r>",
        "<r><![CDATA[@]]></r>",
        "<r><?pi @?></r>",
        "<r>\n@<a/></r>",
        "<?xml version=\"1.0\"?>@<r/>",
        "<r/>@",
        "@<r/>",
    };
    struct Character {
        char32_t c;
        const char* utf8; // null: the UTF-8 of c
        const char* refusal;
    };
    const Character refused[] = {
        {0x01, nullptr, "a control character (U+0001)"},  {0x08, nullptr, "a control character (U+0008)"},
        {0x0B, nullptr, "a control character (U+000B)"},  {0x0C, nullptr, "a control character (U+000C)"},
        {0x0E, nullptr, "a control character (U+000E)"},  {0x1F, nullptr, "a control character (U+001F)"},
        {0xD800, "\xED\xA0\x80", "a surrogate (U+D800)"}, {0xDBFF, "\xED\xAF\xBF", "a surrogate (U+DBFF)"},
        {0xDC00, "\xED\xB0\x80", "a surrogate (U+DC00)"}, {0xDFFF, "\xED\xBF\xBF", "a surrogate (U+DFFF)"},
        {0xFFFE, nullptr, "a noncharacter (U+FFFE)"},     {0xFFFF, nullptr, "a noncharacter (U+FFFF)"},
    };
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    };
    for (const char* place : places) {
        const QByteArray body(place);
        const qsizetype at = body.indexOf('@');
        for (const Character& r : refused) {
            SCOPED_TRACE(std::string(place) + ", " + r.refusal);
            const QString character =
                r.c >= 0xD800 && r.c <= 0xDFFF ? QString(QChar(char16_t(r.c))) : QString::fromUcs4(&r.c, 1);
            QByteArray bytes = QByteArray(body).replace('@', r.utf8 ? QByteArray(r.utf8) : character.toUtf8());
            pugi::xml_document doc;
            Xml::ParseProblem problem;
            EXPECT_FALSE(Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem));
            const QString message = QStringLiteral("not well-formed XML: %1, which XML does not allow").arg(r.refusal);
            EXPECT_EQ(problem.message, message);
            EXPECT_EQ(problem.offset, at);
            // UTF-16: a surrogate not in a pair.
            QByteArray wide = utf16(QString::fromUtf8(body).replace(QLatin1Char('@'), character));
            Xml::ParseProblem wideProblem;
            EXPECT_FALSE(
                Xml::parseInPlace(doc, wide.data(), size_t(wide.size()), false, Xml::LoadOptions, &wideProblem));
            EXPECT_EQ(wideProblem.message, message);
            EXPECT_EQ(wideProblem.offset, 2 + 2 * at);
        }
    }
    // Every place in the bytes, before, across and after the blocks the
    // bytes are looked at in: a character's bytes split between two blocks
    // too.
    for (qsizetype before = 0; before <= 300; ++before) {
        for (const Character& r : {refused[0], refused[6], refused[11]}) {
            SCOPED_TRACE(std::to_string(before) + ", " + r.refusal);
            const QByteArray c = r.utf8 ? QByteArray(r.utf8) : QString::fromUcs4(&r.c, 1).toUtf8();
            QByteArray bytes = "<r>" + QByteArray(before, 'x') + c + QByteArray(before % 7, 'y') + "</r>";
            pugi::xml_document doc;
            Xml::ParseProblem problem;
            EXPECT_FALSE(Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem));
            EXPECT_EQ(problem.offset, 3 + before);
        }
    }
    // What XML allows, next to what it does not: tabs and line ends, the
    // last character before the surrogates and the first after them, the
    // characters about U+FFFE (a byte-order mark first), a pair in UTF-16,
    // a text of many lines.
    QByteArray allowed = "\xEF\xBB\xBF<r a=\"\t\r\n\"><a>\t\r\n\x7F\xED\x9F\xBF\xEE\x80\x80\xED\x95\x9C\xEF\xBF\xBD"
                         "\xEF\xBE\xBF\xEF\xBB\xBF\xF0\x9F\x94\xA5\xF4\x8F\xBF\xBF</a>";
    for (int i = 0; i < 100; ++i)
        allowed += "<b>\xC3\xA9\xE2\x82\xAC line " + QByteArray::number(i) + "</b>\r\n\t";
    allowed += "</r>";
    SCOPED_TRACE("allowed");
    pugi::xml_document doc;
    QByteArray bytes = allowed;
    Xml::ParseProblem problem;
    EXPECT_TRUE(Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem))
        << problem.message.toStdString();
    QByteArray wide = utf16(QString::fromUtf8(allowed.mid(3)));
    EXPECT_TRUE(Xml::parseInPlace(doc, wide.data(), size_t(wide.size()), false, Xml::LoadOptions, &problem))
        << problem.message.toStdString();
    // Every file the program reads is read so: the installation's too.
    TempInstallation install(false);
    EXPECT_FALSE(Xml::load(doc, install.write("raw.xml", "<r><a>Zone\001B</a></r>")));
    EXPECT_TRUE(Xml::load(doc, install.write("raw.xml", allowed)));
}

// Each byte value, in a long text (where whole blocks of bytes are looked at
// at once) and near its end: the control characters but a tab, a line feed
// and a carriage return are refused where they stand; every other byte that
// begins no surrogate or noncharacter passes.
TEST(Xml, EveryByteIsRefusedOrTakenAsItsCharacterIs)
{
    for (int value = 0; value < 256; ++value) {
        const char byte = char(value);
        if (byte == '<' || byte == '&')
            continue; // markup
        const bool refused = value < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        for (const qsizetype before : {200, 500}) {
            SCOPED_TRACE(std::to_string(value) + " after " + std::to_string(before));
            QByteArray bytes =
                "<r>" + QByteArray(before, 'x') + byte + QByteArray(before == 200 ? 300 : 2, 'y') + "</r>";
            pugi::xml_document doc;
            Xml::ParseProblem problem;
            EXPECT_EQ(Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem),
                      !refused);
            if (refused)
                EXPECT_EQ(problem.offset, 3 + before);
        }
    }
}

// Both scans for characters XML does not allow (the wide one runs where the
// machine has it, the portable one elsewhere) stop at the block that holds
// a byte to look at, whatever the byte and wherever it stands in its block,
// and pass every other byte.
TEST(Xml, BothRawCharacterScansStopAtTheBlockOfEveryByteToLookAt)
{
    using namespace Xml::Scan;
    constexpr size_t size = 3 * SuspectBlock + 50;
    std::vector<unsigned char> text(size, 'x');
    for (int value = 0; value < 256; ++value) {
        const bool looked =
            (value < 0x20 && value != '\t' && value != '\n' && value != '\r') || value == 0xED || value == 0xEF;
        for (const size_t at : {size_t(0), size_t(1), SuspectBlock - 1, SuspectBlock + 17, 2 * SuspectBlock + 127,
                                3 * SuspectBlock + 3}) {
            SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(at));
            text[at] = (unsigned char)value;
            const size_t tail = 3 * SuspectBlock; // fewer than a block left from here
            const size_t expected = looked && at < tail ? at / SuspectBlock * SuspectBlock : tail;
            EXPECT_EQ(nextSuspectBlockPortable(text.data(), size, 0), expected);
            if (wideScanAvailable())
                EXPECT_EQ(nextSuspectBlockWide(text.data(), size, 0), expected);
            EXPECT_EQ(nextSuspectBlock(text.data(), size, 0), expected);
            text[at] = 'x';
        }
    }
    // A scan goes on from where the last one stopped.
    text[5] = 0x01;
    text[2 * SuspectBlock + 9] = 0xEF;
    EXPECT_EQ(nextSuspectBlockPortable(text.data(), size, SuspectBlock), 2 * SuspectBlock);
    if (wideScanAvailable())
        EXPECT_EQ(nextSuspectBlockWide(text.data(), size, SuspectBlock), 2 * SuspectBlock);
}

// An attribute given twice is found in any tag, whatever quotes, equals
// signs and tag ends the values, texts, comments, sections and
// instructions around it hold, and the refusal names the first element of
// the document that gives one twice, at its second one; the same in UTF-16
// (converted before the parse, so without a place).
TEST(Xml, RepeatedAttributesAreFoundWhateverStandsAroundThem)
{
    const QByteArray longText(5000, 'x');
    struct Case {
        const char* why;
        QByteArray body;
        // Where the refused attribute stands (the first such bytes), and its
        // element's name and its own; null when the file loads.
        const char* second;
        const char* element;
        const char* attribute;
    };
    const Case cases[] = {
        {"a tag end in the first value", "<r><a x=\">\" x=\"1\"/></r>", "x=\"1\"", "a", "x"},
        {"a tag end and a sign in a value between", "<r><a x=\"a>b=\" y='2' x=\"3\"/></r>", "x=\"3\"", "a", "x"},
        {"quotes of the other kind in the values", "<r><a x=\"'\" x='\"'/></r>", "x='", "a", "x"},
        {"an escaped quote in the first value", "<r><a x=\"&quot;\" x=\"1\"/></r>", "x=\"1\"", "a", "x"},
        {"blanks and line ends around the signs", "<r><a x = '1'\r\n\tx\n=\n\"2\"/></r>", "x\n=", "a", "x"},
        {"after a long text holding signs and quotes",
         "<r><t>" + longText + "a=\"b\" c=\"d\"" + longText + "</t><a x=\"1\" x=\"2\"/></r>", "x=\"2\"", "a", "x"},
        {"after a quote that one text opens and a later one closes",
         "<r><t>a='</t><e x=\"1\" y=\"2\" x=\"3\"/><t>'</t></r>", "x=\"3\"", "e", "x"},
        {"after signs in a comment, a section and an instruction",
         "<r><!-- a=\"1\" b=\"2\" --><![CDATA[a=\"1\" a=\"2\"]]><?pi a=\"1\" a=\"2\"?><a x=\"1\" x=\"2\"/></r>",
         "x=\"2\"", "a", "x"},
        {"the first of two such elements", "<r><a x=\"1\" y=\"1\"/><b k=\"1\" k=\"2\"/><c k=\"1\" k=\"2\"/></r>",
         "k=\"2\"/><c", "b", "k"},
        {"below elements of one attribute", "<r n=\"1\"><p n=\"1\"><q n=\"2\"><s n=\"3\" m=\"1\" n=\"4\"/></q></p></r>",
         "n=\"4\"", "s", "n"},
        {"in a start tag with children", "<r><p a=\"1\" a=\"2\"><q/>t</p></r>", "a=\"2\"", "p", "a"},
        {"the document element after a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\" a=\"2\"/>",
         "a=\"2\"", "r", "a"},
        {"signs in a comment, a section and an instruction",
         "<r><!-- a=\"1\" a=\"2\" --><![CDATA[a=\"1\" a=\"2\"]]><?pi a=\"1\" a=\"2\"?><a x=\"1\"/></r>", nullptr,
         nullptr, nullptr},
        {"signs and quotes in texts", "<r><t>a=\"1\" a=\"2\"</t>a='1' a='2'<t a=\"1\" b='x=\"y\" x=\"z\"'/></r>",
         nullptr, nullptr, nullptr},
        {"a sign and a tag end in a value", "<r><a x=\"a=b> x='1'\"/><b x='1' y=\"x\"/></r>", nullptr, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = c.body;
        pugi::xml_document doc;
        Xml::ParseProblem problem;
        const bool loads = !c.second;
        EXPECT_EQ(Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false, Xml::LoadOptions, &problem), loads);
        const QString refusal =
            loads ? QString()
                  : QStringLiteral("not well-formed XML: the element <%1> gives its attribute %2 twice")
                        .arg(c.element, c.attribute);
        EXPECT_EQ(problem.message, refusal);
        EXPECT_EQ(problem.offset, loads ? -1 : c.body.indexOf(c.second));
        const QString text = QString::fromUtf8(c.body);
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        Xml::ParseProblem wide;
        EXPECT_EQ(Xml::parseInPlace(doc, utf16.data(), size_t(utf16.size()), false, Xml::LoadOptions, &wide), loads);
        EXPECT_EQ(wide.message, refusal);
        EXPECT_EQ(wide.offset, -1);
    }
}

TEST(Xml, WholeTextJoinsWhatCommentsSplitAndRefusesElements)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r><a>7<!-- c -->00</a><b>7<?pi x?>0<![CDATA[0]]></b><c>700</c><d/>"
                                "<e>7<x/>00</e><f><x/></f></r>",
                                Xml::LoadOptions));
    const pugi::xml_node r = doc.document_element();
    std::string joined;
    for (const char* name : {"a", "b", "c"})
        EXPECT_STREQ(Xml::wholeText(r.child(name), joined), "700") << name;
    // The common case is the text as stored, without a copy.
    EXPECT_EQ(Xml::wholeText(r.child("c"), joined), r.child("c").child_value());
    EXPECT_STREQ(Xml::wholeText(r.child("d"), joined), "");
    EXPECT_EQ(Xml::wholeText(r.child("e"), joined), nullptr);
    EXPECT_EQ(Xml::wholeText(r.child("f"), joined), nullptr);
}

TEST(Xml, OnlyRegularFilesAreRead)
{
    // A FIFO would wait for a writer for ever; a folder holds no text.
    TempInstallation install(false);
    const QString fifo = install.path("fifo.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(install.path("folder.xml"));
    for (const QString& path : {fifo, install.path("folder.xml")}) {
        SCOPED_TRACE(path.toStdString());
        pugi::xml_document doc;
        EXPECT_FALSE(Xml::load(doc, path));
        EXPECT_FALSE(Xml::parsedFile(path)->loaded());
    }
    // A file read whole keeps its texts where it lies.
    const QString good = install.write("good.xml", "<r><a>one &amp; two</a></r>");
    const auto parsed = Xml::parsedFile(good);
    ASSERT_TRUE(parsed->loaded());
    EXPECT_EQ(Xml::childText(parsed->doc.document_element(), "a"), "one & two");
}

TEST(Xml, ElementsNamedInDocumentOrder)
{
    // Matches inside matches, a match as the starting node, texts,
    // comments and an instruction of that name, elements of a longer name.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<p id='start'><a><p id='1'><p id='2'/>t</p><!--p--><?p x?><pp/></a>"
                                "<p id='3'><q><p id='4'/></q></p>text<p id='5'/></p>",
                                pugi::parse_default | pugi::parse_comments | pugi::parse_pi));
    const auto ids = [](const QVector<pugi::xml_node>& nodes) {
        QStringList out;
        for (const pugi::xml_node& n : nodes)
            out << QString::fromUtf8(n.attribute("id").value());
        return out;
    };
    const pugi::xml_node start = doc.document_element();
    EXPECT_EQ(ids(Xml::elementsNamed(start, "p")), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ids(Xml::elementsNamed(start, "p", false)), QStringList({"1", "3", "5"}));
    EXPECT_EQ(ids(Xml::elementsNamed(doc, "p")), QStringList({"start", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(ids(Xml::elementsNamed(doc, "p", false)), QStringList({"start"}));
    EXPECT_TRUE(Xml::elementsNamed(start.child("a").child("pp"), "p").isEmpty());
    EXPECT_TRUE(Xml::elementsNamed(pugi::xml_node(), "p").isEmpty());
}

TEST(Xml, ChildAndSiblingLookUpsFindWhatPugixmlFinds)
{
    // Names sharing a first letter or a prefix, a name met twice, texts,
    // a comment, an instruction and a declaration of a looked-up name.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<?xml version='1.0'?><r><Data_Type>a</Data_Type>t<!--Default_Value-->"
                                "<?Default_Value x?><Decimal_Points/><Default_Value id='1'>b</Default_Value>"
                                "<D/><Default_Value id='2'/><Default_Values/><CM_Record_Number>3</CM_Record_Number>"
                                "<x/><CM_Record_Number>4</CM_Record_Number></r>",
                                pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration));
    const char* const names[] = {
        "Default_Value",  "Default_Values", "Default", "D", "Data_Type", "CM_Record_Number", "xml", "x", "nowhere", "",
        "Default_ValueX", "Decimal_Points"};
    std::vector<pugi::xml_node> nodes {doc, pugi::xml_node()};
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        nodes.push_back(n);
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling())
        nodes.push_back(n);
    for (const pugi::xml_node& n : nodes)
        for (const char* name : names) {
            SCOPED_TRACE(std::string(n.name()) + " / " + name);
            EXPECT_EQ(Xml::child(n, name), n.child(name));
            EXPECT_EQ(Xml::nextSibling(n, name), n.next_sibling(name));
            EXPECT_EQ(Xml::isNamed(n.name(), name), *n.name() != '\0' && std::strcmp(n.name(), name) == 0);
        }
    const pugi::xml_node r = doc.document_element();
    // Any node of the name counts, the instruction too.
    const pugi::xml_node first = Xml::child(r, "Default_Value");
    EXPECT_EQ(first.type(), pugi::node_pi);
    EXPECT_STREQ(Xml::nextSibling(first, "Default_Value").attribute("id").value(), "1");
    EXPECT_STREQ(Xml::nextSibling(Xml::nextSibling(first, "Default_Value"), "Default_Value").attribute("id").value(),
                 "2");
    EXPECT_STREQ(Xml::nextSibling(Xml::child(r, "CM_Record_Number"), "CM_Record_Number").child_value(), "4");
}

TEST(Xml, InnerTextWalksAnyDepthInDocumentOrder)
{
    pugi::xml_document small;
    ASSERT_TRUE(small.load_string("<r>a<b>b<!--no--><c>c</c><?pi no?>d</b><![CDATA[e]]><f/>g</r>"));
    EXPECT_EQ(Xml::innerText(small.document_element()), "abcdeg");
    EXPECT_EQ(Xml::innerText(small.document_element().child("b")), "bcd");

    // Built in memory past any bound: the walk needs no stack per level.
    pugi::xml_document deep;
    pugi::xml_node n = deep.append_child("r");
    for (int i = 0; i < 100000; ++i) {
        if (i % 25000 == 0)
            n.append_child(pugi::node_pcdata).set_value("|");
        n = n.append_child("x");
    }
    n.append_child(pugi::node_pcdata).set_value("end");
    EXPECT_EQ(Xml::innerText(deep.document_element()), "||||end");
}

} // namespace
