/*
 * Lets the user edit the page margins, the orientation and the header and footer texts, and draws
 * the result as a small picture of the page. The dialog works on the form object shared through
 * Printing().pageSetup: each edit goes to the steps of reports/PageSetup.h, and showForm copies
 * the outcome back into the widgets. Margins and orientation enter the form as they are changed,
 * the two texts when OK is pressed. Kept margins have to be taken before the form is loaded, and
 * done() unloads it on closing. The free functions let the main window set margins without a
 * dialog.
 */
#include "reports/forms/frmPageSetup.h"

#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "reports/PrintState.h"
#include "reports/forms/FormText.h"
#include "reports/forms/RichTextPrinting.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ReportForms;

// The page thumbnail: the paper (portrait 1335 × 1935 twips, landscape the
// other way round) with its grey shadow, the area inside the margins drawn
// dotted and filled with small lines of text.
class PageThumbnail : public QWidget {
public:
    explicit PageThumbnail(QWidget* parent) : QWidget(parent) { setMinimumSize(150, 150); }
    // Copies what paintEvent needs, so painting does not read the form. landscape_ has to be set
    // before pageSize() is called, because the margin rectangle is worked out for the paper the
    // way round it will be drawn.
    void display(const PageSetupForm& form)
    {
        landscape_ = form.landscape;
        textVisible_ = form.textPictureVisible;
        margins_ = MarginRectangle(form, pageSize());
        update();
    }
    // The paper alone, in pixels, without its shadow. Landscape swaps the sides, so 1335 by 1935
    // twips becomes 1935 by 1335.
    QSizeF pageSize() const
    {
        const QSizeF portrait(1335 / TwipsPerPixel, 1935 / TwipsPerPixel);
        return landscape_ ? portrait.transposed() : portrait;
    }
    QSize sizeHint() const override { return QSize(150, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QSizeF size = pageSize();
        // The paper is centred across the widget, 4 pixels below its top. margins_ is relative to
        // the paper's corner, so it is moved by the same origin below.
        const QPointF origin((width() - size.width()) / 2, 4);
        // The shadow is filled first: the paper then covers all of it but a strip at the right
        // (110 twips) and at the bottom (120 twips).
        p.fillRect(QRectF(origin + QPointF(110 / TwipsPerPixel, 120 / TwipsPerPixel), size), QColor(128, 128, 128));
        p.fillRect(QRectF(origin, size), palette().color(QPalette::Base));
        const QRectF inner = margins_.translated(origin);
        if (textVisible_ && inner.width() > 0 && inner.height() > 0) {
            p.save();
            // The clip must end before the dotted frame is drawn, since the frame runs along the
            // clip's edge and would be partly cut off.
            p.setClipRect(inner);
            p.setPen(QPen(QColor(150, 150, 150), 1));
            for (double y = inner.top() + 3; y < inner.bottom(); y += 4) {
                const double shorten = (int(y) % 5 == 0) ? inner.width() * 0.3 : 2;
                p.drawLine(QPointF(inner.left() + 2, y), QPointF(inner.right() - shorten, y));
            }
            p.restore();
        }
        p.setPen(QPen(QColor(64, 64, 64), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner);
    }

private:
    bool landscape_ = false;
    bool textVisible_ = true;
    QRectF margins_;
};

// Sets up a printer for each reading and drops it afterwards, so the answer follows the
// orientation in force at that moment. With no printer object the result is a default
// PrinterPaper.
PrinterPaper ReadDefaultPrinterPaper()
{
    const std::unique_ptr<QPrinter> printer = DefaultPrinter();
    return printer ? ReadPrinterPaper(*printer) : PrinterPaper {};
}

// The status bar is looked up when the event runs, not when it is made, so the events hold no
// pointer to a window. If no top-level widget has a bar named sbarMain, nothing happens.
PageSetupEvents MainWindowPageSetupEvents()
{
    PageSetupEvents events;
    events.emphasiseStatusBar = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* bar = w->findChild<QStatusBar*>(QStringLiteral("sbarMain"))) {
                QFont f = bar->font();
                f.setBold(true);
                bar->setFont(f);
            }
        }
    };
    return events;
}

// The printer reading is passed as a function, not as a value, so no printer is asked before the
// called step wants it.
void SetPageSetupMargins(const QString& text)
{
    WriteAllMarginBoxes(text, ReadDefaultPrinterPaper, MainWindowPageSetupEvents());
}

void SetPageSetupMarginsWhenNeeded(const QString& text)
{
    WriteAllMarginBoxesWhenNeeded(text, MainWindowPageSetupEvents());
}

void TakePendingPageSetupMargins()
{
    if (Printing().pendingMarginBoxes)
        WritePendingMarginBoxes(ReadDefaultPrinterPaper, MainWindowPageSetupEvents());
}

// Loads the form, builds the widgets with stand-by values such as "25", connects them, and calls
// showForm last to put the form's real values in.
frmPageSetup::frmPageSetup(QWidget* parent) : QDialog(parent)
{
    // A text kept since start-up has to reach the margin boxes before the form is picked up here,
    // or the dialog would open with the margins from before it.
    TakePendingPageSetupMargins();
    LoadedPageSetup(ReadDefaultPrinterPaper, MainWindowPageSetupEvents());
    // Shared ownership keeps the form alive for this dialog's handlers even after the global
    // holder lets go of it.
    form_ = Printing().pageSetup;

    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    sstMain = new QTabWidget(this);
    sstMain->setObjectName(QStringLiteral("sstMain"));
    auto* page = new QWidget;
    auto* headers = new QWidget;
    sstMain->addTab(page, caption("PG1", QStringLiteral("Page")));
    sstMain->addTab(headers, caption("PG2", QStringLiteral("Header")) + QLatin1Char('/')
                                 + caption("PG3", QStringLiteral("Footer")));

    lblSize = new QLabel(page);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setAlignment(Qt::AlignCenter);
    picThumb = new PageThumbnail(page);
    picThumb->setObjectName(QStringLiteral("picThumb"));

    fraOrientation = new QGroupBox(caption("PG10", QStringLiteral("Orientation")), page);
    optPortrait = new QRadioButton(caption("PG12", QStringLiteral("Portrait")), fraOrientation);
    optPortrait->setObjectName(QStringLiteral("optPortrait"));
    optLandscape = new QRadioButton(caption("PG11", QStringLiteral("Landscape")), fraOrientation);
    optLandscape->setObjectName(QStringLiteral("optLandscape"));
    // Both options have the group box as parent, so Qt treats them as exclusive: checking one
    // clears the other.
    optPortrait->setChecked(true);
    auto* orientationLayout = new QVBoxLayout(fraOrientation);
    orientationLayout->addWidget(optPortrait);
    orientationLayout->addWidget(optLandscape);

    fraMargins = new QGroupBox(caption("PG4", QStringLiteral("Margins")) + QStringLiteral(" (")
                                   + caption("PG5", QStringLiteral("mm")) + QLatin1Char(')'),
                               page);
    auto* marginLayout = new QGridLayout(fraMargins);
    // Builds one row of the margin grid. The label comes in as a reference to a pointer so that
    // the member itself is set; the edit is returned for its member.
    auto makeBox = [&](const char* name, QLabel*& label, const char* key, const QString& designed, int row) {
        label = new QLabel(caption(key, designed), fraMargins);
        auto* edit = new QLineEdit(QStringLiteral("25"), fraMargins);
        edit->setObjectName(QLatin1String(name));
        // Only digits can be typed (or pasted); text the program sets is not filtered.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setMaximumWidth(60);
        label->setBuddy(edit);
        marginLayout->addWidget(label, row, 0);
        marginLayout->addWidget(edit, row, 1);
        return edit;
    };
    txtTopMargin = makeBox("txtTopMargin", lblTopMargin, "PG6", QStringLiteral("Top:"), 0);
    txtBottomMargin = makeBox("txtBottomMargin", lblBottomMargin, "PG7", QStringLiteral("Bottom:"), 1);
    txtLeftMargin = makeBox("txtLeftMargin", lblLeftMargin, "PG8", QStringLiteral("Left:"), 2);
    txtRightMargin = makeBox("txtRightMargin", lblRightMargin, "PG9", QStringLiteral("Right:"), 3);

    auto* left = new QVBoxLayout;
    left->addWidget(lblSize);
    left->addWidget(picThumb);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fraOrientation);
    right->addWidget(fraMargins);
    right->addStretch();
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(left, 1);
    pageLayout->addLayout(right);

    Label1 = new QLabel(
        caption("PG1", QStringLiteral("Page")) + QLatin1Char(' ') + caption("PG2", QStringLiteral("Header")), headers);
    Label2 = new QLabel(
        caption("PG1", QStringLiteral("Page")) + QLatin1Char(' ') + caption("PG3", QStringLiteral("Footer")), headers);
    txtHeader = new QPlainTextEdit(headers);
    txtHeader->setObjectName(QStringLiteral("txtHeader"));
    txtFooter = new QPlainTextEdit(headers);
    txtFooter->setObjectName(QStringLiteral("txtFooter"));
    // The texts are loaded here and not in showForm, which runs again on margin and orientation
    // changes and would overwrite what the user has typed but not yet confirmed.
    txtHeader->setPlainText(form_->header);
    txtFooter->setPlainText(form_->footer);
    auto* headerLayout = new QVBoxLayout(headers);
    headerLayout->addWidget(Label1);
    headerLayout->addWidget(txtHeader);
    headerLayout->addWidget(Label2);
    headerLayout->addWidget(txtFooter);
    for (const char* field :
         {"^N = Document Name", "^P = Document Name and Path", "^D = Todays Date", "^T = Current Time"})
        headerLayout->addWidget(new QLabel(QString::fromLatin1(field), headers));
    sstMain->setCurrentIndex(1);

    cmdOK = new QPushButton(caption("COMM1", QStringLiteral("OK")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(caption("COMM2", QStringLiteral("Cancel")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(sstMain);
    outer->addLayout(buttons);

    // The texts must be stored before accept(), because accept() runs done(), which unloads the
    // page setup.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        form_->header = txtHeader->toPlainText();
        form_->footer = txtFooter->toPlainText();
        AcceptPageSetup(*form_);
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (PageSide side : {PageSide::Left, PageSide::Right, PageSide::Top, PageSide::Bottom}) {
        // Reacts to each keystroke, not only to a finished entry. A text equal to the stored one
        // is skipped, so a box that already agrees with the form does not start the step again.
        connect(box(side), &QLineEdit::textChanged, this, [this, side](const QString& text) {
            if (form_->box[int(side)] != text)
                SetMarginBox(*form_, side, text, events());
        });
    }
    // clicked comes from the user alone, whereas toggled would also fire when showForm sets the
    // options and would run the orientation step again.
    connect(optPortrait, &QRadioButton::clicked, this, [this] { orientationChosen(false); });
    connect(optLandscape, &QRadioButton::clicked, this, [this] { orientationChosen(true); });
    showForm();
}

frmPageSetup::~frmPageSetup() = default;

// Maps a side to its edit. Bottom leaves the switch and is returned after it, so every path gives
// a box.
QLineEdit* frmPageSetup::box(PageSide side) const
{
    switch (side) {
    case PageSide::Left: return txtLeftMargin;
    case PageSide::Right: return txtRightMargin;
    case PageSide::Top: return txtTopMargin;
    case PageSide::Bottom: break;
    }
    return txtBottomMargin;
}

// The main window's events plus a refresh of this dialog. The callback captures this, so the
// returned events must not be used after the dialog is gone.
PageSetupEvents frmPageSetup::events()
{
    PageSetupEvents e = MainWindowPageSetupEvents();
    e.changed = [this] { showForm(); };
    return e;
}

// Brings the widgets in line with the form; the header and footer edits are left out. It can run
// in the middle of a keystroke's textChanged, through the changed event.
void frmPageSetup::showForm()
{
    const PageSetupForm& f = *form_;
    setWindowTitle(f.title);
    lblSize->setText(f.sizeText);
    for (PageSide side : {PageSide::Left, PageSide::Right, PageSide::Top, PageSide::Bottom}) {
        QLineEdit* edit = box(side);
        // A box that already shows the right text is left alone, as setText would move the cursor
        // to the end while the user is typing.
        if (edit->text() != f.box[int(side)]) {
            // Without the blocker, writing a clamped value would emit textChanged and re-enter the
            // margin handler.
            const QSignalBlocker block(edit);
            edit->setText(f.box[int(side)]);
        }
    }
    // Qt ignores unchecking the checked option of an exclusive pair, so it is the call with true
    // that switches them. For portrait the first line changes nothing and the second one clears
    // landscape.
    optLandscape->setChecked(f.landscape);
    optPortrait->setChecked(!f.landscape);
    optPortrait->setEnabled(f.orientationEnabled);
    optLandscape->setEnabled(f.orientationEnabled);
    picThumb->display(f);
}

void frmPageSetup::orientationChosen(bool landscape)
{
    // Stored (1 portrait, 2 landscape) before the paper is read: DefaultPrinter sets up the
    // orientation last chosen, so the other order would measure the paper the old way round.
    Printing().PageOrientation = landscape ? 2 : 1;
    SetOrientation(*form_, landscape, ReadDefaultPrinterPaper(), events());
    showForm();
}

// F1 is used up here; other keys go on to QDialog, which needs them for Escape and Return.
void frmPageSetup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpKeyDown(KeyF1, QStringLiteral("WizardPage.html"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// OK, Cancel, Escape and the window's close button all end here, so the page setup is unloaded
// however the dialog is closed. QDialog::done comes first and lets its signals go out while the
// form is still loaded.
void frmPageSetup::done(int result)
{
    QDialog::done(result);
    UnloadPageSetup();
}
