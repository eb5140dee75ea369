/*
 * Gathers the lines of an open or a read-back into one text, which show() logs and then puts in a
 * box. Lines are added by kind beforehand; text() walks the kinds in enum order, passes over the
 * empty ones and sets heading() above the rest. The source given at construction changes only the
 * wording of headings. DefaultTakenText keeps no state and touches no report: it builds the tail
 * of a line.
 */
#include "documents/ValuesReport.h"

#include "documents/RecipeOpener.h"
#include "drivers/StoredValues.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"

QString DefaultTakenText(const clsDescriptor& d)
{
    // A default of nothing but spaces counts as blank too, and returns before it is read as a
    // value.
    if (d.default_value.trimmed().isEmpty())
        return QStringLiteral("; it stays blank and is not sent");
    QString text = QStringLiteral("; it takes its default \"%1\"").arg(QuotedForReport(d.default_value));
    // At most one remark follows the default: one outside its limits gets the limits note, and
    // StoredValueProblem is asked only about the others.
    if (ReadStoredValue(d).outcome == StoredValueReading::Outside)
        text += QStringLiteral(", which lies outside its limits (%1)").arg(OutsideLimitsNote(d));
    else if (const QString problem = StoredValueProblem(d); !problem.isEmpty())
        text += QStringLiteral("; ") + problem;
    return text;
}

bool ValuesReport::isEmpty() const
{
    for (const QStringList& l : lines_)
        if (!l.isEmpty())
            return false;
    return true;
}

QString ValuesReport::heading(Kind kind) const
{
    const bool file = source_ == Source::File;
    // A new kind needs a case here, or its lines appear under an empty heading.
    switch (kind) {
    case Kind::FilesNotLoaded:
        return file ? QStringLiteral("The configuration file was opened, but not every file it needs loads:")
                    : QStringLiteral("The configuration was read, but not every file it needs loads:");
    case Kind::Skipped:
        return file ? QStringLiteral("Parts of the configuration file could not be applied and were skipped:")
                    : QStringLiteral("Parts of what the device holds could not be applied and were skipped:");
    case Kind::EntriesLeftOut:
        return file ? QStringLiteral("Monitor entries that name no parameter of the modules opened were left out:")
                    : QStringLiteral("Monitor entries that name no parameter of the modules read were left out:");
    case Kind::Defaulted:
        return file ? QStringLiteral("Records without a usable value in the configuration file, and what they hold "
                                     "instead:")
                    : QStringLiteral("Records that cannot hold the value read from the device, and what they hold "
                                     "instead:");
    case Kind::KeptModules:
        return QStringLiteral("Modules kept as the configuration file stores them; they are not shown or sent:");
    case Kind::ModuleFiles:
        return QStringLiteral("Files of a module that do not load; its values were applied and are sent:");
    case Kind::Withheld:
        return file ? QStringLiteral("Values of the configuration file lie outside what their parameters take:")
                    : QStringLiteral("Values read from the device lie outside what their parameters take; they were "
                                     "kept as read:");
    case Kind::SentRounded:
        return file ? QStringLiteral("Values of the configuration file have more decimal places than their "
                                     "parameters take; they are sent rounded:")
                    : QStringLiteral("Values read from the device have more decimal places than their parameters "
                                     "take; they are sent rounded:");
    }
    return {};
}

QString ValuesReport::text() const
{
    QString text;
    // The cast relies on the enumerators running from 0 without gaps, and KindCount must grow with
    // them: it bounds this loop and sizes lines_.
    for (int k = 0; k < KindCount; ++k) {
        const Kind kind = static_cast<Kind>(k);
        const QStringList& l = lines(kind);
        if (l.isEmpty())
            continue;
        // Only a kind that follows another gets the separator, so the text never begins with a
        // blank line: with lines under Skipped and Withheld alone, it is added once.
        if (!text.isEmpty())
            text += QLatin1String("\r\n\r\n");
        text += Prompt::listText(heading(kind), l);
    }
    return text;
}

void ValuesReport::show() const
{
    if (isEmpty())
        return;
    const QString report = text();
    State().diagnosticsLog.write(QStringLiteral("\r\n\r\n") + report);
    Prompt::msgBox(report, Prompt::Exclamation);
}
