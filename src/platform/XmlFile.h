#pragma once
// Loading XML files the program's way: a fresh document at each use, no
// validation and no external entities, element texts kept exactly as stored
// (a text of blanks survives), names matched exactly.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <strings.h>

namespace Xml {

// The program's load options. Whitespace-only text is kept where it is an
// element's only content, so "<Text> </Text>" reads " ". A document type
// declaration is kept as a node, so that a load can refuse it.
constexpr unsigned LoadOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// The message shown for a file that does not load.
QString loadFailureText();
// Shows loadFailureText for the file at path that did not load: once per
// operation (FileScope::firstReport), however often the operation meets it.
// The path is taken as the reader named it (appFile's or appFileNamed's
// result, as it was handed to load) and never resolved.
void reportLoadFailure(const QString& path);
// The message that names the file (Prompt::fileText): loadFailureText, the
// path as given (native separators) and, when given, what the program does
// without the file, each on a line of its own.
QString loadFailureTextNaming(const QString& path, const QString& without = QString());
// As reportLoadFailure (the same once per operation), with the message that
// names the file.
void reportLoadFailureNaming(const QString& path, const QString& without = QString());

// How deep elements may nest in a file the program reads. The program's own
// files nest a few levels; a deeper file is taken as one that does not load,
// so no walk over a file's contents ever goes deeper than this.
constexpr int MaxDepth = 256;

// True when no node of doc lies deeper than MaxDepth below the document.
bool withinDepth(const pugi::xml_document& doc);

// Parses the bytes [data, data + size) where they lie into doc (with
// `owned`, doc takes the buffer and frees it with pugixml's deallocation
// function; without, the caller keeps it alive as long as doc). True when
// the document is one the program reads: well formed, with one document
// element and no second one after it, without a document type declaration
// (no file the program writes or ships has one, and entity references it
// declares would be taken as plain text), without a character XML does not
// allow, as itself or as a character reference (the parser would take it, a
// NUL ending the text it stands in), without an element that gives one attribute
// twice (a reader would take the first) and nested no deeper than MaxDepth.
// On false doc is left empty. Every reader of the program's XML files parses
// through here.
// With `problem`, a refusal says why there, as what the document is ("not
// well-formed XML: " and the parser's message, "a document with a document
// type declaration, ..."), and the byte offset in data where it was found (-1
// where the refusal has no one place).
struct ParseProblem {
    QString message;
    qint64 offset = -1;
};
// The refusal parseInPlace gives for a NUL character in the bytes (a NUL
// byte in UTF-8 text), at the first one; nothing when they hold none.
std::optional<ParseProblem> nulCharacter(const char* data, size_t size);
// The refusal parseInPlace gives for a character XML does not allow that
// stands as itself in the bytes (as a NUL character does): a control
// character other than a tab, a line feed and a carriage return, a surrogate
// (in UTF-8 its three bytes, in UTF-16 one not in a pair), U+FFFE or U+FFFF;
// at the first one, named (nonXmlCharacterName); nothing when they hold
// none.
std::optional<ParseProblem> nonXmlCharacter(const char* data, size_t size);
// How a message names a character XML does not allow: "a control character
// (U+0001)", "a surrogate (U+D800)", "a noncharacter (U+FFFE)".
QString nonXmlCharacterName(char32_t c);
// The first character of text that XML does not allow, a lone surrogate
// being itself; nothing when it holds none. No file can hold it.
std::optional<char32_t> firstNonXmlCharacter(QStringView text);
// How a refusal of such a text names the character: "a control character
// (U+0001), which a configuration file cannot hold". The rename, the value
// edit and the save say it so.
QString unsavableCharacterText(char32_t c);
bool parseInPlace(pugi::xml_document& doc, char* data, size_t size, bool owned, unsigned options = LoadOptions,
                  ParseProblem* problem = nullptr);

// The line and the column (both counted from 1) of a byte offset in a text's
// UTF-8 bytes, as an editor shows them: lines end in LF, CR LF or CR, a
// column is a character. An offset past the end counts to the end.
struct TextPlace {
    qint64 line;
    qint64 column;
};
TextPlace placeOf(const char* data, size_t size, size_t offset);

// Loads path (resolved below the program folder's rules). Returns false when
// the file is missing, unreadable, not a regular file (a folder, a FIFO, a
// device is never waited on), or not one parseInPlace takes; shows nothing.
// The file's bytes are read once and parsed where they lie.
bool load(pugi::xml_document& doc, const QString& path, unsigned options = LoadOptions);

// As load(), but a failure shows the message that names the file and what
// the program does without it (loadFailureTextNaming(path, without)) with
// an OK button under the application's title, whatever the error switch
// holds, once per operation (reportLoadFailureNaming).
bool loadOrReport(pugi::xml_document& doc, const QString& path, const QString& without, unsigned options = LoadOptions);

// Whether a node's name (pugixml's name(): "" for none) is `name`; a node
// without a name is named nothing. The first characters are compared before
// the rest: in a walk most names differ there, and a whole comparison per
// node is the dearest part of a walk in the sanitized and instrumented
// builds.
inline bool isNamed(const char* own, const char* name)
{
    return own[0] == name[0] && own[0] != '\0' && std::strcmp(own + 1, name + 1) == 0;
}
// As isNamed, with the letters compared in any letter case (`name` begins
// with a letter): how a configuration file's parts are found.
inline bool isNamedInAnyCase(const char* own, const char* name)
{
    return (own[0] | 0x20) == (name[0] | 0x20) && own[0] != '\0' && ::strcasecmp(own + 1, name + 1) == 0;
}
// The first child of node named `name`, and the first sibling after node
// named `name` (of any type, as pugixml's child(name) and
// next_sibling(name)); null when none.
inline pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    pugi::xml_node c = node.first_child();
    while (c && !isNamed(c.name(), name))
        c = c.next_sibling();
    return c;
}
inline pugi::xml_node nextSibling(const pugi::xml_node& node, const char* name)
{
    pugi::xml_node c = node.next_sibling();
    while (c && !isNamed(c.name(), name))
        c = c.next_sibling();
    return c;
}

// The text of an element's first text child, exactly as stored.
QString text(const pugi::xml_node& node);
// The text of a named child of node, exactly as stored ("" when missing).
QString childText(const pugi::xml_node& node, const char* name);
// All text below node, concatenated in document order.
QString innerText(const pugi::xml_node& node);
// The whole text of an element that holds text alone: its one text child
// as stored, without a copy, or, where a comment, a processing instruction
// or a CDATA section splits the text, the pieces joined in `joined` (what
// is returned then points there). "" for an empty element; null when the
// element holds an element.
const char* wholeText(const pugi::xml_node& element, std::string& joined);

// Every element named `name` below `node` (not node itself), in document
// order. With searchInsideMatches false, the content of a matching element
// is not searched for further matches.
QVector<pugi::xml_node> elementsNamed(const pugi::xml_node& node, const char* name, bool searchInsideMatches = true);
// The same walk as elementsNamed(root, name, false), a match at a time: the
// next element named `name`, null at the end. `next` starts as
// root.first_child() and keeps where the walk goes on.
pugi::xml_node nextElementNamed(const pugi::xml_node& root, pugi::xml_node& next, const char* name);

// UTF-8 for pugixml.
inline std::string utf8(const QString& s) { return s.toStdString(); }
inline QString qstr(const char* s) { return QString::fromUtf8(s); }

// The scan a parse makes of a document's UTF-8 bytes for characters XML
// does not allow, a block of SuspectBlock bytes at a time: each returns the
// start of the first block from `from` on that holds a control character
// other than a tab, a line feed or a carriage return, or 0xED or 0xEF (a
// lead byte of a surrogate or of U+FFFE, U+FFFF), else the first place,
// whole blocks from `from`, where fewer than SuspectBlock bytes are left.
// nextSuspectBlock takes the wide scan
// where the machine has it, the portable one elsewhere; both are named so
// that each can be held to the other on any machine.
namespace Scan {
constexpr size_t SuspectBlock = 128;
size_t nextSuspectBlock(const unsigned char* b, size_t size, size_t from);
size_t nextSuspectBlockPortable(const unsigned char* b, size_t size, size_t from);
// The portable scan where the machine has no wide one.
size_t nextSuspectBlockWide(const unsigned char* b, size_t size, size_t from);
bool wideScanAvailable();
} // namespace Scan

} // namespace Xml

// The text of a required child element of a record; a missing child is a
// failure ("Record without element" and its name).
QString RequiredChild(const pugi::xml_node& record, const char* name);
// The same text as stored (UTF-8), read in place.
const char* RequiredChildValue(const pugi::xml_node& record, const char* name);
QString RequiredChild(const pugi::xml_node& record, const QString& name);

// Fails unless `r` can stand as the right-hand side of a query predicate
// ("[" field "=" r "]").
void CheckQueryOperand(const QString& field, QStringView r);

// An XML document parsed in place from the bytes of its file, which it keeps.
// Loaded with the program's options (Xml::LoadOptions); a file that does not
// load for Xml::load does not load here.
struct XmlFileDocument {
    // For a reader that reads the file itself and parses doc in place in
    // these bytes; load() leaves it empty (the document keeps the bytes it
    // reads).
    QByteArray bytes;
    pugi::xml_document doc;
    bool load(const QString& path);
    // Parses doc in a copy of `read`, a file's bytes as a reader read them,
    // kept in bytes: it loads exactly where load() of the file holding them
    // would.
    bool parse(const QByteArray& read);
    bool loaded() const { return bool(doc.document_element()); }
};

namespace Xml {

// The file at path parsed for the running operation: within an open
// FileScope (platform/FileScope.h) the first request parses it and the
// operation's later requests share that parse; outside one every request
// parses it afresh. Never null; loaded() tells whether the file loaded. What
// is shared must not be changed.
std::shared_ptr<XmlFileDocument> parsedFile(const QString& path);

} // namespace Xml
