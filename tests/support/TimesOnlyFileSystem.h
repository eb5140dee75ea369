#pragma once
// A file system whose change time tells nothing of its own (a FUSE or sshfs
// mount; vfat keeps it equal to the modification time), for the program's
// reads: while a TimesOnlyFileSystem lives, stat and fstat give every file's
// modification time as its change time. A file whose bytes are written
// again in place under its old size and modification time then looks
// unchanged by everything a stat tells.
#include <QByteArray>
#include <QString>

class TimesOnlyFileSystem {
public:
    TimesOnlyFileSystem();
    ~TimesOnlyFileSystem();
    TimesOnlyFileSystem(const TimesOnlyFileSystem&) = delete;
    TimesOnlyFileSystem& operator=(const TimesOnlyFileSystem&) = delete;

    // Sets the modification time of the file at path an hour back, long
    // before any read of it. False on failure.
    static bool ageFile(const QString& path);
    // Writes bytes into the file at path in place (the same file, truncated
    // and written) and puts its modification time back as it was: as
    // `cp -p` or `rsync -t` over it. False on failure.
    static bool rewriteKeepingTimes(const QString& path, const QByteArray& bytes);
};
