#pragma once
// The clone-module wizard: copies the loop module of CurrentSlot, with the
// current values of its parameters, into another loop slot that is empty or
// holds a module of the same type. One screen; Finish does the work.
#include <QDialog>

class ViewHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class wizCloneModule : public QDialog {
    Q_OBJECT
public:
    explicit wizCloneModule(ViewHost& host);

    QLabel *WizPBlabel1, *lblDesc, *lblModule, *lblPosition;
    QLineEdit* curModule;
    QComboBox* FreePosition;
    QPushButton *cmdCalibHelp, *cmdCalibCancel, *cmdCalibPrev, *cmdCalibNext, *cmdCalibFinish;

    void cmdCalibFinish_Click();

private:
    void Form_Load();
    ViewHost& host_;
};

// Loads the wizard and shows it modally (the wizards view's clone node).
void ShowCloneModuleWizard(ViewHost& host);
