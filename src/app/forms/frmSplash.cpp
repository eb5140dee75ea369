/*
 * Builds the start-up window as a fixed 450 by 300 picture with three lines of white text over it,
 * centred on the primary screen. The picture, version and notice are filled in from outside, while
 * setStatus shows progress and F1 opens help.
 */
#include "app/forms/frmSplash.h"

#include "model/ErrorReporting.h"
#include "model/HelpTopics.h"
#include "model/ProgramState.h"
#include "platform/forms/Pictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(450, 300);
    // Created before the text labels, so that they stack above the picture and their transparent
    // backgrounds let it show through.
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 450, 300);
    auto line = [this](int x, int y, int w, int h, bool bold) {
        auto* l = new QLabel(this);
        l->setGeometry(x, y, w, h);
        l->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    lblVersion = line(16, 216, 400, 17, true);
    lblNotice = line(16, 240, 400, 24, false);
    lblSplashStatus = line(16, 272, 400, 17, false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // On a 1920 by 1080 screen at 0,0 this gives x = 735 and y = 390.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void frmSplash::setPicture(const QString& path) { Image1->setPixmap(Pictures::load(path)); }

void frmSplash::setStatus(const QString& text)
{
    lblSplashStatus->setText(text);
    // Paints at once, since a plain setText waits for the event loop, which may not run during a
    // long start-up step.
    lblSplashStatus->repaint();
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    try {
        if (event->key() == Qt::Key_F1)
            HelpKeyDown(KeyF1, QStringLiteral("WizardPage.html"));
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSlpashKeyDownHandler"));
    }
}
