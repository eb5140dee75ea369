#include "platform/KeptParse.h"

#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QHash>

namespace {

struct Kept {
    std::shared_ptr<XmlFileDocument> parse;
    WholeFile::Stamp stamp;
};

// By the path the file's name resolved to.
QHash<QString, Kept>& keptParses()
{
    static QHash<QString, Kept> kept;
    return kept;
}

} // namespace

std::shared_ptr<XmlFileDocument> Xml::keptParse(const QString& path)
{
    if (!FileScope::active())
        return Xml::parsedFile(path);
    const QString resolved = Paths::resolve(path);
    return FileScope::shared<XmlFileDocument>(resolved, [&] {
        QHash<QString, Kept>& kept = keptParses();
        if (const auto it = kept.constFind(resolved); it != kept.cend()) {
            if (!FileScope::given(resolved) && WholeFile::stampOf(resolved) == it->stamp)
                return it->parse;
            kept.erase(it);
        }
        std::shared_ptr<XmlFileDocument> parse = Xml::parsedFile(resolved);
        if (parse->loaded() && parse->stamp)
            kept.insert(resolved, {parse, *parse->stamp});
        return parse;
    });
}
