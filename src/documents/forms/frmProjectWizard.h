#pragma once
// The start dialog: a new system, open a configuration file, or read the
// configuration from the connected device.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class frmMain;

class frmProjectWizard : public QDialog {
    Q_OBJECT
public:
    explicit frmProjectWizard(frmMain* main);
    ~frmProjectWizard() override;

    void cmdGo_Click();
    void cmdExit_Click();

    QLabel *imgSelect, *lblHeading;
    QRadioButton *optSysConfig, *optRecipe, *optConnectedDevice;
    QPushButton *cmdGo, *cmdExit, *cmdHelp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    frmMain* main_;
    bool handlingButton_ = false;
    bool busy_ = false;
};

// The start dialog being shown (for the read dialog, which closes it after a
// completed read); null when none.
frmProjectWizard* OpenStartDialog();
