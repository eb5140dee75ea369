/*
 * Asks for a file name until the user cancels or settles on one, then writes the bytes there once.
 * A failed write is both shown to the user and returned in the result.
 */
#include "reports/SaveCopy.h"

#include "model/FileOp.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>

SavedCopy SaveGeneratedCopy(const QByteArray& bytes, const QString& extension, Prompt::FileDialog& dialog,
                            const QString& proposedName)
{
    SavedCopy out;
    for (;;) {
        // Set anew in each round, because the dialog hands the chosen name back in fileName; after
        // a No the proposed name is offered again.
        dialog.initialFolder = Paths::appPath() + QStringLiteral("\\Data\\");
        dialog.filter = QStringLiteral("*.") + extension + QStringLiteral("|*.") + extension;
        dialog.fileName = proposedName;
        Prompt::current().showSave(dialog);
        const QString chosen = dialog.fileName;
        if (chosen.isEmpty())
            return out;
        if (QFileInfo::exists(chosen) && !AskReplaceFile(chosen))
            continue;
        // Stored before the write, so a path with written false means a failure, and an empty path
        // a cancel.
        out.path = chosen;
        const WholeFile::Outcome written = WholeFile::write(chosen, bytes);
        out.written = written.ok;
        out.reason = written.reason;
        if (!out.written) {
            Prompt::msgBox(QStringLiteral("The file %1 could not be written: %2")
                               .arg(QDir::toNativeSeparators(chosen), written.reason),
                           Prompt::OKOnly | Prompt::Exclamation, Prompt::appTitle());
        }
        return out;
    }
}
