#pragma once
// File helpers of the main window: saving the diagnostics log, deleting a
// driver-management folder, the question before a file is replaced.
#include <QString>

// Saves the text of the diagnostics view to a file the user chooses through
// the main window's save dialog; Cancel saves nothing and says nothing.
void SaveFileAs();

// Deletes a folder with everything in it. Only folders below the
// installation's driver-management folder "\Device_Drivers\" are deleted;
// anything else is refused with a report. Returns true when the folder was
// deleted and no longer exists.
bool KillAllFolder(QString path);

// The driver-management folder of the installation.
QString DriverManagementFolder();

// Asks whether the file at path may be replaced: SAVE1, its name, SAVE2, a
// line break, SAVE3, with Yes and No. No is the default button, so Enter
// keeps the file; the box cannot be closed without a choice. True for Yes.
bool AskReplaceFile(const QString& path);
