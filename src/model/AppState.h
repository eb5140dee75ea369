#pragma once
// What the start-up and the main window own program-wide: the command-line
// file, the screen class, the driver inventory, the settings file's drag icon,
// the program help file and the start dialog's flags.
#include "model/IndexedArray.h"

#include <QString>

// Caps of the driver inventory.
constexpr int MaxLoopDrivers = 15;
constexpr int MaxBusDrivers = 8;

struct AppState {
    bool HasCommandLineFile = false;
    qint16 ScreenClass = 0;       // 1: exactly 800 x 600, 2: at least 1024 x 768, else 0
    qint32 ScreenResolutionX = 0; // as last measured, pixels
    qint32 ScreenResolutionY = 0;

    IndexedArray<QString, 1, MaxLoopDrivers> LoopDriverList;
    qint16 LoopDriverCount = 0;
    IndexedArray<QString, 1, MaxBusDrivers> BusDriverList;
    qint16 BusDriverCount = 0;
    qint16 LoopDriverScanCount = 0;
    qint16 BusDriverScanCount = 0;

    QString DragIconFile;    // from config_gen.xml
    QString ProgramHelpFile; // <app>\data\core\<En|Eu>\help.chm
};

// The program-wide AppState, reset by ResetProgramState.
AppState& App();
