#pragma once
// What a printed PDF holds, read with the poppler tools: its page count
// (pdftoppm renders one picture per page), the text of a page, and every
// word with its box in points (pdftotext -bbox).
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace PdfFile {

struct Word {
    int page = 0; // from 1
    QString text;
    QRectF box; // points from the page's top left corner
};

struct Page {
    QSizeF size; // points
    QVector<Word> words;
};

// Pages as pdftoppm renders them; -1 when it fails.
int renderedPages(const QString& pdf);
// Every page with its words; empty when pdftotext fails.
QVector<Page> words(const QString& pdf);
// The plain text of page p (from 1), or of every page when p is 0.
QString text(const QString& pdf, int page = 0);

// Every word of the print that reaches into margins of mm millimetres (half
// a point of slack for the tools' rounding), one "page P word W at ..." each.
QStringList wordsOutsideMargins(const QString& pdf, double mm);

// Points in a millimetre.
constexpr double PointsPerMm = 72.0 / 25.4;

} // namespace PdfFile
