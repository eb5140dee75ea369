/*
 * Runs the product wizard and hands its result to the device description dialog. The member
 * counter_ holds the current screen: Next and Back change it by one, and ScreenChange turns it
 * into the visible frame, texts, buttons and focus. Form_Load has to run between construction and
 * exec(), because the constructor leaves counter_ at 0 and the product list empty. Finish puts the
 * chosen product into the program state, and ShowPLCDetailsWizard opens the dialog only after
 * that.
 */
#include "devicefiles/forms/WizPLCDetails.h"

#include "platform/forms/MainHooks.h"
#include "devicefiles/VendorDetails.h"
#include "devicefiles/forms/frmGSDEdit.h"
#include "model/Delay.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"
#include "platform/forms/ViewHost.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel* label(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* shownText(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    // A disabled box still shows its text but takes no typing or focus, which is why screen 2
    // offers no field to focusFirstField.
    box->setEnabled(false);
    return box;
}

} // namespace

WizPLCDetails::WizPLCDetails(QWidget* parent)
    : WizardFrame(parent, QStringLiteral("WizPLCDetails"), QStringLiteral("WizPLClabel1"), QStringLiteral("frmText"))
{
    setWindowTitle(LangTextOr(QStringLiteral("PLC5")));
    QFont heading = title()->font();
    heading.setPointSizeF(20.25);
    title()->setFont(heading);
    title()->setText(LangTextOr(QStringLiteral("PLC4")));
    setButtonCaptions();
    // Both divisions are exact and give 487 by 365 pixels.
    setFixedSize(7305 / 15, 5475 / 15);

    screen1_ = addScreen(QStringLiteral("Screen1"));
    auto* grid = new QGridLayout(screen1_);
    grid->setContentsMargins(8, 16, 8, 8);
    grid->setColumnStretch(1, 1);
    lbl1 = label("lbl1");
    ProductName = new QComboBox;
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setEditable(false);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(ProductName, 0, 1);
    grid->setRowStretch(1, 1);

    screen2_ = addScreen(QStringLiteral("Screen2"));
    grid = new QGridLayout(screen2_);
    grid->setContentsMargins(8, 16, 8, 8);
    grid->setColumnStretch(1, 1);
    lblscreen2lbl1 = label("lblscreen2lbl1");
    lblscreen2lbl2 = label("lblscreen2lbl2");
    VCode = shownText("VCode");
    VName = shownText("VName");
    grid->addWidget(lblscreen2lbl1, 0, 0);
    grid->addWidget(VCode, 0, 1);
    grid->addWidget(lblscreen2lbl2, 1, 0);
    grid->addWidget(VName, 1, 1);
    grid->setRowStretch(2, 1);

    screen3_ = addScreen(QStringLiteral("Screen3"));
    // Before a screen is chosen neither frame shows.
    showScreen(screen3_);
    cmdCalibPrev->setEnabled(false);
}

void WizPLCDetails::Form_Load()
{
    try {
        pugi::xml_document doc;
        // Loading comes before any change to the widgets, so an early return leaves counter_ and
        // the texts as the constructor set them.
        if (!Xml::loadOrReport(doc, VendorDetailsFile(), WithoutVendorDetailsText()))
            return;
        setButtonCaptions();
        lbl1->setText(LangTextOr(QStringLiteral("PLC2")));
        title()->setText(LangTextOr(QStringLiteral("PLC4")));
        // Must be set before ScreenChange, which picks the screen from it.
        counter_ = 1;
        ScreenChange();
        // Every product in file order; the last one read is selected.
        ProductName->clear();
        ProductName->addItems(VendorProductNames(doc.root()));
        // Five names select index 4. An empty list gives -1, which Qt takes as no selection, and
        // currentText() is then empty.
        ProductName->setCurrentIndex(ProductName->count() - 1);
        description()->setText(LangTextOr(QStringLiteral("PLC3")));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrwizPLCDetailsFormLoad"));
    }
}

void WizPLCDetails::ScreenChange()
{
    switch (counter_) {
    case 1:
        showScreen(screen1_);
        description()->setText(LangTextOr(QStringLiteral("PLC3")));
        cmdCalibPrev->setEnabled(false);
        cmdCalibNext->setEnabled(true);
        cmdCalibFinish->setEnabled(false);
        break;
    case 2:
        showScreen(screen2_);
        description()->setText(LangTextOr(QStringLiteral("PLC8")));
        lblscreen2lbl1->setText(LangTextOr(QStringLiteral("PLC6")));
        lblscreen2lbl2->setText(LangTextOr(QStringLiteral("PLC7")));
        // This case sets no buttons itself because showVendor does so once the file has loaded.
        showVendor();
        break;
    case 3:
        showScreen(screen3_);
        description()->setText(LangTextOr(QStringLiteral("PLC9")));
        cmdCalibPrev->setEnabled(true);
        cmdCalibNext->setEnabled(false);
        cmdCalibFinish->setEnabled(true);
        break;
    default: break;
    }
    // The product list, or where the screen has no field to edit (the vendor
    // is shown only) Next, and Finish on the last.
    focusFirstField(counter_ == 1 ? QList<QWidget*> {ProductName} : QList<QWidget*> {});
}

// Screen 2: the file is read again; the last record of the product gives
// the vendor code of the bus type and the vendor name. No matching record
// leaves the boxes as they were; a file that does not load leaves the
// buttons too.
void WizPLCDetails::showVendor()
{
    pugi::xml_document doc;
    if (!Xml::loadOrReport(doc, VendorDetailsFile(), WithoutVendorDetailsText()))
        return;
    // Runs on each entry to screen 2, from either side, so going back and choosing another product
    // refreshes both boxes.
    if (const auto shown = VendorCodeAndName(doc.root(), ProductName->currentText(), Slots().SlotModuleType[BusSlot])) {
        VCode->setText(shown->code);
        VName->setText(shown->name);
    }
    // Reached with or without a matching record, so a product that is not found does not block the
    // way to screen 3.
    cmdCalibPrev->setEnabled(true);
    cmdCalibNext->setEnabled(true);
    cmdCalibFinish->setEnabled(false);
}

void WizPLCDetails::onNext()
{
    // There is no upper check here: the limit of 3 rests on ScreenChange disabling Next on screen
    // 3.
    ++counter_;
    ScreenChange();
}

void WizPLCDetails::onBack()
{
    // Likewise the lower limit of 1 rests on Back being disabled on screen 1.
    --counter_;
    ScreenChange();
}

void WizPLCDetails::onFinish()
{
    // The wizard's one write to the program state; leaving it any other way skips this line and
    // keeps the previous product.
    State().PLCProductName = ProductName->currentText();
    accept();
}

void ShowPLCDetailsWizard(ViewHost& host)
{
    // Declared outside the block so that it outlives the wizard, which is destroyed before the
    // pause and the next dialog.
    bool finished = false;
    {
        WizPLCDetails wizard(host.window());
        wizard.Form_Load();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Centres the wizard in the area left free by task bars. In an area of 1920 by 1040 at
            // the origin, a 487 by 365 window goes to (716, 337).
            wizard.move(area.x() + (area.width() - wizard.width()) / 2,
                        area.y() + (area.height() - wizard.height()) / 2);
        }
        finished = wizard.exec() == QDialog::Accepted;
    }
    if (!finished)
        return;
    Delay(1);
    ShowDeviceDescriptionDialog(host);
}

void InstallDeviceFiles()
{
    // The lambdas capture nothing and receive the host with each call, so the hooks keep no
    // reference to a window that may be gone.
    Hooks().ShowGSDEditor = [](ViewHost& host) { ShowDeviceDescriptionDialog(host); };
    Hooks().ShowPLCDetails = [](ViewHost& host) { ShowPLCDetailsWizard(host); };
}
