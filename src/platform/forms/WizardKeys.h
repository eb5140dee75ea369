#pragma once
// The keys every wizard window shares: Return presses the button that has
// the keys; from a field it presses Next, and Finish on the last screen.
class QKeyEvent;
class QPushButton;
class QString;

// A button of a wizard's button bar, named `name`. While it has the keys it
// is the window's default button, and Return and Enter press it, as Space
// and a click do (Cancel cancels, Back goes back); when the keys leave it the
// window's own default button (Next) is the default again.
QPushButton* NewWizardButton(const QString& name);

// Return or Enter (of the keypad too), without Ctrl, Alt or Shift, that
// reached the wizard window itself - no control took it for its own, as a
// focused button takes it for its press, a multi-line field for a new line
// and an open drop-down list for its pick - on a screen where Next is off and
// Finish on (the last): Finish is pressed, and acts as its click does. True
// when it was.
bool FinishOnReturn(const QKeyEvent* event, QPushButton* next, QPushButton* finish);
