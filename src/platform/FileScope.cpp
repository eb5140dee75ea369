/*
 * Holds shared objects by type slot and key, file bytes by path, and the keys already reported,
 * for as long as a FileScope is alive. Scopes nest through a depth count, and the last one to end
 * empties all three stores. With no scope active, keep, keepAll and give do nothing, while find
 * and given return null.
 */
#include "platform/FileScope.h"

#include <QHash>
#include <QSet>

#include <vector>
#include <utility>

namespace {

struct Kept {
    int depth = 0;
    int quiet = 0;
    std::vector<QHash<QString, std::shared_ptr<void>>> made; // by type slot
    QSet<QString> reported;
    std::vector<QHash<QString, QByteArray>> given; // later gifts last
};

Kept& kept()
{
    static Kept k;
    return k;
}

} // namespace

FileScope::FileScope() { ++kept().depth; }

FileScope::~FileScope()
{
    if (--kept().depth == 0) {
        kept().made.clear();
        kept().reported.clear();
        kept().given.clear();
    }
}

bool FileScope::active() { return kept().depth > 0; }

FileScope::Quiet::Quiet() { ++kept().quiet; }

FileScope::Quiet::~Quiet() { --kept().quiet; }

bool FileScope::firstReport(const QString& key)
{
    Kept& k = kept();
    // Tested first and without recording the key, so a report silenced now can still be the first
    // one later.
    if (k.quiet > 0)
        return false;
    if (k.depth == 0)
        return true;
    if (k.reported.contains(key))
        return false;
    k.reported.insert(key);
    return true;
}

int FileScope::newTypeSlot()
{
    // Slots count up from 0 and are not reused, since they index the made vector.
    static int handedOut = 0;
    return handedOut++;
}

namespace {

QHash<QString, std::shared_ptr<void>>& tableOf(Kept& k, int type)
{
    // Grows on demand: slot 3 with one table present resizes to four.
    if (std::size_t(type) >= k.made.size())
        k.made.resize(std::size_t(type) + 1);
    return k.made[std::size_t(type)];
}

} // namespace

std::shared_ptr<void> FileScope::find(int type, const QString& key)
{
    Kept& k = kept();
    if (k.depth == 0 || std::size_t(type) >= k.made.size())
        return nullptr;
    return k.made[std::size_t(type)].value(key);
}

void FileScope::keep(int type, const QString& key, std::shared_ptr<void> made)
{
    Kept& k = kept();
    if (k.depth > 0)
        tableOf(k, type).insert(key, std::move(made));
}

void FileScope::keepAll(int type, const QHash<QString, std::shared_ptr<void>>& made)
{
    Kept& k = kept();
    if (k.depth == 0)
        return;
    QHash<QString, std::shared_ptr<void>>& into = tableOf(k, type);
    // An empty table takes over the whole hash, which Qt shares instead of copying entry by entry;
    // otherwise new entries replace those with equal keys.
    if (into.isEmpty()) {
        into = made;
        return;
    }
    for (auto it = made.constBegin(); it != made.constEnd(); ++it)
        into.insert(it.key(), it.value());
}

void FileScope::give(const QString& path, const QByteArray& bytes) { give(QHash<QString, QByteArray> {{path, bytes}}); }

void FileScope::give(const QHash<QString, QByteArray>& files)
{
    Kept& k = kept();
    if (k.depth > 0)
        k.given.push_back(files);
}

const QByteArray* FileScope::given(const QString& path)
{
    Kept& k = kept();
    if (k.depth == 0)
        return nullptr;
    // Walks from the newest gift back, so a path given twice yields the later bytes.
    for (auto layer = k.given.crbegin(); layer != k.given.crend(); ++layer) {
        const auto it = layer->constFind(path);
        // Points into the store, so it must not be used after the last scope ends.
        if (it != layer->constEnd())
            return &it.value();
    }
    return nullptr;
}
