#pragma once
// The general settings file (config_gen.xml) and the language file
// (config_language.xml), both read once at start-up.
#include <QString>

// Reads <app>\data\core\config_gen.xml and keeps its drag icon file name;
// a name that is no plain file name is named (DragIconNameText) and kept,
// reading nothing. Returns false when the file was readable but its walk
// failed so that the program must end (a recognised key without its value
// child); a file that does not load is reported with its path and gives
// true (the start-up goes on).
bool LoadInitialConfiguratorDriver();

// Reads <app>\data\core\<En|Eu>\config_language.xml into LanguageTexts (a
// file that does not load is reported with its path). A
// key met a second time (without regard to case) keeps its first text; the
// duplicates are reported once, and loading goes on.
void LoadSecondaryConfiguratorDriver();

// The message naming a drag icon name that is no plain file name.
QString DragIconNameText(const QString& name);

// The message shown before the program ends on a settings file it cannot walk.
QString SettingsFailureText();
