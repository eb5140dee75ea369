#pragma once
// The heater-current wizard's window (wizHCConfiguration): six screen frames
// of which the module's path shows three or six, the input-range list, the
// number boxes with their leave checks, and the alarm switches. It shows the
// state of a HeaterCurrentModel and passes the entries back to it.
#include "wizards/HeaterCurrent.h"
#include "wizards/forms/WizardFrame.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class ViewHost;

class wizHCConfiguration : public WizardFrame {
    Q_OBJECT
public:
    explicit wizHCConfiguration(QWidget* parent);

    // The opening step (Form_Load): the model opened on CurrentSlot and
    // screen 1 shown. False, reported, when the opening failed: the window
    // is then not shown.
    bool Form_Load();

    HeaterCurrentModel& model() { return model_; }

    // Fields by control name ("HCInputRange", "HighHBAV", ...); labels by
    // name ("lblscreen3lbl1", ...).
    QComboBox* HCInputRange = nullptr;
    QLineEdit* numberBox(const QString& itemId) const { return boxes_.value(itemId); }
    QCheckBox* checkBox(const QString& itemId) const { return checks_.value(itemId); }
    QLabel* label(const QString& name) const { return labels_.value(name); }
    QWidget* screenFrame(int n) const { return frames_.value(n); }

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;

private:
    void ScreenChange();
    void showFields();
    void leave(const QString& itemId);

    HeaterCurrentModel model_;
    QHash<int, QWidget*> frames_;
    QHash<QString, QLineEdit*> boxes_;
    QHash<QString, QCheckBox*> checks_;
    QHash<QString, QLabel*> labels_;
    QHash<QString, QLabel*> checkLabels_; // the label beside each check box
};

// Loads the wizard and shows it modally (the wizards view's heater node).
void ShowHeaterCurrentWizard(ViewHost& host);
