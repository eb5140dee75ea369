#pragma once
// The key every wizard window shares on its last screen.
class QKeyEvent;
class QPushButton;

// Return or Enter (of the keypad too), without Ctrl, Alt or Shift, that
// reached the wizard window itself - no control took it for its own, as a
// multi-line field takes it for a new line and an open drop-down list for
// its pick - on a screen where Next is off and Finish on (the last): Finish
// is pressed, and acts as its click does. True when it was.
bool FinishOnReturn(const QKeyEvent* event, QPushButton* next, QPushButton* finish);
