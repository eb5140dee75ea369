#pragma once
// Reading and writing a user's file whole, the safe way.
//
// Reading takes regular files only: a FIFO, a folder or a device named as a
// file is refused at once, never waited on.
//
// Writing never loses the old file and never goes round its protection:
// - the new bytes go to a temporary file beside the target, which is flushed
//   to the disk and then renamed over the target; any failure leaves the
//   target as it was and removes the temporary file;
// - a target the user may not write (a read-only file, another user's file)
//   is refused, even where the folder would allow the rename;
// - a symbolic link is followed: its target gets the new bytes and the link
//   stays a link;
// - an existing target keeps its mode (and its owner and group where the
//   system allows); a new file gets the mode the user's umask gives;
// - a target that is not a regular file (a folder, a FIFO, a device) is
//   refused;
// - a temporary file left by a save that was killed before its rename is
//   removed by the next save of the same file.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace WholeFile {

// Which file a read read, and as it stood then: a later change of its
// contents, or another file put in its place, gives another stamp.
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const Stamp&) const = default;
};

// The stamp the file at path (as the readers name it) has now, links
// followed; none when the system cannot say.
std::optional<Stamp> stampOf(const QString& path);

struct Outcome {
    bool ok = false;
    // Why it failed ("Permission denied", "not a regular file", ...); empty
    // on success.
    QString reason;
    // The file was refused for being larger than the bound of the read.
    bool tooLarge = false;
    // A file read from the disk whose last change lies at least two seconds
    // before the read: its stamp as the read found it, so that a reader that
    // keeps what it made of the bytes can tell later, by stampOf, that the
    // file is still the one read. None for bytes given in place of the
    // file's, and for a file changed just before, whose next change could
    // fall within the same tick of the system's file times.
    std::optional<Stamp> stamp = std::nullopt;
    explicit operator bool() const { return ok; }
};

// No bound on the size of a file read.
constexpr size_t Unbounded = size_t(-1);

// Reads the whole of the regular file at path into bytes. A file larger than
// `largest` bytes is refused ("File too large") before any of it is read,
// and so is one that grows past it while it is read.
Outcome read(const QString& path, QByteArray& bytes, size_t largest = Unbounded);

// The same into storage the caller keeps: resize(n) makes room for n bytes,
// keeping the bytes it held, and returns where they start (null when it
// cannot). On success size is the number of bytes read.
Outcome read(const QString& path, const std::function<char*(size_t)>& resize, size_t& size, size_t largest = Unbounded);

// Replaces the contents of the file at path with bytes (see above).
Outcome write(const QString& path, const QByteArray& bytes);

} // namespace WholeFile
