#pragma once
// The device description dialog (frmGSDEdit): the text of the bus module's
// GSD or EDS file in a plain-text editor, generated anew at every opening,
// with Save, Print and Exit. Escape and the close box close it; the text and
// any edits go with it.
#include "devicefiles/DeviceDescription.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ViewHost;

class frmGSDEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmGSDEdit(QWidget* parent);

    // The load: texts, warning, the generated file (see DeviceDescription).
    void Form_Load();

    // The text as the user sees it.
    QString text() const;

    QPlainTextEdit* rtfProfiBusGSD = nullptr;
    QLabel* lblGSDWarning = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void cmdSave_Click();
    void cmdPrint_Click();
};

// Loads the dialog and shows it modally over the host's window.
void ShowDeviceDescriptionDialog(ViewHost& host);
