#pragma once
// The installation folder and the resolution of paths below it. Paths are
// written the way the program builds them ("\data\core\En\x.xml"): either
// separator is accepted, and names are matched without regard to case.
#include <QString>

#include <functional>

namespace Paths {

// The program's folder: CONFIGURATOR_HOME when set, else the executable's
// folder. No trailing separator.
QString appPath();
// Overrides the program's folder (tests); the empty text restores the default.
void setAppPathOverride(const QString& path);

// appPath() followed by a relative path, resolved case-insensitively.
QString appFile(const QString& relative);

// appFile(relative) when name, a name read from a file or from the device
// that relative holds, is a plain name (isPlainName). Otherwise appPath(),
// "/" and relative joined as they stand: nothing is resolved, so no folder
// is listed or looked at for a path such a name would build.
QString appFileNamed(const QString& relative, const QString& name);

// Resolves an absolute path: every existing component is matched without
// regard to case; the components after the first missing one stay as given.
QString resolve(const QString& path);

// True for a single file or folder name: not empty, no separator, not "." or "..".
bool isPlainName(const QString& name);

// True when path lies inside folder (both resolved, cleaned and absolute),
// and is not the folder itself.
bool isInside(const QString& path, const QString& folder);

// What the path layer does on the file system, for tests to watch: a path
// it looks at (whether it exists), a folder it lists to match a name, a file
// a reader opens (WholeFile::read). The path is the one handed to the
// system, not cleaned.
enum class Access {
    LookedAt,
    Listed,
    Opened
};
using AccessRecorder = std::function<void(Access, const QString& path)>;
// Installs the recorder (an empty one: none); returns the one it replaces.
AccessRecorder setAccessRecorder(AccessRecorder recorder);
// Tells the recorder, if any.
void noteAccess(Access access, const QString& path);

} // namespace Paths
