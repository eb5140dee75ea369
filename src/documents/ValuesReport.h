#pragma once
// The one report of an open and of a read-back: each kind of line under a
// heading that says what it is, all in one box. A kind shows every line it
// has (a box too tall for the screen scrolls); kinds without lines show
// nothing. The session log gets the same lines as the box.
#include "model/Descriptor.h"

#include <QString>
#include <QStringList>

#include <array>

// The end of a report line that names what a record holds in place of a
// value that could not be read or held: "; it takes its default "100"" (a
// long default cut as QuotedForReport cuts it), or, where that default is
// blank (a number record whose driver gives none, such as a tag), "; it
// stays blank and is not sent": the send leaves out a record with no number.
// A default that the record's limits, worked out for the module's values,
// do not hold is said so on the same line (", which lies outside its limits
// (code 200, limits 1 to 10)"), as is one the send would not put on the
// device as it stands: the line names the record once, and the values kept
// (NamedStoredValues) leave it out.
QString DefaultTakenText(const clsDescriptor& d);

class ValuesReport {
public:
    // Where the values came from: the headings say it.
    enum class Source {
        File,
        Device
    };
    // In the order the box shows them.
    enum class Kind {
        FilesNotLoaded, // files of the installation that do not load
        Skipped,        // parts of the file that were not applied
        EntriesLeftOut, // monitor entries that name no parameter of the modules read
        Defaulted,      // records without a usable value, and what they hold instead
        KeptModules,    // modules kept as stored, whose driver files did not load
        ModuleFiles,    // a module's file that does not load; its values are applied and sent
        Withheld,       // values kept as they are that do not reach the device as they stand
        SentRounded,    // values the send rounds to their record's decimal places
    };
    static constexpr int KindCount = 8;

    explicit ValuesReport(Source source) : source_(source) {}

    void add(Kind kind, const QString& line) { lines_[index(kind)] << line; }
    void add(Kind kind, const QStringList& lines) { lines_[index(kind)] << lines; }
    const QStringList& lines(Kind kind) const { return lines_[index(kind)]; }
    bool isEmpty() const;

    // The heading of a kind of line.
    QString heading(Kind kind) const;
    // The box's text: each kind with lines, its heading and its lines, a
    // blank line between kinds; empty when there is nothing to report.
    QString text() const;
    // Shows the text in one box, when there is any, and writes it to the
    // session log.
    void show() const;

private:
    static size_t index(Kind kind) { return static_cast<size_t>(kind); }

    Source source_;
    std::array<QStringList, KindCount> lines_;
};
