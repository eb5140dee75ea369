#pragma once
// The printer the report window tests print on: A4 into a PDF file.
#include <QPrinter>
#include <memory>

inline std::unique_ptr<QPrinter> a4PdfPrinter(const QString& path = QString())
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    p->setPageSize(QPageSize(QPageSize::A4));
    return p;
}
