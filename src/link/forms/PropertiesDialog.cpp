/*
 * Lets the user see and change the serial settings held in State().comm. The constructor builds
 * the widgets and ends in formLoad, which fills the lists, selects the held values and then
 * replaces the designed captions with language texts. OK gathers the texts of the five lists and
 * passes them to StoreCommunicationProperties; the dialog closes only when that succeeds. Cancel
 * and Esc reject the dialog. The speed takes a second path: eventFilter writes it to State().comm
 * when its list loses the focus.
 */
#include "link/forms/PropertiesDialog.h"

#include "link/PortSettings.h"
#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/forms/ButtonKeys.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// 400 twips at 15 twips to the pixel.
constexpr int RightOfCentrePx = 27;

// Looks up one caption and falls back to the designed text when the lookup throws, so one failed
// text does not stop formLoad from setting the captions after it.
QString captionOf(const char* key, const QString& designed)
{
    try {
        return LangText(QLatin1String(key));
    } catch (const std::exception&) {
        return designed;
    }
}

} // namespace

frmProperties::frmProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Change the Configuration Port Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The dialog lives on the stack of ShowCommunicationProperties; deleting it on close would
    // destroy it a second time.
    setAttribute(Qt::WA_DeleteOnClose, false);

    lblAutoDetect = new QLabel(QStringLiteral("Communication Properties"), this);
    lblAutoDetect->setObjectName(QStringLiteral("lblAutoDetect"));
    // A child label does not paint its Window colour by itself; without this the white set below
    // would not show.
    lblAutoDetect->setAutoFillBackground(true);
    QPalette pal = lblAutoDetect->palette();
    pal.setColor(QPalette::Window, Qt::white);
    lblAutoDetect->setPalette(pal);
    lblAutoDetect->setMargin(8);
    QFont f = lblAutoDetect->font();
    f.setBold(true);
    lblAutoDetect->setFont(f);
    // The dialog keeps the size of what it holds; the title bar shows its
    // whole caption only when the dialog is at least that wide (the caption's
    // own width in bold, and room for the bar's buttons).
    const QFontMetrics bold(f);
    lblAutoDetect->setMinimumWidth(bold.horizontalAdvance(windowTitle()) + 6 * bold.height());

    fraPort = new QGroupBox(this);
    fraPort->setObjectName(QStringLiteral("fraPort"));
    cboPort = new QComboBox(fraPort);
    cboPort->setObjectName(QStringLiteral("cboPort"));
    (new QVBoxLayout(fraPort))->addWidget(cboPort);

    Frame1 = new QGroupBox(QStringLiteral("Maximum Speed"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cboSpeed = new QComboBox(Frame1);
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    // Brings the list's focus events to eventFilter, which stores the speed.
    cboSpeed->installEventFilter(this);
    (new QVBoxLayout(Frame1))->addWidget(cboSpeed);

    fraConnection = new QGroupBox(QStringLiteral("Connection Preferences"), this);
    fraConnection->setObjectName(QStringLiteral("fraConnection"));
    Label3 = new QLabel(QStringLiteral("Data Bits:"), fraConnection);
    Label4 = new QLabel(QStringLiteral("Parity:"), fraConnection);
    Label5 = new QLabel(QStringLiteral("Stop Bits:"), fraConnection);
    cboDataBits = new QComboBox(fraConnection);
    cboDataBits->setObjectName(QStringLiteral("cboDataBits"));
    // Editable so that formLoad can show a held value that is not among the entries: 5 data bits
    // appear as "5" though the list offers 7 and 8. setEditText does nothing on a list that is not
    // editable.
    cboDataBits->setEditable(true);
    cboParity = new QComboBox(fraConnection);
    cboParity->setObjectName(QStringLiteral("cboParity"));
    cboStopBits = new QComboBox(fraConnection);
    cboStopBits->setObjectName(QStringLiteral("cboStopBits"));
    cboStopBits->setEditable(true);
    // Shown for information only: the user cannot change these three, but cmdOk_Click still reads
    // and passes on their texts.
    for (QComboBox* c : {cboDataBits, cboParity, cboStopBits})
        c->setEnabled(false);
    auto* grid = new QGridLayout(fraConnection);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(cboDataBits, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(cboParity, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(cboStopBits, 2, 1);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps OK the default button when the focus moves to Cancel.
    cmdCancel->setAutoDefault(false);
    PressedByReturnWhenFocused(cmdCancel);
    connect(cmdOk, &QPushButton::clicked, this, &frmProperties::cmdOk_Click);
    // The exception is caught inside the slot because Qt does not support one passing through its
    // signal and event code.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        try {
            reject();
        } catch (const std::exception&) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrPropertiescmdCancelClickHandler"));
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAutoDetect);
    layout->addWidget(fraPort);
    layout->addWidget(Frame1);
    layout->addWidget(fraConnection);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: the user cannot resize it, and it grows when a language
    // text is longer than the designed one.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must come last: it reads and fills the widgets and uses the captions set above as fallbacks.
    formLoad();
}

// Each list is cleared before it is filled, so a repeated call does not double the entries. An
// exception is reported here and goes no further; the lists after the failing step then stay as
// they were.
void frmProperties::LoadPropertySettings()
{
    try {
        cboPort->clear();
        const QStringList ports = AvailablePortEntries();
        cboPort->addItems(ports);
        // A single entry equal to NoPortsAvailable is a notice and not a port. Disabling OK keeps
        // it from being stored as one, and the disabled port list tells formLoad to leave the
        // selection alone.
        if (ports.size() == 1 && ports.first() == NoPortsAvailable) {
            cboPort->setCurrentIndex(0);
            cboPort->setEnabled(false);
            cmdOk->setEnabled(false);
        }
        cboSpeed->clear();
        // The only speed offered. The list is not editable, so it shows 57600 even when the held
        // rate is another, say 9600: setCurrentText in formLoad finds no such entry and changes
        // nothing.
        cboSpeed->addItem(QStringLiteral("57600"));
        cboDataBits->clear();
        cboDataBits->addItems({QStringLiteral("7"), QStringLiteral("8")});
        cboParity->clear();
        cboParity->addItems({QStringLiteral("Even"), QStringLiteral("Odd"), QStringLiteral("None")});
        cboStopBits->clear();
        cboStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    } catch (const Failure& e) {
        ReportError(Flags().ShowErrorMessages,
                    QStringLiteral("ErrPropertiesLoadPropertySettingsHandler ") + e.description());
    } catch (const std::exception& e) {
        ReportError(Flags().ShowErrorMessages,
                    QStringLiteral("ErrPropertiesLoadPropertySettingsHandler ") + QString::fromLocal8Bit(e.what()));
    }
}

// The lists are filled first because a selection needs its entry to be there. A failure while
// selecting is reported and skips the remaining steps; the dialog still opens with what was set
// until then.
void frmProperties::formLoad()
{
    LoadPropertySettings();
    try {
        auto& c = State().comm;
        cboSpeed->setCurrentText(QString::number(c.BaudRate));
        // Goes before ParityText is read: the parity list is not editable and takes only a text
        // equal to one of its entries, Even, Odd or None.
        NormaliseParityText();
        cboParity->setCurrentText(c.ParityText);
        cboDataBits->setEditText(QString::number(c.DataBits));
        cboStopBits->setEditText(QString::number(c.StopBits));
        if (cboPort->isEnabled()) {
            // A port that vanished since start-up is not in the list: the
            // list then shows the first port that exists.
            const int at = cboPort->findText(QStringLiteral("Com%1").arg(c.CommPortNumber));
            cboPort->setCurrentIndex(at >= 0 ? at : 0);
        }
        lblAutoDetect->setText(captionOf("PRO1", lblAutoDetect->text()));
        fraPort->setTitle(captionOf("PRO2", fraPort->title()));
        Frame1->setTitle(captionOf("PRO3", Frame1->title()));
        fraConnection->setTitle(captionOf("PRO4", fraConnection->title()));
        Label3->setText(captionOf("PRO5", Label3->text()));
        Label4->setText(captionOf("PRO6", Label4->text()));
        Label5->setText(captionOf("PRO7", Label5->text()));
        cmdOk->setText(captionOf("COMM1", cmdOk->text()));
        cmdCancel->setText(captionOf("COMM2", cmdCancel->text()));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrPropertiesFormLoadHandler"));
    }
}

// Centres the dialog here and not in the constructor, since its final size is known only when it
// is shown. area.x() and area.y() keep it on its own screen when there are several. A dialog 400
// wide on a screen 1920 wide starting at 0 goes to x = 760 + 27 = 787.
void frmProperties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2 + RightOfCentrePx, area.y() + (area.height() - height()) / 2);
    }
}

// Receives the keys that the focused widget did not use. F1 and Esc end here; the others go to
// QDialog, which lets Return press the default button.
void frmProperties::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpKeyDown(KeyF1, QStringLiteral("WizardPage.html"));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc closes without storing anything.
        try {
            reject();
        } catch (const std::exception&) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrPropertiesFormKeyPressHandler"));
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// Writes the speed to the program state as soon as the focus leaves the list, before OK is
// pressed. A text that is not a whole number leaves the rate unchanged. The event is passed on to
// the base class, so the list still handles its own loss of focus.
bool frmProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboSpeed && event->type() == QEvent::FocusOut) {
        bool ok = false;
        const int baud = cboSpeed->currentText().toInt(&ok);
        if (ok)
            State().comm.BaudRate = baud;
    }
    return QDialog::eventFilter(watched, event);
}

// Passes the texts on as shown, without checking them here. On false the message in failure is
// shown and the dialog stays open with the user's choices, so that they can be changed and OK
// pressed again.
void frmProperties::cmdOk_Click()
{
    PropertyTexts texts;
    texts.port = cboPort->currentText();
    texts.speed = cboSpeed->currentText();
    texts.parity = cboParity->currentText();
    texts.dataBits = cboDataBits->currentText();
    texts.stopBits = cboStopBits->currentText();
    QString failure;
    if (!StoreCommunicationProperties(texts, &failure)) {
        Prompt::msgBox(failure, Prompt::Exclamation);
        return;
    }
    accept();
}

// exec returns only when the dialog is closed. Its result is not needed: on OK the settings were
// stored before accept.
void ShowCommunicationProperties(QWidget* parent)
{
    frmProperties dialog(parent);
    dialog.exec();
}
