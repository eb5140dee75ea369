#include "platform/FileScope.h"

#include <QHash>
#include <QSet>

#include <map>
#include <utility>

namespace {

struct Kept {
    int depth = 0;
    std::map<std::type_index, QHash<QString, std::shared_ptr<void>>> made;
    QSet<QString> reported;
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
    }
}

bool FileScope::active() { return kept().depth > 0; }

bool FileScope::firstReport(const QString& key)
{
    Kept& k = kept();
    if (k.depth == 0)
        return true;
    if (k.reported.contains(key))
        return false;
    k.reported.insert(key);
    return true;
}

std::shared_ptr<void> FileScope::find(std::type_index type, const QString& key)
{
    Kept& k = kept();
    if (k.depth == 0)
        return nullptr;
    const auto byType = k.made.find(type);
    if (byType == k.made.end())
        return nullptr;
    return byType->second.value(key);
}

void FileScope::keep(std::type_index type, const QString& key, std::shared_ptr<void> made)
{
    Kept& k = kept();
    if (k.depth > 0)
        k.made[type].insert(key, std::move(made));
}
