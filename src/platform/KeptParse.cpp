#include "platform/KeptParse.h"

#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QHash>

namespace {

struct Kept {
    std::shared_ptr<XmlFileDocument> parse;
    // The bytes it was parsed from, as read (the parse's own are parsed in).
    QByteArray read;
    // The path its file was read by, resolved, when it was parsed.
    QString path;
};

// By the file read, whatever name led to it.
QHash<WholeFile::Identity, Kept>& keptParses()
{
    static QHash<WholeFile::Identity, Kept> kept;
    return kept;
}

// The file at path (resolved) parsed anew or taken from the run's parse of
// the same file where it holds the same bytes now.
std::shared_ptr<XmlFileDocument> parseOrKept(const QString& path)
{
    // Bytes given in place of the file's are never kept.
    if (FileScope::given(path))
        return Xml::parsedFile(path);
    QByteArray read;
    const WholeFile::Outcome outcome = WholeFile::read(path, read);
    auto parse = std::make_shared<XmlFileDocument>();
    if (!outcome || !outcome.file)
        return parse; // does not load
    QHash<WholeFile::Identity, Kept>& kept = keptParses();
    if (const auto it = kept.constFind(*outcome.file); it != kept.cend() && it->read == read)
        return it->parse;
    // The name led to another file before, or the file held other bytes:
    // what was kept for it then serves no one.
    kept.removeIf([&](const QHash<WholeFile::Identity, Kept>::iterator& k) { return k->path == path; });
    kept.remove(*outcome.file);
    if (parse->parse(read))
        kept.insert(*outcome.file, {parse, std::move(read), path});
    return parse;
}

} // namespace

std::shared_ptr<XmlFileDocument> Xml::keptParse(const QString& path)
{
    if (!FileScope::active())
        return Xml::parsedFile(path);
    const QString resolved = Paths::resolve(path);
    return FileScope::shared<XmlFileDocument>(resolved, [&] { return parseOrKept(resolved); });
}

qsizetype Xml::keptParseCount() { return keptParses().size(); }
