// The streaming lookup: the record whose condition element has the wanted
// text gives the text of its query element.
#include "drivers/SaxLookup.h"
#include "platform/Failure.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Runs SaxLookup on small XML files written to a temporary folder and checks its answer, the
// request fields it keeps and the boxes it shows. A request names a file, a record element, a
// query element, a condition element and the wanted value; lookup() fixes the element names and
// varies the XML and the value. The fixture's one SaxLookup serves all requests of a test, so what
// an earlier request left in its fields can show up in a later one, and several tests rely on
// that. Failures are seen in two places, the thrown Failure and the prompter's list.
class SaxLookupTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& xml)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT is used because GoogleTest's ASSERT macros cannot stand in a function that
        // returns a value. Opening for writing also empties an existing file, so repeated calls
        // may reuse a name.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return path;
    }
    QString lookup(const QByteArray& xml, const QString& value)
    {
        return sax.SAX_Interface_Full(write("lookup.xml", xml), "Rec", "Text", "Id", value);
    }

    QTemporaryDir dir;
    SaxLookup sax;
    ScriptedPrompter prompter;
};

// The walk does not stop at the first match, so of two k1 records the later text T2 wins. A text
// counts only after its condition within the same record, and a match must be followed by the end
// of a record element: a stray k1 after the last record turns T1 into an empty answer, while a
// closed k1 record without a text leaves T1 standing.
TEST_F(SaxLookupTest, FindsTheTextOfTheMatchingRecord)
{
    struct Case {
        const char* what;
        QByteArray xml;
        const char* value;
        const char* answer;
    } cases[] = {
        {"the second of two records",
         "<R><Rec><Id>k1</Id><Text>T1</Text></Rec><Rec><Id>k2</Id><Text>T2</Text></Rec></R>", "k2", "T2"},
        {"the last of two records with the same id",
         "<R><Rec><Id>k1</Id><Text>T1</Text></Rec><Rec><Id>k1</Id><Text>T2</Text></Rec></R>", "k1", "T2"},
        {"a text before the id is not taken", "<R><Rec><Text>T1</Text><Id>k1</Id></Rec></R>", "k1", ""},
        {"no record with the id", "<R><Rec><Id>k1</Id><Text>T1</Text></Rec></R>", "k3", ""},
        {"letter case counts", "<R><Rec><Id>k1</Id><Text>T1</Text></Rec></R>", "K1", ""},
        {"no record element around the match", "<R><Id>k1</Id><Text>T1</Text></R>", "k1", ""},
        {"no record element ended after the last match", "<R><Rec><Id>k1</Id><Text>T1</Text></Rec><Id>k1</Id></R>",
         "k1", ""},
        {"a text after the record ended", "<R><Rec><Id>k1</Id></Rec><Text>T1</Text></R>", "k1", ""},
        {"the last matching record lacks the text: the earlier match's stands",
         "<R><Rec><Id>k1</Id><Text>T1</Text></Rec><Rec><Id>k1</Id></Rec></R>", "k1", "T1"},
        {"the matching record lacks the text", "<R><Rec><Id>k1</Id></Rec></R>", "k1", ""},
        {"nested text counts", "<R><Rec><Id>k1</Id><Text>a<b>x</b>c</Text></Rec></R>", "k1", "axc"},
        {"texts are kept exactly", "<R><Rec><Id> k1 </Id><Text> a&amp;b </Text></Rec></R>", " k1 ", " a&b "},
        {"prefixed names by their local name",
         "<p:R xmlns:p='urn:x'><p:Rec><p:Id>k1</p:Id><p:Text>T1</p:Text></p:Rec></p:R>", "k1", "T1"},
        {"a condition in two runs is judged whole", "<R><Rec><Id>k<![CDATA[1]]></Id><Text>T1</Text></Rec></R>", "k1",
         "T1"},
        {"an empty condition is not judged by the text before it",
         "<R><Rec><Name>k1</Name><Id/><Text>T1</Text></Rec></R>", "k1", ""},
        {"comments, instructions and a declaration are passed over",
         "<?xml version='1.0'?><!-- c --><R><?pi x?><Rec><Id>k1</Id><!-- c --><Text>T1</Text></Rec></R>", "k1", "T1"},
    };
    for (const Case& c : cases) {
        // The old answer is planted so that the cases expecting an empty text prove that the
        // lookup clears the field.
        sax.SAX_Response = QStringLiteral("earlier answer");
        EXPECT_EQ(lookup(c.xml, QString::fromUtf8(c.value)), QString::fromUtf8(c.answer)) << c.what;
        EXPECT_EQ(sax.SAX_Response, QString::fromUtf8(c.answer)) << c.what;
    }
    // Finding nothing is an ordinary result: it gives an empty text and no box.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(SaxLookupTest, ShorterRequestsKeepTheFileAndTheRecordElement)
{
    const QString path = write("modules.xml", "<R><Rec><Id>k1</Id><Text>T1</Text><Unit>mA</Unit></Rec>"
                                              "<Rec><Id>k2</Id><Text>T2</Text><Unit>V</Unit></Rec></R>");
    EXPECT_EQ(sax.SAX_Interface_Full(path, "Rec", "Text", "Id", "k2"), "T2");
    // Only the query element changes here; the condition Id = k2 still holds from the full
    // request, which leads to the second record's V.
    EXPECT_EQ(sax.SAX_Interface_Q("Unit"), "V");
    // This form replaces query, condition and value together, so the earlier k2 no longer matters
    // and the first record answers.
    EXPECT_EQ(sax.SAX_Interface_QC("Unit", "Text", "T1"), "mA");
    EXPECT_EQ(sax.SAX_Interface_QC("Text", "Unit", "mA"), ""); // the text stands before the condition
    EXPECT_EQ(sax.SAX_Path, path);
    EXPECT_EQ(sax.SAX_Sub_Tag, "Rec");
    EXPECT_EQ(sax.SAX_Query, "Text");
    EXPECT_EQ(sax.SAX_Condition, "Unit");
    EXPECT_EQ(sax.SAX_Value, "mA");
    EXPECT_EQ(sax.SAX_Response, "");
}

// The second file does have a matching record but no text in it, so a T1 left over from the first
// file would come through if it were not cleared.
TEST_F(SaxLookupTest, AnEarlierLookupsAnswerIsNeverReturned)
{
    const QString first = write("a.xml", "<R><Rec><Id>k1</Id><Text>T1</Text></Rec></R>");
    const QString second = write("b.xml", "<R><Rec><Id>k9</Id></Rec></R>");
    EXPECT_EQ(sax.SAX_Interface_Full(first, "Rec", "Text", "Id", "k1"), "T1");
    EXPECT_EQ(sax.SAX_Interface_Full(second, "Rec", "Text", "Id", "k9"), "");
}

TEST_F(SaxLookupTest, AcceptsFileUrlsAndPathsInAnyLetterCaseAndSeparator)
{
    const QString path = write("Lookup.xml", "<R><Rec><Id>k1</Id><Text>T1</Text></Rec></R>");
    EXPECT_EQ(sax.SAX_Interface_Full(QUrl::fromLocalFile(path).toString(), "Rec", "Text", "Id", "k1"), "T1");
    // Both the backslash and the capitals differ from the file written as Lookup.xml, so on a
    // case-sensitive file system the name has to be resolved before opening.
    QString odd = dir.path() + "\\LOOKUP.XML";
    EXPECT_EQ(sax.SAX_Interface_Full(odd, "Rec", "Text", "Id", "k1"), "T1");
}

// The three inputs are an unclosed root, a wrongly nested end tag and an empty file. In the first,
// the match and its text are complete before the error is met, and the request must still fail
// instead of returning T1.
TEST_F(SaxLookupTest, AFileThatIsNotWellFormedShowsTheFatalErrorAndFails)
{
    for (const QByteArray& xml : {QByteArray("<R><Rec><Id>k1</Id><Text>T1</Text></Rec>"),
                                  QByteArray("<R><Rec><Id>k1</Id><Text>T1</Rec></R>"), QByteArray()}) {
        // One box is expected per file, so those of the previous round have to go first.
        prompter.clear();
        const QString path = write("bad.xml", xml);
        try {
            sax.SAX_Interface_Full(path, "Rec", "Text", "Id", "k1");
            FAIL() << "a broken file must fail: " << xml.constData();
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), SaxParseFailure);
            EXPECT_FALSE(f.description().isEmpty());
        }
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].text, "Error in IVBSAXErrorHandler_fatalError");
        EXPECT_EQ(prompter.shown[0].style, Prompt::OKOnly);
        EXPECT_EQ(sax.SAX_Value, "k1"); // the request stays as set
    }
}

// Unlike a parse error, a missing file is reported by the Failure alone. The old answer is cleared
// even so, and the path stays as requested.
TEST_F(SaxLookupTest, AFileThatCannotBeOpenedFailsWithoutABox)
{
    sax.SAX_Response = QStringLiteral("earlier answer");
    try {
        sax.SAX_Interface_Full(dir.filePath("missing.xml"), "Rec", "Text", "Id", "k1");
        FAIL() << "a missing file must fail";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), Failure::FileNotFound);
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(sax.SAX_Response, "");
    EXPECT_EQ(sax.SAX_Path, dir.filePath("missing.xml"));
}

TEST(SaxLookupMain, IsOneLookupWhoseFieldsStartEmpty)
{
    SaxLookup& a = SaxLookup::main();
    EXPECT_EQ(&a, &SaxLookup::main());
    // Empty fields are checked on a new object, because the shared one may hold whatever earlier
    // code in the same process requested.
    const SaxLookup fresh;
    for (const QString* f : {&fresh.SAX_Response, &fresh.SAX_Sub_Tag, &fresh.SAX_Condition, &fresh.SAX_Value,
                             &fresh.SAX_Query, &fresh.SAX_Path})
        EXPECT_TRUE(f->isEmpty());
}

} // namespace
