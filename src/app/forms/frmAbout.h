#pragma once
// The about box: the picture, the version line, the notice line and OK.
#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QLabel *Image1, *lblVersion, *lblNotice;
    QPushButton* cmdOk;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
};

// The version line of the about box.
QString AboutVersionLine();
