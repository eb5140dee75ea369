#pragma once
// What the expert view's dialogs share: their language texts and their OK
// (the default button, Enter) and Cancel (Esc) buttons.
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace ExpertDialogs {

// The text of a language key; the key itself when the table lacks it.
QString Text(const char* key);

// Window flags of the dialogs: a fixed size, a title bar and a close box
// (which, like Esc, cancels).
void SetDialogFlags(QDialog* dialog);

// Adds a row with OK ("COMM1") and Cancel ("COMM2") to the layout; OK
// left or right of a stretch. Cancel rejects the dialog.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel, bool okLeft);

} // namespace ExpertDialogs
