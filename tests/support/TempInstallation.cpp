/*
 * Gives a test its own installation folder and points CONFIGURATOR_HOME at it until the object is
 * destroyed, when the earlier environment comes back. The constructor copies the sample data
 * unless told not to, and the other methods work on paths below that folder. The variable belongs
 * to the whole process, so objects that overlap must end in reverse order of creation.
 */
#include "support/TempInstallation.h"

#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + base.relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            // QFile::copy does not overwrite, so a file already present at the target makes the
            // whole copy fail.
            if (!QFile::copy(src, dst))
                return false;
            // The copy takes over the source's permissions; without this, a read-only checkout
            // would give files that a test cannot rewrite.
            QFile::setPermissions(dst, QFile::permissions(dst) | QFileDevice::WriteOwner);
        }
    }
    return true;
}

QString TempInstallation::sourceData() { return QStringLiteral(CONFIGURATOR_SOURCE_DATA); }

QString TempInstallation::fixtures() { return QStringLiteral(CONFIGURATOR_TEST_FIXTURES); }

QString TempInstallation::testsFolder(const QString& relative)
{
    return QStringLiteral(CONFIGURATOR_TEST_FIXTURES "/../") + relative;
}

QString TempInstallation::madeUp()
{
#ifdef CONFIGURATOR_MADEUP_DIR
    return QStringLiteral(CONFIGURATOR_MADEUP_DIR);
#else
    return QString();
#endif
}

TempInstallation::TempInstallation(bool copyData)
{
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    hadHome_ = qEnvironmentVariableIsSet("CONFIGURATOR_HOME");
    previousHome_ = qgetenv("CONFIGURATOR_HOME");
    ok_ = dir_.isValid();
    if (ok_ && copyData)
        ok_ = copyTree(sourceData(), dir_.path() + QStringLiteral("/data"));
    // Set even when the copy failed, so a test checks ok() before relying on the data.
    qputenv("CONFIGURATOR_HOME", dir_.path().toLocal8Bit());
    Paths::setAppPathOverride(QString());
}

TempInstallation::~TempInstallation()
{
    if (hadHome_)
        qputenv("CONFIGURATOR_HOME", previousHome_);
    else
        qunsetenv("CONFIGURATOR_HOME");
}

QString TempInstallation::path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

QString TempInstallation::write(const QString& relative, const QByteArray& content) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return p;
}

bool TempInstallation::linkFilesToSamples() const
{
    for (const QString& folder : {QStringLiteral("/data/Drivers"), QStringLiteral("/data/core")}) {
        QDirIterator it(root() + folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Skips the root and the five characters of "/data": with root "/tmp/x",
            // "/tmp/x/data/core/a.xml" leaves "/core/a.xml" to append to the sample folder.
            const QString sample = sourceData() + path.mid(root().size() + 5);
            // The copy has to go first, since a link cannot be created under a name that exists.
            if (!QFile::remove(path) || !QFile::link(sample, path))
                return false;
        }
    }
    return true;
}
