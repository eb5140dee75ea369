#pragma once
// The PLC product wizard (WizPLCDetails): three screens. The first lists the
// products of vender_details.xml (the last one selected), the second shows
// the vendor code of the fitted bus type and the vendor name of the chosen
// product, the third finishes. Finish records the product in PLCProductName
// and the caller then opens the device description dialog; Cancel, Escape
// and the close box change nothing.
#include "wizards/forms/WizardFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class ViewHost;

class WizPLCDetails : public WizardFrame {
    Q_OBJECT
public:
    explicit WizPLCDetails(QWidget* parent);

    // The load: the product list from the file and screen 1. A file that
    // does not load is named with its path (WithoutVendorDetailsText) and
    // leaves the wizard with no screen chosen and an empty list.
    void Form_Load();

    int screen() const { return counter_; }

    QLabel* lbl1 = nullptr;
    QComboBox* ProductName = nullptr;
    QLabel* lblscreen2lbl1 = nullptr;
    QLabel* lblscreen2lbl2 = nullptr;
    QLineEdit* VCode = nullptr;
    QLineEdit* VName = nullptr;

protected:
    void onNext() override;
    void onBack() override;
    void onFinish() override;

private:
    void ScreenChange();
    void showVendor();

    int counter_ = 0;
    QWidget* screen1_ = nullptr;
    QWidget* screen2_ = nullptr;
    QWidget* screen3_ = nullptr;
};

// Opens the wizard modally; after Finish, a 1 ms pause, then the device
// description dialog.
void ShowPLCDetailsWizard(ViewHost& host);

// Installs the main window's GSD/EDS commands: ShowGSDEditor opens the
// device description dialog, ShowPLCDetails the wizard (also the wizards
// view's PLC node).
void InstallDeviceFiles();
