#pragma once
// The loop calibration wizard's window (WizLCalibration1): screen 1 chooses
// the loop and the phase, screen 2 takes the access code, screen 3 runs the
// calibration and shows how it ended. While the calibration runs, Back,
// Next and Finish are disabled; Cancel, Escape and the close box cancel the
// run (the window closes when it has stopped).
#include "wizards/LoopCalibration.h"
#include "wizards/forms/WizardFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class ViewHost;

class WizLCalibration1 : public WizardFrame {
    Q_OBJECT
public:
    explicit WizLCalibration1(QWidget* parent);

    // The opening step for the node key: false, reported, when it failed;
    // the window is then not shown.
    bool Form_Load(const QString& nodeKey);

    LoopCalibrationModel& model() { return model_; }

    QWidget *screen1, *screen2, *Screen3;
    QLabel *Screen1lbl1, *Screen1lbl2, *screen2lbl1, *Screen3lbl1;
    QLabel *WizLClabel2, *WizLClabel3;
    QComboBox *SelectLoop, *SelectPhase;
    QLineEdit* CalibPassword;

    // True while the calibration sequence runs.
    bool running() const { return model_.running(); }

public slots:
    void reject() override;

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ScreenChange();
    void showButtons();

    LoopCalibrationModel model_;
    bool cancelRequested_ = false;
};

// Loads the wizard for a calibration node and shows it modally.
void ShowLoopCalibrationWizard(ViewHost& host, const QString& nodeKey);
