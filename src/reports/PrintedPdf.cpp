/*
 * Checks a PDF printed to a temporary file and copies it to its target. PlacePrintedPdf reads the
 * whole file into memory, lets IsWholePdf test those bytes and writes the same bytes, so what was
 * checked is what arrives.
 */
#include "reports/PrintedPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

bool IsWholePdf(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return false;
    // The tail: "startxref", the offset and "%%EOF", apart and followed by
    // white space only, within the file's last kilobyte.
    static const QRegularExpression tail(
        QStringLiteral("startxref[ \\t\\r\\n]+(\\d{1,15})[ \\t\\r\\n]+%%EOF[ \\t\\r\\n]*$"));
    const qsizetype from = std::max<qsizetype>(0, bytes.size() - 1024);
    // Latin-1 gives one character per byte, so match positions are byte positions.
    const QRegularExpressionMatch match = tail.match(QString::fromLatin1(bytes.mid(from)));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qint64 offset = match.captured(1).toLongLong(&ok);
    // The match position counts from the start of the tail, so the tail's own start is added. The
    // table has to begin before the word startxref that points to it.
    if (!ok || offset <= 0 || offset >= from + match.capturedStart(0))
        return false;
    // 32 bytes are enough for "xref" or an object header such as "12 0 obj".
    const QByteArray at = bytes.mid(qsizetype(offset), 32);
    static const QRegularExpression xrefStream(QStringLiteral("^\\d+ \\d+ obj\\b"));
    return at.startsWith("xref") || xrefStream.match(QString::fromLatin1(at)).hasMatch();
}

WholeFile::Outcome PlacePrintedPdf(const QString& printed, const QString& target)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(printed).absolutePath());
    QByteArray bytes;
    WholeFile::Outcome read = WholeFile::read(printed, bytes);
    if (!read) {
        read.reason = QStringLiteral("the printed pages could not be read back from the temporary file in \"%1\": %2")
                          .arg(folder, read.reason);
        return read;
    }
    if (!IsWholePdf(bytes))
        return WholeFile::Outcome {false,
                                   QStringLiteral("the pages could not be printed whole into a temporary file in "
                                                  "\"%1\" (its disk may be full)")
                                       .arg(folder)};
    return WholeFile::write(target, bytes);
}
