#include "platform/WholeFile.h"

#include "platform/FileScope.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {
namespace {

// Links are followed at most this deep (the system's own limit).
constexpr int MaxLinkDepth = 40;
// The random part of a temporary file's name.
constexpr int TempRandomLength = 6;

Outcome failed(const QString& reason) { return Outcome {false, reason}; }

Outcome failedErrno(int error) { return failed(QString::fromLocal8Bit(std::strerror(error))); }
Outcome failedTooLarge()
{
    Outcome o = failedErrno(EFBIG);
    o.tooLarge = true;
    return o;
}
Outcome failedType(mode_t mode)
{
    return S_ISDIR(mode) ? failedErrno(EISDIR) : failed(QStringLiteral("not a regular file"));
}

// A file descriptor that is closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result.
    int close()
    {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Follows symbolic links from path to the file they end in (which may not
// exist yet). Sets errno and returns a null array on failure.
QByteArray followLinks(const QByteArray& path)
{
    QByteArray target = path;
    for (int depth = 0;; ++depth) {
        struct stat st {};
        if (::lstat(target.constData(), &st) != 0)
            return errno == ENOENT ? target : QByteArray();
        if (!S_ISLNK(st.st_mode))
            return target;
        if (depth == MaxLinkDepth) {
            errno = ELOOP;
            return QByteArray();
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(target.constData(), buffer, sizeof buffer);
        if (n < 0)
            return QByteArray();
        const QByteArray link(buffer, n);
        target = link.startsWith('/') ? link : folderOf(target) + '/' + link;
    }
}

// The temporary files of a target "name" are ".name.saving-" and six
// letters or digits, beside the target. A long name is cut so that the
// temporary name stays within the system's limit, and a digest of the whole
// name follows the cut: two long names that begin alike never share a
// pattern, so a save never takes another file's temporary file for its own.
constexpr qsizetype LongName = 200;
QByteArray tempPrefix(const QByteArray& name)
{
    if (name.size() <= LongName)
        return '.' + name + ".saving-";
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16);
    return '.' + name.left(LongName - 20) + '~' + digest + ".saving-";
}

bool isTempOf(const char* entry, const QByteArray& prefix)
{
    const size_t length = std::strlen(entry);
    if (length != size_t(prefix.size()) + TempRandomLength
        || std::strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (size_t i = size_t(prefix.size()); i < length; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes the temporary files that earlier saves of this target left
// behind. A save in progress holds a lock on its temporary file, so only
// the files of saves that ended without finishing are removed; only the
// user's own regular files are touched.
void removeLeftovers(const QByteArray& folder, const QByteArray& name)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = tempPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempOf(entry->d_name, prefix))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

// Creates a new temporary file beside the target; returns its descriptor
// and name, or -1 with errno set.
int createTemp(const QByteArray& folder, const QByteArray& name, mode_t mode, QByteArray& tempPath)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray prefix = folder + '/' + tempPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix;
        for (int i = 0; i < TempRandomLength; ++i)
            tempPath += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Writes the temporary file whole and renames it over target. The
// temporary file is removed on any failure.
Outcome replace(const QByteArray& target, const struct stat* existing, const QByteArray& bytes)
{
    const QByteArray folder = folderOf(target);
    const QByteArray name = nameOf(target);
    removeLeftovers(folder, name);

    QByteArray tempPath;
    // Private while it is written; an existing target's mode is put on last.
    Fd fd(createTemp(folder, name, existing ? 0600 : 0666, tempPath));
    if (fd.get() < 0)
        return failedErrno(errno);
    // Marks the file as in use, so that another save's clean-up leaves it.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);

    const auto fail = [&](int error) {
        ::unlink(tempPath.constData());
        return failedErrno(error);
    };
    if (!writeAll(fd.get(), bytes))
        return fail(errno);
    if (existing) {
        // The owner and group may only be kept where the system allows it
        // (always for the owner's own file); the mode must be kept.
        [[maybe_unused]] const int ownerKept = ::fchown(fd.get(), existing->st_uid, existing->st_gid);
        if (::fchmod(fd.get(), existing->st_mode & 07777) != 0)
            return fail(errno);
    }
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (::rename(tempPath.constData(), target.constData()) != 0)
        return fail(errno);
    fd.close();
    // The rename itself reaches the disk with the folder.
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return Outcome {true, QString()};
}

} // namespace

Outcome read(const QString& path, const std::function<char*(size_t)>& resize, size_t& size, size_t largest)
{
    size = 0;
    if (path.isEmpty())
        return failed(QStringLiteral("no file name"));
    // Bytes given for the file within the running operation are read in
    // place of the file's.
    if (const QByteArray* given = FileScope::given(path)) {
        if (size_t(given->size()) > largest)
            return failedTooLarge();
        char* buffer = resize(size_t(given->size()) + 1);
        if (!buffer)
            return failedErrno(ENOMEM);
        std::memcpy(buffer, given->constData(), size_t(given->size()));
        size = size_t(given->size());
        return Outcome {true, QString()};
    }
    Paths::noteAccess(Paths::Access::Opened, path);
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return failedErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return failedErrno(errno);
    if (!S_ISREG(st.st_mode))
        return failedType(st.st_mode);
    // Too large a file is refused at once: it is never read, so it costs
    // neither the time nor the memory of a read.
    if (st.st_size > 0 && std::uintmax_t(st.st_size) > std::uintmax_t(largest))
        return failedTooLarge();
    // Room for the size the file has and a byte more, so that the read that
    // finds its end needs no more; a file that grows meanwhile is read on to
    // its end.
    size_t capacity = size_t(std::max<off_t>(st.st_size, 0)) + 1;
    char* buffer = resize(capacity);
    for (;;) {
        if (!buffer)
            return failedErrno(ENOMEM);
        if (size == capacity) {
            capacity *= 2;
            buffer = resize(capacity);
            continue;
        }
        const ssize_t n = ::read(fd.get(), buffer + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failedErrno(errno);
        if (n == 0)
            break;
        size += size_t(n);
        if (size > largest)
            return failedTooLarge();
    }
    return Outcome {true, QString(), false, Identity {quint64(st.st_dev), quint64(st.st_ino)}};
}

Outcome read(const QString& path, QByteArray& bytes, size_t largest)
{
    bytes.clear();
    size_t size = 0;
    const Outcome outcome = read(
        path,
        [&](size_t n) {
            bytes.resize(qsizetype(n));
            return bytes.data();
        },
        size, largest);
    bytes.resize(outcome ? qsizetype(size) : 0);
    return outcome;
}

Outcome write(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return failed(QStringLiteral("no file name"));
    const QByteArray target = followLinks(QFile::encodeName(path));
    if (target.isNull())
        return failedErrno(errno);
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return failedErrno(errno);
        return replace(target, nullptr, bytes);
    }
    if (!S_ISREG(st.st_mode))
        return failedType(st.st_mode);
    // The rename would replace a file the user may not write as long as the
    // folder allows it: the file's own protection is asked first.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failedErrno(errno);
    return replace(target, &st, bytes);
}

} // namespace WholeFile
