/*
 * Edits an address held as two dotted halves in four line edits. The constructor splits each half
 * into two boxes, and eventFilter then handles typing, focus moves and leave checks. last_ holds
 * the text to fall back to and follows each accepted edit, while opened_ stays fixed for
 * changed(). okClicked repeats the octet check before it accepts, and firstHalf and secondHalf
 * rejoin the texts.
 */
#include "expert/forms/frmIPAddress.h"

#include "expert/ExpertEditing.h"
#include "editing/ValueEdit.h"
#include "model/ErrorReporting.h"
#include "expert/forms/DialogParts.h"
#include "model/ProgramState.h"
#include "editing/WizardSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmIPAddress::frmIPAddress(const QString& first, const QString& second, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIPAddress"));
    ExpertDialogs::SetDialogFlags(this);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    QFont dot = font();
    dot.setPointSize(12);
    dot.setBold(true);
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            auto* l = new QLabel(QStringLiteral("."), this);
            l->setFont(dot);
            row->addWidget(l);
        }
        boxes_[k] = new QLineEdit(this);
        boxes_[k]->setObjectName(QStringLiteral("IP%1").arg(k + 1));
        boxes_[k]->setMaximumWidth(48);
        boxes_[k]->setAlignment(Qt::AlignCenter);
        boxes_[k]->installEventFilter(this);
        row->addWidget(boxes_[k]);
    }
    layout->addLayout(row);
    ExpertDialogs::AddOkCancel(this, layout, cmdOk, cmdCancel, true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { okClicked(); });

    const QString halves[2] = {first, second};
    // Half h fills boxes 2h and 2h+1, so the second half lands in boxes 2 and 3. A half that does
    // not split ends the loop, so a bad first half leaves all four boxes empty.
    for (int h = 0; h < 2; ++h) {
        QString a, b;
        if (!SplitIpHalves(halves[h], a, b)) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrIPAddressFormLoadHandler"));
            break;
        }
        boxes_[2 * h]->setText(a);
        boxes_[2 * h + 1]->setText(b);
    }
    for (int k = 0; k < 4; ++k)
        last_[k] = opened_[k] = boxes_[k]->text();
}

bool frmIPAddress::changed() const
{
    // Compares text, not numbers: 7 retyped as 007 counts as a change.
    for (int k = 0; k < 4; ++k)
        if (boxes_[k]->text() != opened_[k])
            return true;
    return false;
}

QString frmIPAddress::firstHalf() const { return boxes_[0]->text() + QLatin1Char('.') + boxes_[1]->text(); }
QString frmIPAddress::secondHalf() const { return boxes_[2]->text() + QLatin1Char('.') + boxes_[3]->text(); }

void frmIPAddress::leaveBox(int k)
{
    QLineEdit* box = boxes_[k];
    if (box->text().isEmpty()) {
        // Back into the empty box, unless the user is leaving the dialog.
        QTimer::singleShot(0, this, [this, box] {
            // Read only once the event loop runs again, because FocusOut arrives before the new
            // focus is settled. It is null when no widget of the application has the focus, and
            // then nothing is pulled back.
            QWidget* now = QApplication::focusWidget();
            if (isVisible() && box->text().isEmpty() && now != cmdCancel && now && now->window() == this)
                box->setFocus();
        });
        return;
    }
    // With 12 accepted earlier, typing 999 and leaving shows 12 again.
    if (OctetAccepted(box->text()))
        last_[k] = box->text();
    else
        box->setText(last_[k]);
}

void frmIPAddress::okClicked()
{
    for (int k = 0; k < 4; ++k) {
        if (!OctetAccepted(boxes_[k]->text())) {
            if (!boxes_[k]->text().isEmpty())
                boxes_[k]->setText(last_[k]);
            // Checked a second time because last_ may itself be empty or an opening text that is
            // no octet. If the restored text passes, the loop goes on and OK succeeds with it.
            if (!OctetAccepted(boxes_[k]->text())) {
                boxes_[k]->setFocus();
                return;
            }
        }
    }
    accept();
}

bool frmIPAddress::eventFilter(QObject* watched, QEvent* event)
{
    int k = -1;
    for (int i = 0; i < 4; ++i)
        if (watched == boxes_[i])
            k = i;
    if (k < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Characters other than signs and digits are dropped; keys that type
        // nothing (arrows, Tab, Enter, Esc, Delete) do their usual work.
        if (t.size() == 1 && t[0].isPrint() && !OctetKeyFilter(t[0]))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        // Waits for the release because the character is in the text by then. Three characters
        // move on, a sign included, as in +12; releasing Shift or an arrow gives no text and does
        // not.
        if (boxes_[k]->text().size() > 2 && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
            if (k < 3)
                boxes_[k + 1]->setFocus();
            else
                cmdOk->setFocus();
        }
        break;
    // Deferred so that a mouse click that brought the focus does not clear the selection when it
    // places the cursor.
    case QEvent::FocusIn: QTimer::singleShot(0, boxes_[k], [box = boxes_[k]] { box->selectAll(); }); break;
    case QEvent::FocusOut: leaveBox(k); break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
