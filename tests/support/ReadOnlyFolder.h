#pragma once
// A read-only installation for a test, also where the tests run as root.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

// The installation as a user who may not write in it sees it: every folder
// and file readable, one folder (the session log's, the INI file's) not
// writable. Root, whom no permission stops, takes an ordinary user's
// file-system identity for it (this thread only) until the end of the test.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString& root, const QString& folder) : folder_(folder)
    {
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QFile::setPermissions(root, readable | enter | QFile::WriteOwner);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (!entry.isSymLink())
                QFile::setPermissions(entry.filePath(),
                                      readable | QFile::WriteOwner | (entry.isDir() ? enter : QFile::Permissions()));
        }
        QFile::setPermissions(folder, readable | enter);
        if (::geteuid() == 0) {
            ::setfsuid(Nobody);
            asNobody_ = ::setfsuid(Nobody) == Nobody;
        }
    }
    ~ReadOnlyFolder()
    {
        if (asNobody_)
            ::setfsuid(0);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // True when the folder really refuses a new file.
    bool refusesWrites() const
    {
        QFile probe(folder_ + "/probe");
        const bool written = probe.open(QIODevice::WriteOnly);
        if (written)
            probe.remove();
        return !written;
    }
    static constexpr uid_t Nobody = 65534;

private:
    QString folder_;
    bool asNobody_ = false;
};
