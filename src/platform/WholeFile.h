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
#include <QHashFunctions>
#include <QString>
#include <functional>
#include <optional>

namespace WholeFile {

// Which file a read read: the same name may lead to another file later, and
// other names (a link, a path through another folder's link, a name in
// another letter case where the file system ignores it) to the same one.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};
inline size_t qHash(const Identity& file, size_t seed = 0) { return qHashMulti(seed, file.device, file.inode); }

struct Outcome {
    bool ok = false;
    // Why it failed ("Permission denied", "not a regular file", ...); empty
    // on success.
    QString reason;
    // The file was refused for being larger than the bound of the read.
    bool tooLarge = false;
    // The file a read from the disk read; none for bytes given in place of
    // the file's (FileScope::give).
    std::optional<Identity> file = std::nullopt;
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
