#pragma once
// A print to a PDF file, put in place the safe way.
//
// The pages of a print to a file are printed into a temporary file first:
// the PDF writer writes its file in place and says nothing when a write
// fails, so a print straight into the user's file could leave it cut off
// (a full disk) with its old contents gone. The printed file is checked to
// be whole and then written over the user's file through WholeFile::write,
// which keeps the old file on any failure, keeps a link a link, refuses a
// file the user may not write, and gives the reason of a failure.
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QString>

// Whether bytes are a whole PDF file as the PDF writer ends one: they end
// with the end-of-file mark "%%EOF" (white space after it at most), and the
// offset that "startxref" gives just before it is where the cross-reference
// table ("xref", or a cross-reference stream's "<n> <g> obj") stands in the
// bytes. The writer counts that offset as it writes, so a file that lost
// bytes anywhere before its table, or its end, is not whole.
bool IsWholePdf(const QByteArray& bytes);

// Reads the PDF printed into the file at `printed`, checks that it is whole
// and writes it to `target` (WholeFile::write). On failure the target is as
// it was and the reason says why ("No space left on device", "Permission
// denied", or that the printed file was cut short). The printed file is left
// for its owner to remove.
WholeFile::Outcome PlacePrintedPdf(const QString& printed, const QString& target);
