#pragma once
// The loop configuration wizard's window (WizLConfiguration1): a page per
// screen over the wizard's logic (LoopWizardModel), which it renders after
// every action. Next is the default button, Escape and the close box
// cancel (nothing is copied). A number box's or list's loss of the focus
// runs its editor, also before Next, Back and Finish act, and so does a
// list's pick (by mouse, arrow key or wheel, after the number typed in a box
// is stored), so that the screen at once shows what the pick stored; check
// boxes answer the user's clicks only. Each screen opens with its first field
// focused; the end of a pass with Next, or Finish after the last pass.
#include "wizards/LoopWizardModel.h"
#include "wizards/forms/WizardFrame.h"

#include <array>

class QCheckBox;
class QLabel;
class ViewHost;

class WizLConfiguration1 : public WizardFrame {
    Q_OBJECT
public:
    explicit WizLConfiguration1(QWidget* parent = nullptr);

    // The opening: false (reported) when the wizard cannot open.
    bool Form_Load(const QString& nodeKey);

    LoopWizardModel& model() { return model_; }
    QWidget* control(LoopField f) const { return controls_[static_cast<int>(f)]; }
    QCheckBox* chkloop(int loop) const { return chkloop_[loop]; }
    QWidget* screen(int n) const { return screens_[n]; }

    // Shows what the model holds.
    void render();

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;

private:
    // The focus to the first field of screen n that takes it.
    void focusScreen(int n);

    LoopWizardModel model_;
    std::array<QWidget*, LoopFieldCount> controls_ {};
    std::array<QCheckBox*, 5> chkloop_ {};
    std::array<QWidget*, 11> screens_ {};
    QHash<QString, QLabel*> labels_;
    int focusedScreen_ = 0; // the screen whose first field was given the focus
};

// Loads and shows the wizard modally for the node `nodeKey` of CurrentSlot.
void ShowLoopConfigurationWizard(ViewHost& host, const QString& nodeKey);

// Installs the opener into the wizards view's launchers.
void InstallLoopConfigurationWizard();
