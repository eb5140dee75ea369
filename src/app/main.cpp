// The Configurator program: the splash window runs the start-up, then the
// main window takes over.
#include "app/forms/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunProgram(app);
}
