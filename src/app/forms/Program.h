#pragma once
// The whole program on an application object that the caller made: the
// prompts, help and views installed, the splash start-up, then the main
// window's event loop. Returns the program's exit code.
class QApplication;

int RunProgram(QApplication& app);
