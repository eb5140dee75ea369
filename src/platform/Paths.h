#pragma once
// The installation folder and the resolution of paths below it. Paths are
// written the way the program builds them ("\data\core\En\x.xml"): either
// separator is accepted, and names are matched without regard to case.
#include <QString>

namespace Paths {

// The program's folder: CONFIGURATOR_HOME when set, else the executable's
// folder. No trailing separator.
QString appPath();
// Overrides the program's folder (tests); the empty text restores the default.
void setAppPathOverride(const QString& path);

// appPath() followed by a relative path, resolved case-insensitively.
QString appFile(const QString& relative);

// Resolves an absolute path: every existing component is matched without
// regard to case; the components after the first missing one stay as given.
QString resolve(const QString& path);

// True for a single file or folder name: not empty, no separator, not "." or "..".
bool isPlainName(const QString& name);

// True when path lies inside folder (both resolved, cleaned and absolute),
// and is not the folder itself.
bool isInside(const QString& path, const QString& folder);

} // namespace Paths
