#pragma once
// The progress window of an online write: a label, a progress bar that
// follows ProgressBarCounter, and OK, enabled once the write has failed.
// Not modal; a success closes it, a failure leaves it open with its text
// until OK or the close box.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmWonlineDload : public QDialog {
    Q_OBJECT
public:
    explicit frmWonlineDload(QWidget* parent = nullptr);

    QLabel* lblWorkOnline = nullptr;
    QProgressBar* pbarWonlineDload = nullptr;
    QPushButton* btnOK = nullptr;
    QTimer* tmrPbar = nullptr;

    // A write starts: the first text, OK disabled, the bar following.
    void started();
    // The write failed: the text, OK enabled, the bar at the end.
    void failed(const QString& text);
};
