#pragma once
// The data-assembly summary page: an HTML page of the fitted modules, the
// lengths and start registers of the read and write data assemblies, and a
// row for every filled word and every filled bit of a bit-populated word.
// It is built from the program state of the moment (slot table, data
// assembly tables, language texts, decimal separator) and a date and time
// given by the caller.
//
// The page is one line after a first line holding one blank; its file
// `Summary.htm` lies in the bus module's driver folder for the locale
// variant and is 8-bit text (iso-8859-1). Every text put into the page is
// HTML-escaped; a character outside Latin-1 is written as a character
// reference.
#include <QByteArray>
#include <QDateTime>
#include <QString>

struct SummaryStamp {
    QString date; // the short date of the system
    QString time; // the time of the system
};
// The date and time texts of the page for a moment, in the system's short
// date format and its time format.
SummaryStamp SummaryStampOf(const QDateTime& when);

// The page text, beginning with the blank and the line break.
QString buildSummaryHtml(const SummaryStamp& stamp);
inline QString buildSummaryHtml(const QDateTime& when) { return buildSummaryHtml(SummaryStampOf(when)); }

// The page text as the file holds it (Latin-1).
QByteArray SummaryFileBytes(const QString& page);

// The cells one row takes from a display text
// ("text<module name,class-instance>") and the entry's key: where the key
// names a loop slot's parameter and the text ends as the slot's name now
// gives it ("<" name "," class "-" instance ">"), the module character is
// that slot's number and the parameter text all before that end, whatever
// the name holds. Otherwise the module character is the number
// of the fitted slot whose name the text holds as "<" name ",", and the
// parameter text is everything before that "<" (so it may hold "<"); when
// no slot's name is there, the parameter text is everything before the
// first "<" and the module character the last one before the next ",". The
// loop character is the one before the closing ">". A text without "<" is
// all parameter text with empty module and loop cells.
struct SummaryCells {
    QString parameter, module, loop;
};
SummaryCells SummaryCellsOf(const QString& displayText, const QString& key = QString());

// HTML-escaped text for the page: & < > " escaped, characters beyond
// Latin-1 as numeric references; other texts unchanged.
QString SummaryEscape(const QString& text);

// Where the page file goes: <app>\data\drivers\<bus module id>\<En|Eu>\Summary.htm,
// built by the driver folder's functions (an id that is no plain folder
// name is never resolved).
QString SummaryFilePath();

// Writes the page file. Refused, with the reason, when no bus module is
// fitted, its id names no installed driver folder, the variant folder is
// missing or the file cannot be replaced; nothing is created outside an
// existing driver folder.
struct SummaryWrite {
    bool ok = false;
    QString path;
    QString reason;
};
SummaryWrite WriteSummaryFile(const QString& page);
