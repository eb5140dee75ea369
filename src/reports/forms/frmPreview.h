#pragma once
// The print preview of the diagnostics log: the log laid out for the
// default printer's paper inside the page-setup margins, page by page, at
// five zoom levels, and the print of a chosen range of its pages. The
// pages are laid out once when the window is prepared; a page or zoom
// change lays out nothing again, and no pass handles window events.
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStatusBar;
class QTextDocument;
class ViewHost;

class frmPreview : public QDialog {
    Q_OBJECT
public:
    // Prepares the window (page count, page 1, zoom level 5) without
    // showing it.
    explicit frmPreview(ViewHost& host, QWidget* parent = nullptr);
    ~frmPreview() override;

    // The print command: the printer dialog, the checks, the print of the
    // chosen pages; then the window closes, whatever the pass did.
    void cmdPrint_Click();

    int totalPages() const { return totalPages_; }
    int zoomLevel() const { return zoomLevel_; }
    int currentPage() const;
    // The zoom factor of a level 1 to 5 (the entries "150", "57", "75",
    // "50", "25"): the size of the page on the screen against the paper.
    static double zoomFactor(int level);

    QPushButton *cmdPrint, *cmdNextPage, *cmdPrevPage, *cmdZoomIn, *cmdZoomOut, *cmdClose;
    QComboBox *cboScale, *cboPageNo;
    QPrintPreviewWidget* PicZ;
    QStatusBar* stBar;
    QLabel *panel1, *panel2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPages(QPrinter* printer);
    void pageChosen(int index);
    void setZoomLevel(int level);
    void updatePageButtons();
    void followPreview();
    void DocPrintProc();

    ViewHost& host_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QTextDocument> doc_;
    int totalPages_ = 0;
    int zoomLevel_ = 0;
};

// The preview command: the header and footer lines filled in, then the
// window shown modally over the host's window. When the default printer
// cannot be read, two boxes (while errors are shown) and no window.
void pPreview(ViewHost& host);

// File > Print: the preview prepared without being shown, its print
// command run, the window released.
void PrintLogFromMenu(ViewHost& host);
