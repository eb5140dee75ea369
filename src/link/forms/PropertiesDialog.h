#pragma once
// The communication-properties dialog: the user picks the serial port among
// those that exist; OK stores the settings, the settings holder and the INI
// file. Built anew for every opening.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmProperties(QWidget* parent = nullptr);

    // Fills the five lists.
    void LoadPropertySettings();

    QLabel* lblAutoDetect = nullptr;
    QGroupBox* fraPort = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* fraConnection = nullptr;
    QComboBox* cboPort = nullptr;
    QComboBox* cboSpeed = nullptr;
    QComboBox* cboDataBits = nullptr;
    QComboBox* cboParity = nullptr;
    QComboBox* cboStopBits = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formLoad();
    void cmdOk_Click();
};

// Opens the dialog modally over parent (Settings > Communication Properties,
// and the Settings buttons of the transfer dialogs).
void ShowCommunicationProperties(QWidget* parent);
