#include "devicefiles/forms/frmGSDEdit.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/forms/ButtonKeys.h"
#include "platform/forms/ViewHost.h"
#include "reports/forms/RichTextPrinting.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The busy pointer for the load, restored on every way out.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// Twips to pixels at 15 twips a pixel.
int px(int twips) { return twips / 15; }

} // namespace

frmGSDEdit::frmGSDEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGSDEdit"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(10815), px(7830));

    rtfProfiBusGSD = new QPlainTextEdit;
    rtfProfiBusGSD->setObjectName(QStringLiteral("rtfProfiBusGSD"));
    rtfProfiBusGSD->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtfProfiBusGSD->setLineWrapMode(QPlainTextEdit::NoWrap);

    lblGSDWarning = new QLabel;
    lblGSDWarning->setObjectName(QStringLiteral("lblGSDWarning"));
    QPalette red = lblGSDWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblGSDWarning->setPalette(red);

    auto button = [](const char* name) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        PressedByReturnWhenFocused(b);
        b->setMinimumWidth(px(1275));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    };
    cmdSave = button("cmdSave");
    cmdPrint = button("cmdPrint");
    cmdExit = button("cmdExit");
    cmdExit->setToolTip(QStringLiteral("Exit"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(lblGSDWarning);
    bar->addStretch(1); // the buttons stay at the right with the warning hidden
    bar->addWidget(cmdSave);
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(rtfProfiBusGSD, 1);
    layout->addLayout(bar);

    connect(cmdSave, &QPushButton::clicked, this, &frmGSDEdit::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmGSDEdit::cmdPrint_Click);
    // Exit, Escape (the cancel button) and the close box close the dialog.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

void frmGSDEdit::Form_Load()
{
    BusyPointer busy;
    setWindowTitle(LangTextOr(QStringLiteral("GSD1")));
    cmdSave->setText(LangTextOr(QStringLiteral("GSD3")));
    cmdPrint->setText(LangTextOr(QStringLiteral("GSD4")));
    cmdExit->setText(LangTextOr(QStringLiteral("GSD5")));
    cmdSave->setVisible(false);
    lblGSDWarning->setText(LangTextOr(QStringLiteral("WA3")));

    const DeviceDescription d = BuildDeviceDescription(DeviceFilesNow());
    lblGSDWarning->setVisible(d.showWarning);
    if (!d.title.isEmpty())
        setWindowTitle(d.title);
    // The editor shows the lines; Save writes them with CR LF again.
    QString shown = d.text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    rtfProfiBusGSD->setPlainText(shown);
    cmdSave->setVisible(d.showSave);
}

QString frmGSDEdit::text() const { return rtfProfiBusGSD->toPlainText(); }

void frmGSDEdit::cmdSave_Click()
{
    try {
        // The caption names the file: the save dialog proposes that name.
        SaveDeviceDescription(DeviceFileSaveDialog(), text(), windowTitle());
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrGSDEdirSaveClickHandler"));
    }
}

// Prints the text as the user sees it inside the page-setup margins; a
// margin beyond 16 bits of twips (above 574 mm) is an error and prints
// nothing.
void frmGSDEdit::cmdPrint_Click()
{
    try {
        const auto margins = PageSetupMarginsTwips();
        if (!margins)
            throw Failure::overflow();
        const auto doc = LogDocument(text());
        PrintRichText(*doc, margins->left, margins->top, margins->right, margins->bottom);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrGSDEditPrintClickHandler"));
    }
}

void ShowDeviceDescriptionDialog(ViewHost& host)
{
    frmGSDEdit dialog(host.window());
    dialog.Form_Load();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.move(area.x() + (area.width() - dialog.width()) / 2, area.y() + (area.height() - dialog.height()) / 2);
    }
    dialog.exec();
}
