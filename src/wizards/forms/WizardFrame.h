#pragma once
// The common frame of a wizard window: modal, a white title band, a framed
// description, one page per screen (exactly one shown), and the button bar
// Help, Cancel, Back, Next, Finish (cmdCalibHelp ... cmdCalibFinish) with
// their captions from "COMM5", "COMM2", "COMM4", "COMM10", "COMM15". Enter
// presses the button that has the keys; from a field it presses Next, the
// default button, and where Next is off and Finish on (the last screen),
// Finish, unless the focused control takes Enter for itself. Escape and the
// close box cancel. Help has no action. A screen opens with the keys on its
// first field (focusFirstField). A wizard
// derives from it, adds its screens and reacts to the buttons; a focused
// number box or list is committed (its editor run) before Next, Back or
// Finish act, whether they are clicked or Enter presses them. A box's or
// list's loss of the focus runs its editor; check boxes are wired to
// `clicked`, which only the user's click raises. A number box whose focus
// left with the window (another window activated) keeps its typed text
// unchecked until the next commit: Next, Back, Finish, or a change of a
// list, which checks it first.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class WizardFrame : public QDialog {
    Q_OBJECT
public:
    WizardFrame(QWidget* parent, const QString& objectName, const QString& titleName, const QString& descriptionName);

    QLabel* title() const { return title_; }
    QLabel* description() const { return description_; }
    QStackedWidget* screens() const { return screens_; }
    QPushButton *cmdCalibHelp, *cmdCalibCancel, *cmdCalibPrev, *cmdCalibNext, *cmdCalibFinish;

    // A new, empty screen page (a frame named `name`), appended.
    QWidget* addScreen(const QString& name);
    // Shows one screen page.
    void showScreen(QWidget* screen);

    // Gives the keys to the first of `fields` (the screen's fields in their
    // order) that takes them: enabled, on the screen shown, reached by Tab.
    // A screen without one gives them to Next where it is on, else to
    // Finish. Called once a screen is shown and its buttons set.
    void focusFirstField(const QList<QWidget*>& fields);

    // The five button captions from the language texts.
    void setButtonCaptions();

    // A number box: the keystroke filter of number boxes, and `leave` run
    // when it loses the focus (and before Next, Back and Finish act).
    void addNumberBox(QLineEdit* box, std::function<void()> leave);

    // A drop-down list (or a check box) whose editor runs when it loses the
    // focus (and before Next, Back and Finish act); typed keys pass the
    // number-box filter unless `numericKeys` is false.
    void addListBox(QWidget* list, std::function<void()> leave, bool numericKeys = true);

    // A list whose change - a pick by key or mouse, or a wheel turn, also
    // over an inactive window - runs `changed` with the entry chosen, after
    // commitTypedBox: a typed number is stored (or refused with its box)
    // before the change rewrites the screen.
    void onListChange(QComboBox* list, std::function<void(const QString&)> changed);

    // Runs the editor of the number box whose typed text is not checked
    // yet, if it is on show: the focused one, or the one whose focus left
    // with the window.
    void commitTypedBox();

    // commitTypedBox, then the editor of the list that has the focus, if any.
    void commitFocusedBox();

    // Selects the entry of a list whose text equals `text` exactly (letter
    // case and spaces included). When no entry has it the list is left
    // without a choice and the answer is false.
    static bool selectExactly(QComboBox* list, const QString& text);

protected:
    // The buttons' actions; Cancel, Escape and the close box reject.
    virtual void onNext() {}
    virtual void onBack() {}
    virtual void onFinish() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape presses Cancel, and does nothing while Cancel is disabled;
    // Enter presses Finish where Next is off.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs the editor of a box or list on show, if it has one.
    void runEditor(QWidget* box);

    QLabel* title_;
    QLabel* description_;
    QStackedWidget* screens_;
    QHash<QWidget*, std::function<void()>> numberBoxes_; // number boxes and lists
    QSet<QWidget*> unfiltered_;                          // editors whose keys are not filtered
    QPointer<QLineEdit> typed_;                          // the number box last focused, until its editor runs
};
