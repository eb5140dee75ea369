// What counts as a whole printed PDF, and a printed file that is not whole
// never reaching the user's file.
#include "reports/PrintedPdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small PDF typed from the format: one object, the cross-reference table
// at the offset "startxref" gives, and the end-of-file mark. `tail` follows
// the offset (the PDF writer puts a space before its line end).
QByteArray smallPdf(const QByteArray& tail = " \n%%EOF\n")
{
    const QByteArray body = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    return body + "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(body.size()) + tail;
}

TEST(PrintedPdf, WholeOrNot)
{
    const QByteArray whole = smallPdf();
    struct Row {
        const char* why;
        QByteArray bytes;
        bool whole;
    };
    const Row rows[] = {
        {"as the PDF writer ends it", whole, true},
        {"line ends of either kind, none after the mark", smallPdf("\r\n%%EOF"), true},
        {"a cross-reference stream where the offset points", "%PDF-1.5\n7 0 obj\n<< >>\nstartxref\n9\n%%EOF\n", true},
        {"cut in the end-of-file mark", whole.left(whole.size() - 3), false},
        {"cut before the end-of-file mark", whole.left(whole.indexOf("%%EOF")), false},
        {"cut after its first bytes", whole.left(20), false},
        {"a byte lost before the table, the end there: the offset misses the table", whole.left(20) + whole.mid(21),
         false},
        {"an offset beyond the table's end", whole.left(whole.lastIndexOf("startxref")) + "startxref\n99999\n%%EOF\n",
         false},
        {"an offset of 0", whole.left(whole.lastIndexOf("startxref")) + "startxref\n0\n%%EOF\n", false},
        {"not a PDF", "old contents", false},
        {"empty", QByteArray(), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsWholePdf(r.bytes), r.whole) << r.why;
}

// A printed file cut short is refused and names the temporary file's folder;
// the user's file keeps its bytes. A whole one replaces them.
TEST(PrintedPdf, OnlyAWholePrintReachesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString printed = dir.filePath("printed.pdf");
    const QString target = dir.filePath("report.pdf");
    ASSERT_TRUE(write(target, "old contents"));

    ASSERT_TRUE(write(printed, smallPdf().left(40)));
    const WholeFile::Outcome cut = PlacePrintedPdf(printed, target);
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.reason.contains("could not be printed whole into a temporary file in \"" + dir.path() + "\""))
        << cut.reason.toStdString();
    EXPECT_EQ(read(target), "old contents");

    EXPECT_FALSE(PlacePrintedPdf(dir.filePath("none.pdf"), target).ok);
    EXPECT_EQ(read(target), "old contents");

    ASSERT_TRUE(write(printed, smallPdf()));
    EXPECT_TRUE(PlacePrintedPdf(printed, target).ok);
    EXPECT_EQ(read(target), smallPdf());
}

} // namespace
