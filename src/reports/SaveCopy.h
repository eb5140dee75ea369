#pragma once
// Saving a generated text (the summary page, a device-description file)
// under a name the user chooses, through the prompt seam: the save dialog
// starts in the program folder's "\Data\" with the one-entry filter
// "*.<ext>|*.<ext>" and the proposed name; a chosen file that exists is
// replaced only after Yes to SAVE1, its name, SAVE2, a line break, SAVE3
// (No being the default);
// No shows the save dialog again; Cancel writes nothing. The name is used
// as given (no extension added). The file is written safely (WholeFile):
// its protection and links are kept, and a failure is reported.
#include "platform/Prompt.h"

#include <QByteArray>
#include <QString>

struct SavedCopy {
    bool written = false;
    QString path;   // the chosen path; empty when cancelled
    QString reason; // why writing failed
};

SavedCopy SaveGeneratedCopy(const QByteArray& bytes, const QString& extension, Prompt::FileDialog& dialog,
                            const QString& proposedName = QString());
