/*
 * Edits an integer alarm word as six check boxes. The constructor parses the cell text, spreads
 * its bits over the boxes through AlarmBoxesOf and stores the resulting word() as the baseline.
 * After that the boxes hold the state: word() encodes them afresh through AlarmWordOf on each
 * call, and changed() compares that with the baseline.
 */
#include "expert/forms/frmCheckBox.h"

#include "expert/ExpertEditing.h"
#include "model/ErrorReporting.h"
#include "expert/forms/DialogParts.h"
#include "model/ProgramState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmCheckBox::frmCheckBox(const QString& word, bool heaterBreakAlarms, QWidget* parent)
    : QDialog(parent), heaterBreak_(heaterBreakAlarms)
{
    setObjectName(QStringLiteral("frmCheckBox"));
    setWindowTitle(QString());
    ExpertDialogs::SetDialogFlags(this);
    auto* layout = new QVBoxLayout(this);
    auto* frmText = new QLabel(ExpertDialogs::Text("MAIN48"), this);
    frmText->setObjectName(QStringLiteral("frmText"));
    layout->addWidget(frmText);
    auto* screen3 = new QGroupBox(this);
    screen3->setObjectName(QStringLiteral("screen3"));
    auto* grid = new QGridLayout(screen3);
    // Rows 4 and 5 show the low and the high heater-break alarm.
    const char* keys[6] = {"OCWZ8", "OCWZ9", "OCWZ10", "OCWZ12", "OCWZ11", "OCWZ13"};
    // Index k ties keys, names, labels_, boxes_ and the decoded bits together, so a reordering
    // must touch them all.
    const char* names[6] = {"Alarm1", "Alarm2", "LoopAlarm", "LHBAlarm", "HHBAlarm", "SCHBAlarm"};
    for (int k = 0; k < 6; ++k) {
        labels_[k] = new QLabel(ExpertDialogs::Text(keys[k]), screen3);
        labels_[k]->setObjectName(QStringLiteral("lblscreen3lbl%1").arg(k + 1));
        labels_[k]->setMinimumWidth(120);
        boxes_[k] = new QCheckBox(screen3);
        boxes_[k]->setObjectName(QString::fromLatin1(names[k]));
        boxes_[k]->setEnabled(false);
        grid->addWidget(labels_[k], k, 0);
        grid->addWidget(boxes_[k], k, 1);
    }
    layout->addWidget(screen3);
    ExpertDialogs::AddOkCancel(this, layout, cmdOk, cmdCancel, false);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    // The word's bits into the boxes; a cell that holds no whole number is
    // reported and leaves the rows disabled and clear.
    bool ok = false;
    const qint64 value = word.trimmed().toLongLong(&ok);
    if (!ok) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrCheckBoxFormLoadHandler"));
        return;
    }
    const AlarmBoxes bits = AlarmBoxesOf(value);
    for (int k = 0; k < 6; ++k) {
        // Rows 0 to 2 are offered in either case; without heater-break alarms rows 3 to 5 stay
        // disabled and clear even when their bits are set in the word.
        const bool offered = k < 3 || heaterBreak_;
        boxes_[k]->setEnabled(offered);
        boxes_[k]->setChecked(offered && bits[k]);
    }
    // Taken from the boxes, not from value, so bits that no offered box shows do not make an
    // untouched dialog count as changed.
    opened_ = this->word();
}

int frmCheckBox::word() const
{
    AlarmBoxes b {};
    for (int k = 0; k < 6; ++k)
        b[k] = boxes_[k]->isEnabled() && boxes_[k]->isChecked();
    return AlarmWordOf(b, heaterBreak_);
}
