#pragma once
// The start dialog: a new system, open a configuration file, or read the
// configuration from the connected device.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class ViewHost;

class frmProjectWizard : public QDialog {
    Q_OBJECT
public:
    // host: the window whose menus, buttons and pages the choices set up.
    // endProgramAtOnce: what Exit answered Yes ends the program with (none:
    // the dialog only closes).
    explicit frmProjectWizard(ViewHost* host, std::function<void()> endProgramAtOnce = {});
    ~frmProjectWizard() override;

    void cmdGo_Click();
    void cmdExit_Click();

    // The dialog's picture for a locale variant's folder ("En" or "Eu"), resolved.
    static QString PicturePath(const QString& numberFormatFolder);

    QLabel *imgSelect, *lblHeading;
    QRadioButton *optSysConfig, *optRecipe, *optConnectedDevice;
    QPushButton *cmdGo, *cmdExit, *cmdHelp;
    std::function<void()> endProgramAtOnce;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    ViewHost* host_;
    bool handlingButton_ = false;
    bool busy_ = false;
};

// The start dialog being shown (for the read dialog, which closes it after a
// completed read); null when none.
frmProjectWizard* OpenStartDialog();
