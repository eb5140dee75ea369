/*
 * Carries out file work started by the user: saving the diagnostics text, deleting a driver folder
 * and asking before a file is replaced. Saving and deleting catch standard exceptions and show an
 * error box, which appears only while ShowErrorMessages is 1. Deleting also returns its outcome;
 * saving does not.
 */
#include "model/FileOp.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void SaveFileAs()
{
    try {
        auto& dlg = State().dialogs.cdlgSaveRecipeFile;
        dlg.title = QStringLiteral("Save As");
        dlg.initialFolder = Paths::appPath() + QStringLiteral("\\Data\\");
        dlg.cancelError = false;
        dlg.filter = QStringLiteral("Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf");
        // Cleared first because an empty name after the dialog is taken as Cancel; a name left
        // from an earlier save would be written to again.
        dlg.fileName.clear();
        Prompt::current().showSave(dlg);
        const QString fileName = dlg.fileName;
        if (fileName.isEmpty())
            return;
        const auto& source = State().DiagnosticsViewText;
        const QString text = source ? source() : State().diagnosticsLog.sessionText();
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Failure(Failure::PermissionDenied, file.errorString());
        // The result needs no test here: QSaveFile remembers a write error and commit then fails,
        // leaving an existing target file as it was.
        file.write(text.toUtf8());
        if (!file.commit())
            throw Failure(Failure::PermissionDenied, file.errorString());
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In FileOpSaveFileAsHandler"));
    }
}

bool AskReplaceFile(const QString& path)
{
    const QString question = LangText(QStringLiteral("SAVE1")) + QFileInfo(path).fileName()
                             + LangText(QStringLiteral("SAVE2")) + QStringLiteral("\r\n")
                             + LangText(QStringLiteral("SAVE3"));
    return Prompt::msgBox(question, Prompt::YesNo | Prompt::DefaultButton2) == Prompt::Yes;
}

QString DriverManagementFolder() { return Paths::appFile(QStringLiteral("\\Device_Drivers\\")); }

bool KillAllFolder(QString path)
{
    const QString location = QStringLiteral("Error In FileOpKillAllFolderHandler");
    try {
        // Dropped before the tests below, so that "..\" becomes ".." and "\" becomes empty, and
        // both are refused.
        if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const QString resolved = Paths::resolve(path);
        const QString trimmed = path.trimmed();
        // Only a folder below the driver-management folder may go: an empty
        // path, "." or ".." would otherwise name the current folder or above.
        if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
            || QFileInfo(resolved).isRelative() || !Paths::isInside(resolved, DriverManagementFolder())) {
            ShowTrappedError(location);
            return false;
        }
        // A missing folder, a plain file or a link gives false without a report, unlike the
        // refusals above.
        const QFileInfo info(resolved);
        if (!info.isDir() || info.isSymLink())
            return false;
        QDir dir(resolved);
        const bool removed = dir.removeRecursively();
        // False does not mean untouched: a removal that fails partway may already have deleted
        // some of the contents.
        if (!removed || QFileInfo::exists(resolved)) {
            ShowTrappedError(location);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        ShowTrappedError(location);
        return false;
    }
}
