/*
 * Works out the program folder and turns paths written with either separator and in any letter
 * case into names that exist on disk. appFile joins a relative path to appPath and passes it to
 * resolve, whose looks and listings are each reported to the recorder first. The override and the
 * recorder are shared by the whole process without a lock, while the last folder worked out is
 * kept per thread.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Paths {
namespace {
QString g_override;
AccessRecorder g_recorder;

bool exists(const QString& path)
{
    noteAccess(Access::LookedAt, path);
    return QFileInfo::exists(path);
}

QString normalized(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}
} // namespace

QString appPath()
{
    QString path = g_override;
    if (path.isEmpty())
        path = qEnvironmentVariable("CONFIGURATOR_HOME");
    if (path.isEmpty()) {
        // applicationDirPath needs an application object; before there is one, the working folder
        // stands in.
        if (QCoreApplication::instance())
            path = QCoreApplication::applicationDirPath();
        else
            path = QDir::currentPath();
    }
    // The folder is asked for many times per operation and mostly named the
    // same way: the last one worked out is kept with the name it came from
    // (a relative name also with the working folder it was taken in).
    struct Last {
        QString given, workingFolder, folder;
    };
    thread_local Last last;
    const bool relative = QDir::isRelativePath(path);
    const QString workingFolder = relative ? QDir::currentPath() : QString();
    if (!last.folder.isEmpty() && path == last.given && workingFolder == last.workingFolder)
        return last.folder;
    QString folder = QDir::cleanPath(QFileInfo(normalized(path)).absoluteFilePath());
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    last = {path, workingFolder, folder};
    return folder;
}

void setAppPathOverride(const QString& path) { g_override = path; }

QString resolve(const QString& input)
{
    const QString path = normalized(input);
    // A path that exists as written returns at once, so an exact spelling wins over others and
    // costs no listing.
    if (path.isEmpty() || exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    // Walks down one part at a time. For "/opt/DATA/x.xml" where only "/opt/data" exists, "opt" is
    // found as written, "DATA" is matched to "data" by listing "/opt", and "x.xml" is then looked
    // for in "/opt/data".
    for (const QString& part : parts) {
        QString next = part;
        if (resolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            if (!exists(dir.filePath(part))) {
                noteAccess(Access::Listed, dir.path());
                const QStringList entries =
                    dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
                next.clear();
                for (const QString& e : entries) {
                    // The listing is sorted by name, so among entries that differ only in case the
                    // choice does not hang on the file system's order.
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        next = e;
                        break;
                    }
                }
                if (next.isEmpty()) {
                    next = part;
                    // Nothing can exist below a missing part, so the rest is appended without
                    // further looks or listings.
                    resolving = false;
                }
            }
        }
        if (current.isEmpty())
            current = next;
        else if (current.endsWith(QLatin1Char('/')))
            current += next;
        else
            current += QLatin1Char('/') + next;
    }
    // The split dropped a trailing separator; "DATA/" must come back as "data/", not "data".
    if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

QString appFile(const QString& relative)
{
    QString rel = normalized(relative);
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return resolve(appPath() + QLatin1Char('/') + rel);
}

QString appFileNamed(const QString& relative, const QString& name)
{
    if (isPlainName(name))
        return appFile(relative);
    QString rel = relative;
    // Both separators are stripped here because normalized is not run on this path; those further
    // in stay as written.
    while (rel.startsWith(QLatin1Char('/')) || rel.startsWith(QLatin1Char('\\')))
        rel.remove(0, 1);
    return appPath() + QLatin1Char('/') + rel;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool isInside(const QString& path, const QString& folder)
{
    auto real = [](const QString& x) {
        const QFileInfo info(resolve(x));
        // Empty for a path that does not exist; its absolute form is then compared, with links not
        // followed.
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    const QString p = real(path);
    QString f = real(folder);
    // The closing separator keeps "/a/help2" from counting as inside "/a/help". The size check
    // below matters for the root, where path and folder are both "/".
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f) && p.size() > f.size();
}

AccessRecorder setAccessRecorder(AccessRecorder recorder)
{
    // After the swap the parameter holds the former recorder, which the caller can install again
    // later.
    std::swap(g_recorder, recorder);
    return recorder;
}

void noteAccess(Access access, const QString& path)
{
    if (g_recorder)
        g_recorder(access, path);
}

} // namespace Paths
