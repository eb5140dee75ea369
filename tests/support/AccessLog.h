#pragma once
// What the path layer looks at, lists and opens while a test runs, through
// its access recorder (Paths::setAccessRecorder).
#include "platform/Paths.h"

#include <QDir>
#include <QStringList>
#include <QVector>
#include <algorithm>

// Every file-system access of the path layer while it lives.
class AccessLog {
public:
    AccessLog()
    {
        previous_ = Paths::setAccessRecorder([this](Paths::Access a, const QString& path) {
            seen.push_back({a, path, QDir::cleanPath(path)});
        });
    }
    ~AccessLog() { Paths::setAccessRecorder(previous_); }
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // The accesses whose path, as the system follows it, lies outside
    // folder; the walk down to folder (a look at each folder above it) is
    // not counted.
    QStringList outside(const QString& folder) const
    {
        QStringList out;
        for (const Seen& s : seen) {
            const bool inside = s.cleaned == folder || s.cleaned.startsWith(folder + QLatin1Char('/'));
            const bool above = s.cleaned == QLatin1String("/") || folder.startsWith(s.cleaned + QLatin1Char('/'));
            if (!inside && !(above && s.access == Paths::Access::LookedAt))
                out << QStringLiteral("%1 %2").arg(kind(s.access), s.path);
        }
        return out;
    }
    // The accesses through a path written below folder that the system
    // follows out of it ("folder/../x"), and those of anything inside one
    // of the decoy folders.
    QStringList escapingFrom(const QString& folder, const QStringList& decoys = {}) const
    {
        QStringList out;
        const QString prefix = folder + QLatin1Char('/');
        for (const Seen& s : seen) {
            const QString written = QString(s.path).replace(QLatin1Char('\\'), QLatin1Char('/'));
            const bool below = written.startsWith(prefix, Qt::CaseInsensitive);
            const bool inside = s.cleaned.compare(folder, Qt::CaseInsensitive) == 0
                                || s.cleaned.startsWith(prefix, Qt::CaseInsensitive);
            bool decoy = false;
            for (const QString& d : decoys)
                decoy = decoy || s.cleaned == d || s.cleaned.startsWith(d + QLatin1Char('/'));
            if ((below && !inside) || decoy)
                out << QStringLiteral("%1 %2").arg(kind(s.access), s.path);
        }
        return out;
    }
    bool opened() const
    {
        return std::any_of(seen.cbegin(), seen.cend(), [](const Seen& s) { return s.access == Paths::Access::Opened; });
    }

private:
    static const char* kind(Paths::Access a)
    {
        return a == Paths::Access::Listed ? "listed" : a == Paths::Access::Opened ? "opened" : "looked at";
    }
    struct Seen {
        Paths::Access access;
        QString path, cleaned;
    };
    QVector<Seen> seen;
    Paths::AccessRecorder previous_;
};
