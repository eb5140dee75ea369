// Rich-text printing into PDF files: the page count, every word inside the
// margins, a chosen span of pages, a text that cannot be laid out, the
// program's printer without an installed printer, and the diagnostics log.
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/RichTextPrinting.h"
#include "reports/support/PdfFile.h"
#include "reports/forms/A4Pdf.h"
#include "reports/support/ReportFixtures.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

constexpr qint32 Mm20 = 20 * 57; // twips

// Numbered lines, every tenth one long enough to wrap.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        QString line = QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 10 == 0)
            for (int w = 0; w < 30; ++w)
                line += QStringLiteral(" word%1").arg(w);
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Every word of every page lies inside margins of mm millimetres.
void expectWordsInsideMargins(const QString& pdf, double mm)
{
    ASSERT_FALSE(PdfFile::words(pdf).isEmpty());
    const QStringList outside = PdfFile::wordsOutsideMargins(pdf, mm);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
}

class RichTextPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ReportFixtures::setLanguage();
        Flags().ShowErrorMessages = 1;
    }
    QString pdf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

TEST_F(RichTextPrinting, WiderMarginsMoveTheWordsIn)
{
    const auto doc = LogDocument(numberedLines(40));
    auto printer = a4PdfPrinter(pdf("wide.pdf"));
    const qint32 mm45 = 45 * 57;
    ASSERT_TRUE(PrintRichText(*doc, *printer, {mm45, mm45, mm45, mm45}));
    printer.reset();
    expectWordsInsideMargins(pdf("wide.pdf"), 45);
}

TEST_F(RichTextPrinting, ASpanOfPagesPrintsThosePagesOnly)
{
    const auto doc = LogDocument(numberedLines(200));
    auto all = a4PdfPrinter(pdf("all.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *all, {Mm20, Mm20, Mm20, Mm20}));
    all.reset();
    const int pages = PdfFile::renderedPages(pdf("all.pdf"));
    ASSERT_GE(pages, 4);

    auto some = a4PdfPrinter(pdf("some.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *some, {Mm20, Mm20, Mm20, Mm20}, PageSpan {2, 3}));
    some.reset();
    EXPECT_EQ(PdfFile::renderedPages(pdf("some.pdf")), 2);
    EXPECT_EQ(PdfFile::text(pdf("some.pdf"), 1), PdfFile::text(pdf("all.pdf"), 2));
    EXPECT_EQ(PdfFile::text(pdf("some.pdf"), 2), PdfFile::text(pdf("all.pdf"), 3));
}

TEST_F(RichTextPrinting, AnEmptyTextPrintsOneBlankPage)
{
    const auto doc = LogDocument(QString());
    auto printer = a4PdfPrinter(pdf("empty.pdf"));
    ASSERT_TRUE(PrintRichText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}));
    printer.reset();
    EXPECT_EQ(PdfFile::renderedPages(pdf("empty.pdf")), 1);
}

TEST_F(RichTextPrinting, APageThatLaysOutNothingNewEndsWithPrintError)
{
    const auto doc = LogDocument(numberedLines(5));
    struct Row {
        MarginsTwips margins;
        const char* why;
    };
    const Row rows[] = {
        {{Mm20, 8400, Mm20, 8400}, "room for less than one line"},
        {{9000, Mm20, 9000, Mm20}, "the margins overlap"},
    };
    for (const Row& r : rows) {
        prompter.clear();
        auto printer = a4PdfPrinter(pdf("none.pdf"));
        EXPECT_FALSE(PrintRichText(*doc, *printer, r.margins)) << r.why;
        printer.reset();
        EXPECT_EQ(prompter.boxTexts(), QStringList {"Print Error"}) << r.why;
        EXPECT_FALSE(QFile::exists(pdf("none.pdf"))) << r.why << ": no job was begun";
    }
    // Errors not shown: the same failure, silently.
    Flags().ShowErrorMessages = 0;
    prompter.clear();
    auto printer = a4PdfPrinter(pdf("none.pdf"));
    EXPECT_FALSE(PrintRichText(*doc, *printer, {Mm20, 8400, Mm20, 8400}));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(RichTextPrinting, WithoutAnInstalledPrinterThePagesGoToAPdfFileTheUserNames)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    const auto doc = LogDocument(numberedLines(3));
    prompter.answerFile(pdf("chosen"));
    PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(PdfFile::renderedPages(pdf("chosen.pdf")), 1);
    // Cancel prints nothing and says nothing more.
    prompter.clear();
    PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
    EXPECT_EQ(prompter.shown.size(), 1);
}

// The dialog asks about the name as typed; a name without ".pdf" is written
// with it, so a file of that longer name is replaced only after Yes.
TEST_F(RichTextPrinting, APdfNameTypedWithoutItsExtensionReplacesNoFileUnasked)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    const auto doc = LogDocument(numberedLines(3));
    {
        QFile old(pdf("report.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const auto contents = [&] {
        QFile f(pdf("report.pdf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case {
        const char* why;
        Prompt::Answer answer;
        bool replaced;
    };
    const Case cases[] = {
        {"No asks for another name; a cancel there prints nothing", Prompt::No, false},
        {"Yes replaces the file", Prompt::Yes, true},
    };
    for (const Case& c : cases) {
        prompter.clear();
        prompter.answerFile(pdf("report"));
        prompter.answer(c.answer);
        if (c.answer == Prompt::No)
            prompter.answerFile(QString());
        PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
        ASSERT_GE(prompter.shown.size(), 2) << c.why;
        EXPECT_EQ(prompter.shown[1].kind, QStringLiteral("box")) << c.why;
        EXPECT_TRUE(prompter.shown[1].text.contains(QStringLiteral("report.pdf"))) << c.why;
        EXPECT_EQ(contents() == "old contents", !c.replaced) << c.why;
        EXPECT_TRUE(prompter.scriptUsedUp()) << c.why;
    }
    EXPECT_EQ(PdfFile::renderedPages(pdf("report.pdf")), 1);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A print to a PDF file replaces the file whole or not at all: the pages go
// into a temporary file first, which is checked whole and then written over
// the file the way every save writes. Where that fails, the file there stays
// as it was, no temporary file is left anywhere, and the box says below
// "Print Error" which file was not written and why.
TEST_F(RichTextPrinting, APdfFileIsReplacedWholeOrNotAtAll)
{
    // The temporary files go into a folder of the test's own, which an
    // ordinary user may write too (one case prints as one).
    QTemporaryDir temporaries;
    ASSERT_TRUE(temporaries.isValid());
    QFile::setPermissions(temporaries.path(), QFile::Permissions(0x7777));
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaries.path()));
    const auto restoreTmp = qScopeGuard([&] { hadTmp ? qputenv("TMPDIR", tmpBefore) : qunsetenv("TMPDIR"); });

    // Several pages: far more than the 4 KiB a full disk leaves room for.
    const auto doc = LogDocument(numberedLines(200));
    // The PDF printer has no file: the program asks for one, as where no
    // printer is installed.
    PrintSeams().makePrinter = [] { return a4PdfPrinter(); };
    const QByteArray old = "%PDF-1.4 the old print " + QByteArray(12000 - 23, 'o');
    const QString prefix = QStringLiteral("Print Error\r\n\r\nThe pages were not printed to \"");

    using Around = std::function<void(const std::function<void()>&)>;
    const Around plainly = [](const std::function<void()>& print) { print(); };
    struct Case {
        const char* why;
        const char* file; // below the test's folder
        bool old;         // an old PDF is there
        const char* reason;
        Around around;
    };
    const Case cases[] = {
        {"a full disk: writes beyond 4 KiB fail part-way", "full.pdf", true, "could not be printed whole",
         [](const std::function<void()>& print) {
             struct rlimit previous {};
             ::getrlimit(RLIMIT_FSIZE, &previous);
             struct rlimit small = previous;
             small.rlim_cur = 4096;
             auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             print();
             ::setrlimit(RLIMIT_FSIZE, &previous);
             std::signal(SIGXFSZ, previousHandler);
         }},
        {"a file and folder an ordinary user may not write", "locked/report.pdf", true, "Permission denied",
         [this](const std::function<void()>& print) {
             const ReadOnlyFolder readOnly(dir.path(), dir.filePath(QStringLiteral("locked")));
             ASSERT_TRUE(readOnly.refusesWrites()) << "the folder can be written: nothing would be tested";
             print();
         }},
        {"a folder that is not there", "gone/report.pdf", false, "No such file or directory", plainly},
        {"a folder where the file would be", "folder.pdf", false, "Is a directory", plainly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString target = dir.filePath(QString::fromLatin1(c.file));
        const QString folder = QFileInfo(target).path();
        if (QString::fromLatin1(c.file) == QLatin1String("folder.pdf"))
            ASSERT_TRUE(QDir().mkpath(target));
        if (c.old) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        const QStringList before = entries(folder);
        prompter.clear();
        prompter.answerFile(target);
        c.around([&] { PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20); });

        const QStringList boxes = prompter.boxTexts();
        EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
        const QString box = boxes.value(0);
        EXPECT_TRUE(box.startsWith(prefix + target + QStringLiteral("\": "))) << box.toStdString();
        EXPECT_TRUE(box.contains(QLatin1String(c.reason))) << box.toStdString();
        EXPECT_EQ(box.endsWith(QLatin1String(" The file keeps its old contents.")), c.old) << box.toStdString();
        if (c.old)
            EXPECT_EQ(contentsOf(target), old);
        EXPECT_EQ(entries(folder), before) << "a file was left beside the target";
        EXPECT_EQ(entries(temporaries.path()), QStringList()) << "a temporary file was left";
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.pdf"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));

    // A link to the old file stays a link; the file it names gets the print.
    const QString real = dir.filePath(QStringLiteral("real.pdf"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    ASSERT_TRUE(QFile::link(real, link));
    prompter.clear();
    prompter.answerFile(link);
    PrintRichText(*doc, Mm20, Mm20, Mm20, Mm20);
    EXPECT_EQ(prompter.boxTexts(), QStringList());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_GE(PdfFile::renderedPages(real), 4);
    EXPECT_EQ(entries(temporaries.path()), QStringList());
}

TEST_F(RichTextPrinting, DiagnosticsLogWithThePageSetupMargins)
{
    State().diagnosticsLog.write(QStringLiteral("\r\n12:00:01 Sent: 60 08 00 00 12 34\r\n12:00:01 Received: 60 08"));
    const QString path = pdf("log.pdf");
    PrintSeams().makePrinter = [&] { return a4PdfPrinter(path); };
    Printing().MarginLeft = Printing().MarginRight = Printing().MarginTop = Printing().MarginBottom = 20;
    ASSERT_EQ(PageSetupMarginsTwips()->left, 1140);
    PrintDiagnostics();
    EXPECT_EQ(Printing().PrintDocumentText, DiagnosticsLogText());
    EXPECT_TRUE(PdfFile::text(path).contains(QStringLiteral("Received: 60 08")));
    expectWordsInsideMargins(path, 20);

    // A margin beyond 16 bits of twips prints nothing.
    QFile::remove(path);
    Printing().MarginTop = 575;
    PrintDiagnostics();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// ---- the page layout with several font families

// A family loaded from its file, so that the layout is run with that family
// whatever the machine's font configuration resolves names to.
struct FontFile {
    const char* name;
    const char* path;
};
const FontFile FontFiles[] = {
    {"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"NimbusMonoPS", "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf"},
    {"NimbusSans", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"},
    {"NimbusRoman", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf"},
};

void PrintTo(const FontFile& file, std::ostream* os) { *os << file.path; }

// The family name of the font file, or empty when the file is absent.
QString loadFamily(const FontFile& file)
{
    static QHash<QString, QString> loaded;
    const QString path = QString::fromLatin1(file.path);
    if (!loaded.contains(path)) {
        const int id = QFileInfo::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
        loaded.insert(path, id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0));
    }
    return loaded.value(path);
}

// Numbered paragraphs "LineNNN"; every `wrapEvery`th one goes on with
// `words` words "wNNN-KK" (each word of the text differs from the others).
QString paragraphs(int count, int wrapEvery, int words)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        QString line = QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % wrapEvery == 0)
            for (int w = 0; w < words; ++w)
                line += QStringLiteral(" w%1-%2").arg(i, 3, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The same paragraphs as the rows of a table: the number in a narrow cell,
// the words beside it in a larger size, so the lines of the two cells do not
// line up.
QString tableOf(int count, int words)
{
    QString html = QStringLiteral("<table border=\"1\" cellpadding=\"2\" width=\"100%\">");
    for (int i = 1; i <= count; ++i) {
        html += QStringLiteral("<tr><td width=\"15%\">Line%1</td><td><span style=\"font-size:12pt\">")
                    .arg(i, 3, 10, QLatin1Char('0'));
        for (int w = 0; w < words; ++w)
            html += QStringLiteral(" w%1-%2").arg(i, 3, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
        html += QStringLiteral("</span></td></tr>");
    }
    return html + QStringLiteral("</table>");
}

class PageLayoutPerFamily : public RichTextPrinting, public ::testing::WithParamInterface<FontFile> {};

// Whatever the family: every word is printed once, inside the margins; a
// paragraph that wraps across a page break goes on on the next page; the
// page count the preview and the page range use is the count printed.
TEST_P(PageLayoutPerFamily, EveryWordOnceInsideTheMargins)
{
    const QString family = loadFamily(GetParam());
    if (family.isEmpty())
        GTEST_SKIP() << GetParam().path << " is not installed";
    struct Row {
        const char* file;
        QString text;
        bool html;
        bool crossesBreak; // a wrapped paragraph lies across a page break, whatever the font
    };
    const Row rows[] = {
        {"short.pdf", paragraphs(20, 10, 30), false, false}, {"tenth.pdf", paragraphs(150, 10, 30), false, false},
        {"every.pdf", paragraphs(60, 1, 40), false, false},  {"one.pdf", paragraphs(1, 1, 900), false, true},
        {"table.pdf", tableOf(60, 30), true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        std::unique_ptr<QTextDocument> doc = r.html ? std::make_unique<QTextDocument>() : LogDocument(r.text);
        QFont font(family);
        font.setPointSizeF(9);
        doc->setDefaultFont(font);
        if (r.html)
            doc->setHtml(r.text);
        auto printer = a4PdfPrinter(pdf(r.file));
        printer->setFullPage(true);
        const int pages = PagedText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}).pageCount();
        ASSERT_TRUE(PrintRichText(*doc, *printer, {Mm20, Mm20, Mm20, Mm20}));
        printer.reset();

        EXPECT_EQ(PdfFile::renderedPages(pdf(r.file)), pages);
        expectWordsInsideMargins(pdf(r.file), 20);
        QStringList printed;
        QHash<QString, int> pageOf;
        for (const PdfFile::Page& page : PdfFile::words(pdf(r.file)))
            for (const PdfFile::Word& w : page.words) {
                printed << w.text;
                pageOf.insert(w.text, w.page);
            }
        QStringList expected = doc->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& w : expected)
            printed.removeOne(w) ? void() : ADD_FAILURE() << "not printed: " << w.toStdString();
        EXPECT_TRUE(printed.isEmpty()) << "printed twice or not in the text: "
                                       << printed.join(QLatin1Char(' ')).toStdString();
        if (r.crossesBreak) {
            // The pages each paragraph's words "wNNN-KK" are printed on.
            QHash<QString, QSet<int>> pagesOf;
            for (auto w = pageOf.cbegin(); w != pageOf.cend(); ++w)
                if (w.key().startsWith(QLatin1Char('w')))
                    pagesOf[w.key().left(4)].insert(w.value());
            EXPECT_TRUE(std::any_of(pagesOf.cbegin(), pagesOf.cend(), [](const QSet<int>& p) { return p.size() > 1; }))
                << "no paragraph lies across a page break";
        }
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, PageLayoutPerFamily, ::testing::ValuesIn(FontFiles),
                         [](const ::testing::TestParamInfo<FontFile>& info) { return std::string(info.param.name); });

TEST_F(RichTextPrinting, AtLeastTwoFontFamiliesToLayPagesOutWith)
{
    QStringList families;
    for (const FontFile& f : FontFiles)
        if (!loadFamily(f).isEmpty())
            families << loadFamily(f);
    EXPECT_GE(families.size(), 2) << "tools/install-deps.sh installs them; found: "
                                  << families.join(QStringLiteral(", ")).toStdString();
}

} // namespace
