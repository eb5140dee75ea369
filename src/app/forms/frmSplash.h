#pragma once
// The splash window shown while the program starts.
#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    void setPicture(const QString& path);
    void setStatus(const QString& text);
    QLabel *Image1, *lblVersion, *lblNotice, *lblSplashStatus;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
