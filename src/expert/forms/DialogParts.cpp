/*
 * Builds the parts common to the expert view's dialogs, with button captions taken from the loaded
 * language table.
 */
#include "expert/forms/DialogParts.h"

#include "model/ProgramState.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace ExpertDialogs {

QString Text(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return State().LanguageTexts.value(k, k);
}

void SetDialogFlags(QDialog* dialog)
{
    // This replaces all the window's flags, and Qt hides a visible widget when they change, so
    // call it before showing the dialog.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                           | Qt::WindowCloseButtonHint);
}

void AddOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel, bool okLeft)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton(Text("COMM1"), dialog);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    cancel = new QPushButton(Text("COMM2"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    if (!okLeft)
        row->addStretch();
    row->addWidget(ok);
    if (okLeft)
        row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    // Only Cancel is connected here; OK goes back through the reference for the caller to connect.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace ExpertDialogs
