/*
 * Builds the about box as a frameless dialog of fixed size and fills it with the installed picture
 * and the texts of the current language. The constructor lays out the controls first and runs
 * Form_Load last, since that step writes into them. OK, Enter and Esc all end in accept(), so the
 * caller's exec() returns the same result for each.
 */
#include "app/forms/frmAbout.h"

#include "app/Startup.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// The ".0 " is fixed text and the minor number stands behind the second label: major 3 and minor 7
// give the SPL17 text, "3.0", the SPL18 text and ": 7".
QString AboutVersionLine()
{
    return LangText(QStringLiteral("SPL17")) + QLatin1Char(' ') + QString::number(ProductMajorVersion)
           + QStringLiteral(".0 ") + LangText(QStringLiteral("SPL18")) + QStringLiteral(": ")
           + QString::number(ProductMinorVersion);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(450, 300);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 450, 300);
    auto white = [](QLabel* l) {
        l->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    };
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(24, 232, 401, 17);
    white(lblVersion);
    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    // The notice may take two lines beside the OK button, never under it.
    lblNotice->setGeometry(24, 254, 292, 38);
    lblNotice->setWordWrap(true);
    lblNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    white(lblNotice);
    cmdOk = new QPushButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(328, 256, 105, 25);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        try {
            accept();
        } catch (const std::exception&) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrAboutcmdOKClickHandler"));
        }
    });
    Form_Load();
}

void frmAbout::Form_Load()
{
    try {
        const QString picture = Paths::appFile(QStringLiteral("\\Data\\Core\\") + State().locale.NumberFormatFolder
                                               + QStringLiteral("\\Images\\frm_About_Image_1.gif"));
        QPixmap pm;
        // A picture that exists but does not decode counts as missing. Either case leaves the try
        // block at once, before the texts below are set.
        if (!QFileInfo(picture).isFile() || !pm.load(picture))
            throw Failure(Failure::FileNotFound, QStringLiteral("File not found"));
        Image1->setPixmap(pm);
        cmdOk->setText(LangText(QStringLiteral("COMM1")));
        lblNotice->setText(LangText(QStringLiteral("SPL2")));
        lblVersion->setText(AboutVersionLine());
        setWindowTitle(LangText(QStringLiteral("AB1")));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrAboutFormLoadHandler"));
    }
}

// QDialog would reject on Esc, which is why that key is taken here. Key_Return is the main key,
// Key_Enter the one on the keypad.
void frmAbout::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc both close the box.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
