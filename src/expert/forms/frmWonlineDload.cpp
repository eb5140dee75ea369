/*
 * Shows progress by polling: started() starts a 20 ms timer whose tick copies ProgressPercent()
 * into the bar, so no progress signal has to reach the window. failed() swaps the label for the
 * message and unlocks OK, which closes the window. started() resets label and button, so one
 * instance can serve several writes.
 */
#include "expert/forms/frmWonlineDload.h"

#include "link/LinkState.h"
#include "expert/forms/DialogParts.h"
#include "model/ProgramState.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmWonlineDload::frmWonlineDload(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWonlineDload"));
    ExpertDialogs::SetDialogFlags(this);
    setModal(false);
    setWindowTitle(ExpertDialogs::Text("WOLABLE2"));
    auto* layout = new QVBoxLayout(this);
    lblWorkOnline = new QLabel(ExpertDialogs::Text("WOLABLE1"), this);
    lblWorkOnline->setObjectName(QStringLiteral("lblWorkOnline"));
    lblWorkOnline->setAlignment(Qt::AlignCenter);
    lblWorkOnline->setWordWrap(true);
    lblWorkOnline->setMinimumWidth(280);
    pbarWonlineDload = new QProgressBar(this);
    pbarWonlineDload->setObjectName(QStringLiteral("pbarWonlineDload"));
    pbarWonlineDload->setRange(0, 100);
    btnOK = new QPushButton(ExpertDialogs::Text("COMM1"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    layout->addWidget(lblWorkOnline);
    layout->addWidget(pbarWonlineDload);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    // Ties the window to its size hint, so it follows a longer failure text and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    tmrPbar = new QTimer(this);
    tmrPbar->setInterval(20);
    connect(tmrPbar, &QTimer::timeout, this, [this] { pbarWonlineDload->setValue(ProgressPercent()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
}

void frmWonlineDload::started()
{
    lblWorkOnline->setText(ExpertDialogs::Text("WOLABLE1"));
    btnOK->setEnabled(false);
    tmrPbar->start();
    show();
}

void frmWonlineDload::failed(const QString& message)
{
    lblWorkOnline->setText(message);
    btnOK->setEnabled(true);
    // Set directly, so the bar shows the current figure without waiting for a tick.
    pbarWonlineDload->setValue(ProgressPercent());
    // Has to follow setEnabled(true), since a disabled button cannot take the focus.
    btnOK->setFocus();
}
