#include "documents/DocumentState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include <cerrno>
#include <sys/stat.h>

DocumentState& Documents() { return LayerState<DocumentState>(); }

namespace {

// The caption's part before the first " - ", followed by the suffix.
void setCaptionSuffix(const QString& suffix)
{
    State().file.CaptionFileSuffix = suffix;
    const auto& host = Documents().host;
    QString caption = CallHook(host.caption, "caption");
    const int cut = caption.indexOf(QLatin1String(" - "));
    if (cut >= 0)
        caption.truncate(cut);
    CallHook(host.setCaption, "setCaption", caption + suffix);
}

QByteArray hashOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The file a path names, as the readers and the writer reach it.
QString onDisk(const QString& path) { return QDir::cleanPath(QFileInfo(Paths::resolve(path)).absoluteFilePath()); }

qint64 modifiedNsOf(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

} // namespace

FileFingerprint FingerprintOf(const QString& path, const QByteArray& bytes)
{
    FileFingerprint f;
    f.path = path;
    f.size = bytes.size();
    f.hash = hashOf(bytes);
    struct stat st {};
    if (::stat(QFile::encodeName(onDisk(path)).constData(), &st) == 0)
        f.modifiedNs = modifiedNsOf(st);
    return f;
}

DiskChange CompareWithDisk(const FileFingerprint& fingerprint)
{
    const QString path = onDisk(fingerprint.path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DiskChange::Deleted : DiskChange::Changed;
    if (qint64(st.st_size) != fingerprint.size || modifiedNsOf(st) != fingerprint.modifiedNs)
        return DiskChange::Changed;
    // Same size and time: the bytes tell (a change within the clock's step).
    QByteArray bytes;
    if (!WholeFile::read(path, bytes, size_t(fingerprint.size) + 1))
        return DiskChange::Changed;
    return hashOf(bytes) == fingerprint.hash ? DiskChange::Same : DiskChange::Changed;
}

bool IsFingerprintOf(const FileFingerprint& fingerprint, const QString& path)
{
    return !fingerprint.path.isEmpty() && !path.isEmpty() && onDisk(fingerprint.path) == onDisk(path);
}

void ShowFileInCaption(const QString& path) { setCaptionSuffix(QStringLiteral(" - ") + QFileInfo(path).fileName()); }

void ForgetConfigurationFile()
{
    State().file.ConfigurationPath.clear();
    Documents().OwnFile = {};
    setCaptionSuffix(QString());
}
