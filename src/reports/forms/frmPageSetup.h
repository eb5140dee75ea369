#pragma once
// The page setup dialog: the margins in millimetres beside a thumbnail of
// the page, the orientation, and the header and footer texts. It shows the
// page setup held by reports/PageSetup.h (loaded on first access, usually
// never shown) and runs its steps: a margin box's change clamps and stores
// that side, an orientation option turns the printer's paper, OK keeps the
// header and footer. Closing releases the page setup; the next access loads
// it afresh.
#include "reports/PageSetup.h"

#include <QDialog>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class PageThumbnail;

class frmPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmPageSetup(QWidget* parent = nullptr);
    ~frmPageSetup() override;

    QTabWidget* sstMain;
    QLabel* lblSize;
    PageThumbnail* picThumb;
    QGroupBox *fraOrientation, *fraMargins;
    QRadioButton *optPortrait, *optLandscape;
    QLineEdit *txtTopMargin, *txtBottomMargin, *txtLeftMargin, *txtRightMargin;
    QLabel *lblTopMargin, *lblBottomMargin, *lblLeftMargin, *lblRightMargin;
    QPlainTextEdit *txtHeader, *txtFooter;
    QLabel *Label1, *Label2;
    QPushButton *cmdOK, *cmdCancel;

    QLineEdit* box(PageSide side) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void showForm();
    void orientationChosen(bool landscape);
    PageSetupEvents events();
    std::shared_ptr<PageSetupForm> form_;
};

// The page setup's readings of the default printer, and what its steps do
// to the main window (its status bar turns bold on a clamp).
PrinterPaper ReadDefaultPrinterPaper();
PageSetupEvents MainWindowPageSetupEvents();

// "20" (or any text) into the four margin boxes of the page setup, loaded
// on first access: the main window's SetPageSetupMargins.
void SetPageSetupMargins(const QString& text);
// The same at the main window's set-up: kept until the page setup, its
// margins or the printer are first needed (the start-up does not wait for
// the printer). TakePendingPageSetupMargins writes a kept text; every
// reader of the margins, the printer or the page setup calls it first.
void SetPageSetupMarginsWhenNeeded(const QString& text);
void TakePendingPageSetupMargins();
