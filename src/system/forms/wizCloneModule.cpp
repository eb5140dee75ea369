/*
 * Builds and runs the modal dialog that copies the module of the current slot to a slot picked
 * from a list. The constructor makes the widgets and ends with Form_Load, which fills in the texts
 * and the possible targets; Finish passes source and target to CloneModule, then shows the wizards
 * page and closes the dialog. State().CurrentSlot must be set before the dialog is made and stay
 * the same while it is open, because Form_Load and Finish each read it.
 */
#include "system/forms/wizCloneModule.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/forms/ViewHost.h"
#include "platform/forms/WizardKeys.h"
#include "system/ModuleCommands.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

wizCloneModule::wizCloneModule(ViewHost& host) : QDialog(host.window()), host_(host)
{
    setObjectName(QStringLiteral("wizCloneModule"));
    setModal(true);

    // The widgets are made without a parent; the layouts below hand them to the dialog or the
    // frame, which then delete them.
    WizPBlabel1 = new QLabel;
    WizPBlabel1->setObjectName(QStringLiteral("WizPBlabel1"));
    QFont heading = WizPBlabel1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    WizPBlabel1->setFont(heading);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    lblDesc = new QLabel;
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblModule = new QLabel;
    lblModule->setObjectName(QStringLiteral("lblModule"));
    curModule = new QLineEdit;
    curModule->setObjectName(QStringLiteral("curModule"));
    lblPosition = new QLabel;
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    FreePosition = new QComboBox;
    FreePosition->setObjectName(QStringLiteral("FreePosition"));
    FreePosition->setEditable(false);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(lblDesc, 0, 0, 1, 2);
    grid->addWidget(lblModule, 1, 0);
    grid->addWidget(curModule, 1, 1);
    grid->addWidget(lblPosition, 2, 0);
    grid->addWidget(FreePosition, 2, 1);
    grid->setRowStretch(3, 1);

    auto button = [](const char* name) { return NewWizardButton(QString::fromLatin1(name)); };
    cmdCalibHelp = button("cmdCalibHelp");
    cmdCalibCancel = button("cmdCalibCancel");
    cmdCalibPrev = button("cmdCalibPrev");
    cmdCalibNext = button("cmdCalibNext");
    cmdCalibFinish = button("cmdCalibFinish");
    // Enter from the list presses Next, which stays disabled: it does nothing.
    cmdCalibNext->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCalibHelp);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdCalibCancel, cmdCalibPrev, cmdCalibNext, cmdCalibFinish})
        buttons->addWidget(b);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(WizPBlabel1);
    lay->addWidget(frame, 1);
    lay->addLayout(buttons);
    resize(520, 300);

    // Cancel only closes the dialog; nothing has been written to any slot before Finish.
    connect(cmdCalibCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdCalibFinish, &QPushButton::clicked, this, [this] { cmdCalibFinish_Click(); });
    // Must stay last: it writes to the widgets, whose pointers have no value until they are made
    // above.
    Form_Load();
}

// An exception is reported and not passed on, so the dialog still opens, with whatever was set up
// to that point.
void wizCloneModule::Form_Load()
{
    try {
        setWindowTitle(LangText(QStringLiteral("CWZ1")));
        WizPBlabel1->setText(LangText(QStringLiteral("CWZ1")));
        cmdCalibPrev->setText(LangText(QStringLiteral("COMM4")));
        cmdCalibNext->setText(LangText(QStringLiteral("COMM10")));
        cmdCalibCancel->setText(LangText(QStringLiteral("COMM2")));
        cmdCalibHelp->setText(LangText(QStringLiteral("COMM5")));
        cmdCalibFinish->setText(LangText(QStringLiteral("COMM15")));
        lblDesc->setText(LangText(QStringLiteral("CWZ2")));
        FreePosition->clear();
        lblModule->setText(LangText(QStringLiteral("CWZ4")));
        lblPosition->setText(LangText(QStringLiteral("CWZ3")));
        const qint16 source = State().CurrentSlot;
        curModule->setEnabled(false);
        // Shown for information only, in a disabled field: the module type, an arrow and the slot
        // number. The slot number is used as an index here, so it must be a valid one.
        curModule->setText(Slots().SlotModuleType[source] + QStringLiteral("   ->  ") + QString::number(source));
        cmdCalibPrev->setEnabled(false);
        cmdCalibNext->setEnabled(false);
        cmdCalibFinish->setEnabled(true);
        // The slot number is stored as item data besides being the text; Finish reads the data, so
        // the text could change without affecting the clone.
        for (int t : CloneTargets(source))
            FreePosition->addItem(QString::number(t), t);
        // Has to follow the setting of the normal description above, which it replaces.
        if (SlotModuleKept(source))
            lblDesc->setText(KeptModuleHasNoValues(QStringLiteral("clone")));
        // Without a target there is nothing to finish; otherwise the first target is preselected,
        // so Finish works at once.
        if (FreePosition->count() == 0)
            cmdCalibFinish->setEnabled(false);
        else
            FreePosition->setCurrentIndex(0);
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrCloneWizardsFormLoadHandler"));
    }
}

// The variables target and cloned live outside the try block so that the handler can tell how far
// the work got.
void wizCloneModule::cmdCalibFinish_Click()
{
    const int source = State().CurrentSlot;
    int target = 0;
    bool cloned = false;
    try {
        {
            // The inner block ends the guard before the page switches. When something throws,
            // unwinding ends it before the handler shows its message.
            BusyGuard busy(host_);
            // An empty list has index -1. Finish is normally disabled then, but stays enabled if
            // Form_Load stopped early.
            if (FreePosition->currentIndex() < 0)
                throw Failure::invalidArgument();
            target = FreePosition->currentData().toInt();
            CloneModule(source, target);
            cloned = true;
        }
        host_.switchToView(ViewPage::ConfigurationWizards);
        accept();
    } catch (const std::exception& e) {
        // Either no target had been read yet, or the clone was done and a later step failed. The
        // message below would be wrong in both cases, so only the general error is reported.
        if (cloned || target == 0) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrCloneWizardsFinishClickHandler"));
            return;
        }
        // The clone changes nothing when it fails: the user is told why.
        Prompt::msgBox(QStringLiteral("The module of slot %1 was not cloned to slot %2: %3.\r\n\r\nSlot %2 keeps "
                                      "what it held.")
                           .arg(QString::number(source), QString::number(target), QString::fromUtf8(e.what())),
                       Prompt::OKOnly | Prompt::Exclamation);
    }
}

void ShowCloneModuleWizard(ViewHost& host)
{
    // The dialog lives on the stack, and exec returns once it is closed. The result is dropped, so
    // the caller does not learn whether a clone was made.
    wizCloneModule wizard(host);
    wizard.exec();
}
