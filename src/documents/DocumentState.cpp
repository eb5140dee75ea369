#include "documents/DocumentState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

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

// The file a path names, as the readers and the writer reach it.
QString onDisk(const QString& path) { return QDir::cleanPath(QFileInfo(Paths::resolve(path)).absoluteFilePath()); }

} // namespace

FileFingerprint FingerprintOf(const QString& path, const QByteArray& bytes) { return {path, bytes}; }

DiskChange CompareWithDisk(const FileFingerprint& fingerprint)
{
    const QString path = onDisk(fingerprint.path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return DiskChange::Changed;
        struct stat folder {};
        const QByteArray folderPath = QFile::encodeName(QFileInfo(path).absolutePath());
        return ::stat(folderPath.constData(), &folder) == 0 && S_ISDIR(folder.st_mode) ? DiskChange::Deleted
                                                                                       : DiskChange::FolderGone;
    }
    if (S_ISDIR(st.st_mode))
        return DiskChange::FolderAtPath;
    if (qint64(st.st_size) != fingerprint.bytes.size())
        return DiskChange::Changed;
    // The same size: the bytes tell, whatever the time says (a touch or the
    // same bytes written again change the time alone; a change within the
    // clock's step keeps it).
    QByteArray bytes;
    if (!WholeFile::read(path, bytes, size_t(fingerprint.bytes.size()) + 1))
        return DiskChange::Changed;
    return bytes == fingerprint.bytes ? DiskChange::Same : DiskChange::Changed;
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
