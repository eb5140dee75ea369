#pragma once
// The output configuration wizard's window (WizOConfiguration1): the usage
// page (OutputType on one-loop modules, OutputUsage), the loop page
// (LoopList, OutputCycle) and the alarm page, a grid of six alarm rows by
// four loop columns. It shows the state of an OutputWizardModel and passes
// the user's choices back: a list's or a grid box's loss of the focus runs
// its editor, also before Next, Back and Finish act.
#include "wizards/OutputWizard.h"
#include "wizards/forms/WizardFrame.h"

#include <QHash>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class ViewHost;

class WizOConfiguration1 : public WizardFrame {
    Q_OBJECT
public:
    explicit WizOConfiguration1(QWidget* parent);

    // The opening step (Form_Load) for the wizard node `nodeKey` on
    // CurrentSlot. False when the model refused to open (reported): the
    // window is then not shown.
    bool Form_Load(const QString& nodeKey);

    OutputWizardModel& model() { return model_; }

    QComboBox *OutputType = nullptr, *OutputUsage = nullptr, *LoopList = nullptr, *OutputCycle = nullptr;
    QCheckBox* alarmBox(int row, int column) const { return boxes_[row][column]; }
    QLabel* label(const QString& name) const { return labels_.value(name); }
    QWidget* screenFrame(int n) const { return frames_[n - 1]; }

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;

private:
    // Puts the model's page, captions, lists, boxes and buttons on view;
    // after a page change the page's first control takes the focus.
    void showModel(bool focusFirst = true);

    OutputWizardModel model_;
    bool settingUp_ = false; // showModel is at work: focus losses run no editor
    std::array<QWidget*, 3> frames_ {};
    std::array<std::array<QCheckBox*, AlarmColumnCount>, AlarmRowCount> boxes_ {};
    QHash<QString, QLabel*> labels_;
};

// Loads the wizard and shows it modally (the wizards view's output node).
void ShowOutputConfigurationWizard(ViewHost& host, const QString& nodeKey);

// Installs the opener of the wizards view's output-configuration nodes.
void InstallOutputConfigurationWizard();
