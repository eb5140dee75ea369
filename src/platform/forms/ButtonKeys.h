#pragma once
// Return on a button that has the keys, in a window whose buttons are kept
// from becoming its default button.
class QPushButton;

// Return and Enter (of the keypad too), without Ctrl, Alt or Shift, press
// `button` while it has the keys, as Space and a click do, whichever button
// is the window's default; without the keys it takes no part in them (the
// window's default button, if any, takes them, and a text field keeps its
// own). Without this a focused button that is not an automatic default
// passes Return on to its window, which presses its default button: Return
// on Cancel would press OK.
void PressedByReturnWhenFocused(QPushButton* button);
