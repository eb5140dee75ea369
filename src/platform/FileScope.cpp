#include "platform/FileScope.h"

#include <QHash>

#include <map>
#include <utility>

namespace {

struct Kept {
    int depth = 0;
    std::map<std::type_index, QHash<QString, std::shared_ptr<void>>> made;
    QHash<QString, QByteArray> given;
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
        kept().given.clear();
    }
}

bool FileScope::active() { return kept().depth > 0; }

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

void FileScope::give(const QString& path, const QByteArray& bytes)
{
    Kept& k = kept();
    if (k.depth > 0)
        k.given.insert(path, bytes);
}

const QByteArray* FileScope::given(const QString& path)
{
    Kept& k = kept();
    if (k.depth == 0 || k.given.isEmpty())
        return nullptr;
    const auto it = k.given.constFind(path);
    return it == k.given.constEnd() ? nullptr : &it.value();
}
