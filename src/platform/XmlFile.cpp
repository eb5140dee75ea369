#include "platform/XmlFile.h"

#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/WholeFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// A node as a walk over a document parsed in place meets it: the node, its
// type (node_null for none) and where it stands in the bytes it was parsed
// from (its name for an element, its text for the others; null when that
// is not within [begin, end)). Each accessor is a call into the library:
// a walk asks each node once.
struct Placed {
    pugi::xml_node node;
    pugi::xml_node_type type;
    const char* start;
};
[[gnu::always_inline]] inline Placed place(const pugi::xml_node& n, const char* begin, const char* end)
{
    const pugi::xml_node_type type = n.type();
    if (type == pugi::node_null)
        return {n, type, nullptr};
    const char* p = type == pugi::node_element ? n.name() : n.value();
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const bool within = at >= reinterpret_cast<std::uintptr_t>(begin) && at < reinterpret_cast<std::uintptr_t>(end);
    return {n, type, within ? p : nullptr};
}

// The regular file at path (resolved) read whole into a buffer of
// pugixml's and parsed there; the document keeps the buffer.
bool parseFile(pugi::xml_document& doc, const QString& path, unsigned options)
{
    doc.reset();
    const auto allocate = pugi::get_memory_allocation_function();
    const auto deallocate = pugi::get_memory_deallocation_function();
    char* buffer = nullptr;
    size_t held = 0;
    const auto resize = [&](size_t n) {
        char* grown = static_cast<char*>(allocate(n));
        if (grown && buffer)
            std::memcpy(grown, buffer, std::min(held, n));
        if (buffer)
            deallocate(buffer);
        buffer = grown;
        held = grown ? n : 0;
        return grown;
    };
    size_t used = 0;
    const WholeFile::Outcome read = WholeFile::read(path, resize, used);
    if (!read || used == 0) {
        if (buffer)
            deallocate(buffer);
        return false;
    }
    // The document frees the buffer from here on, whether it parses or not.
    return Xml::parseInPlace(doc, buffer, used, true, options);
}

// A character XML allows in a document.
bool xmlCharacter(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// A document's bytes in the code units the parser reads them in: UTF-16
// and UTF-32 by their byte order mark or first character, else bytes.
struct CodeUnits {
    const unsigned char* b;
    size_t size;
    size_t width = 1;
    bool bigEndian = false;

    CodeUnits(const char* data, size_t n) : b(reinterpret_cast<const unsigned char*>(data)), size(n)
    {
        const auto starts = [&](std::initializer_list<unsigned char> head) {
            size_t i = 0;
            for (const unsigned char h : head)
                if (i >= size || b[i++] != h)
                    return false;
            return true;
        };
        if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
            width = 4, bigEndian = true;
        else if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
            width = 4;
        else if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C}))
            width = 2, bigEndian = true;
        else if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00}))
            width = 2;
    }
    size_t units() const { return size / width; }
    std::uint32_t unit(size_t i) const
    {
        std::uint32_t u = 0;
        for (size_t k = 0; k < width; ++k)
            u |= std::uint32_t(b[i * width + k]) << (8 * (bigEndian ? width - 1 - k : k));
        return u;
    }
    // The next unit c from unit i on (units() when none); in bytes (the
    // common case) found fast.
    size_t next(size_t i, unsigned char c) const
    {
        if (width == 1) {
            const void* at = i < size ? std::memchr(b + i, c, size - i) : nullptr;
            return at ? size_t(static_cast<const unsigned char*>(at) - b) : units();
        }
        while (i < units() && unit(i) != c)
            ++i;
        return i;
    }
};

// The byte offset of the first character reference ("&#0;", "&#x1;") in
// the bytes of a document to a character that XML does not allow, and that
// character; nothing when there is none. The parser would take it: a
// reference to U+0000 would end the text it stands in there, silently.
struct NonXmlReference {
    size_t offset;
    std::uint32_t character;
};
std::optional<NonXmlReference> nonXmlCharacterReference(const char* data, size_t size)
{
    const CodeUnits text(data, size);
    const size_t units = text.units();
    const size_t width = text.width;
    const auto unit = [&](size_t i) { return text.unit(i); };
    const auto nextAmpersand = [&](size_t i) { return text.next(i, '&'); };
    for (size_t i = nextAmpersand(0); i < units; i = nextAmpersand(i + 1)) {
        size_t j = i + 1;
        if (j >= units || unit(j) != '#')
            continue;
        const bool hex = ++j < units && unit(j) == 'x';
        j += hex ? 1 : 0;
        const size_t digits = j;
        std::uint32_t c = 0;
        for (; j < units; ++j) {
            const std::uint32_t d = unit(j);
            const int v = d >= '0' && d <= '9'          ? int(d - '0')
                          : hex && d >= 'a' && d <= 'f' ? int(d - 'a' + 10)
                          : hex && d >= 'A' && d <= 'F' ? int(d - 'A' + 10)
                                                        : -1;
            if (v < 0)
                break;
            // Past the last character a reference stays past it.
            c = std::min<std::uint32_t>(c * (hex ? 16 : 10) + std::uint32_t(v), 0x110000);
        }
        if (j > digits && j < units && unit(j) == ';' && !xmlCharacter(c))
            return NonXmlReference {i * width, c};
    }
    return std::nullopt;
}

// A character XML does not allow that stands as itself in a document's
// bytes: the offset of its first byte (of its code unit in UTF-16 and
// UTF-32) and the character.
struct RawNonXml {
    size_t offset;
    std::uint32_t character;
};

// The character XML does not allow that begins at byte i of UTF-8 text: a
// control character other than a tab, a line feed or a carriage return, a
// surrogate's three bytes (0xED 0xA0..0xBF ..), or U+FFFE or U+FFFF (0xEF
// 0xBF 0xBE or 0xBF). Nothing at any other byte.
std::optional<std::uint32_t> nonXmlUtf8At(const unsigned char* b, size_t size, size_t i)
{
    const unsigned char x = b[i];
    if (x < 0x20)
        return x == '\t' || x == '\n' || x == '\r' ? std::nullopt : std::optional<std::uint32_t>(x);
    if (x == 0xED && i + 1 < size && b[i + 1] >= 0xA0 && b[i + 1] <= 0xBF)
        return 0xD000 | std::uint32_t(b[i + 1] & 0x3F) << 6 | (i + 2 < size ? std::uint32_t(b[i + 2] & 0x3F) : 0);
    if (x == 0xEF && i + 2 < size && b[i + 1] == 0xBF && (b[i + 2] == 0xBE || b[i + 2] == 0xBF))
        return 0xFFFE | std::uint32_t(b[i + 2] & 1);
    return std::nullopt;
}

} // namespace

namespace Xml::Scan {

// Every byte of every document the program reads passes here: the blocks
// are looked at a vector at a time.
size_t nextSuspectBlockPortable(const unsigned char* b, size_t size, size_t from)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using Marks = signed char __attribute__((vector_size(16)));
    size_t i = from;
    for (; size - i >= SuspectBlock; i += SuspectBlock) {
        Marks marked = {};
#pragma GCC unroll 8
        for (size_t part = 0; part < SuspectBlock; part += sizeof(Bytes)) {
            Bytes v;
            std::memcpy(&v, b + i + part, sizeof v);
            // v & ~4 is a tab for a tab and a carriage return alone; the
            // three are control characters.
            const Marks allowed = (v == '\n') | ((v & 0xFB) == '\t');
            marked |= ((v <= 0x1F) ^ allowed) | ((v | 2) == 0xEF);
        }
        std::uint64_t words[2];
        std::memcpy(words, &marked, sizeof words);
        if ((words[0] | words[1]) != 0)
            break;
    }
    return i;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with 32-byte vectors, each byte classed by its two halves: a
// byte is marked where the classes its high half and its low half give
// share a bit. Bit 0: high half 0 (0x00-0x0F), any low half but those of a
// tab, a line feed and a carriage return; bit 1: high half 1 (0x10-0x1F);
// bit 2: high half 0xE, low half 0xD or 0xF (0xED, 0xEF).
__attribute__((target("avx2"))) size_t nextSuspectBlockWide(const unsigned char* b, size_t size, size_t from)
{
    const __m256i lowClasses = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 3, 3, 6, 3, 7, 3, 3, 3, 3, 3, 3, 3, 3,
                                                3, 2, 2, 3, 3, 6, 3, 7);
    const __m256i highClasses = _mm256_setr_epi8(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 2, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 4, 0);
    const __m256i half = _mm256_set1_epi8(0x0F);
    size_t i = from;
    for (; size - i >= SuspectBlock; i += SuspectBlock) {
        __m256i marked = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (size_t part = 0; part < SuspectBlock; part += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + part));
            const __m256i low = _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(v, half));
            const __m256i high = _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(v, 4), half));
            marked = _mm256_or_si256(marked, _mm256_and_si256(low, high));
        }
        if (!_mm256_testz_si256(marked, marked))
            break;
    }
    return i;
}

bool wideScanAvailable()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#else
size_t nextSuspectBlockWide(const unsigned char* b, size_t size, size_t from)
{
    return nextSuspectBlockPortable(b, size, from);
}

bool wideScanAvailable() { return false; }
#endif

size_t nextSuspectBlock(const unsigned char* b, size_t size, size_t from)
{
    return wideScanAvailable() ? nextSuspectBlockWide(b, size, from) : nextSuspectBlockPortable(b, size, from);
}

} // namespace Xml::Scan

namespace {

using Xml::Scan::nextSuspectBlock;
using Xml::Scan::SuspectBlock;

// The first character XML does not allow that stands as itself in the bytes
// of a document, in the code units the parser reads them in (a surrogate
// pair of UTF-16 is one character); nothing when there is none.
std::optional<RawNonXml> firstRawNonXmlCharacter(const char* data, size_t size)
{
    const CodeUnits text(data, size);
    if (text.width == 1) {
        const auto* b = text.b;
        for (size_t i = nextSuspectBlock(b, size, 0); i < size; i = nextSuspectBlock(b, size, i)) {
            for (const size_t end = std::min(size, i + SuspectBlock); i < end; ++i)
                if (const std::optional<std::uint32_t> c = nonXmlUtf8At(b, size, i))
                    return RawNonXml {i, *c};
        }
        return std::nullopt;
    }
    const size_t units = text.units();
    for (size_t i = 0; i < units; ++i) {
        std::uint32_t c = text.unit(i);
        if (text.width == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = text.unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (!xmlCharacter(c)) // a pair is a character XML allows
            return RawNonXml {i * text.width, c};
    }
    return std::nullopt;
}

// The refusal of a character XML does not allow that stands as itself at a
// byte offset of a document read in code units of `width` bytes; a NUL in
// UTF-8 text is a NUL byte.
Xml::ParseProblem nonXmlProblem(std::uint32_t c, size_t width, size_t offset)
{
    const QString what = c == 0 && width == 1 ? QStringLiteral("a NUL byte") : Xml::nonXmlCharacterName(c);
    return {QStringLiteral("not well-formed XML: ") + what + QStringLiteral(", which XML does not allow"),
            qint64(offset)};
}

// The first attribute of an element that gives a name an earlier attribute
// of the same element gave (the parser keeps both, and a reader asking for
// the name takes the first); null when none does. Most elements have fewer
// than two attributes.
pugi::xml_attribute repeatedIn(const pugi::xml_node& n, std::unordered_set<std::string_view>& seen)
{
    const pugi::xml_attribute first = n.first_attribute();
    if (!first || !first.next_attribute())
        return {};
    // A few attributes are compared pairwise, many through a set.
    int count = 0;
    for (pugi::xml_attribute a = first; a && count <= 8; a = a.next_attribute())
        ++count;
    if (count <= 8) {
        for (pugi::xml_attribute a = first.next_attribute(); a; a = a.next_attribute())
            for (pugi::xml_attribute b = first; b != a; b = b.next_attribute())
                if (std::strcmp(a.name(), b.name()) == 0)
                    return a;
        return {};
    }
    seen.clear();
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        if (!seen.insert(a.name()).second)
            return a;
    return {};
}

// The first repeated attribute of an element of doc (repeatedIn), and its
// element; elements are walked in document order.
struct RepeatedAttribute {
    pugi::xml_node element;
    pugi::xml_attribute attribute;
};
RepeatedAttribute repeatedAttribute(const pugi::xml_document& doc)
{
    // pugixml's own walk: cheaper per node than a walk through the node
    // accessors.
    struct Walker : pugi::xml_tree_walker {
        RepeatedAttribute found;
        std::unordered_set<std::string_view> seen;
        bool for_each(pugi::xml_node& n) override
        {
            if (const pugi::xml_attribute a = repeatedIn(n, seen)) {
                found = {n, a};
                return false;
            }
            return true;
        }
    } walker;
    const_cast<pugi::xml_document&>(doc).traverse(walker);
    return walker.found;
}

// What the walk over a document parsed in place finds: whether a node lies
// deeper than MaxDepth below the document (Xml::withinDepth), and else the
// first repeated attribute (repeatedAttribute).
struct TreeFaults {
    bool tooDeep = false;
    RepeatedAttribute repeated;
};

// Both checks for a document parsed in place from the bytes [begin, end),
// given where those bytes held an attribute followed by another
// (attributePairs, in order), in one walk that passes over what neither
// needs:
// - An element at depth d that holds a node at depth D holds D - d - 1
//   elements nested one in the other, each with children, so each with a
//   start and an end tag ("<a>" and "</a>" at the least: 7 bytes), all
//   after its name and before the node that follows it in the document.
//   Fewer bytes than 7 * (MaxDepth - d) there, and nothing inside it lies
//   deeper than MaxDepth.
// - An element or a declaration of two attributes has such a place in its
//   start tag, after its name and before its first child: where an
//   element's bytes up to the node that follows it hold none, it holds no
//   element of two attributes; where its children's bytes hold none, they
//   hold none.
// Nodes whose texts do not lie in those bytes in document order are walked
// into.
TreeFaults checkTree(const pugi::xml_document& doc, const char* begin, const char* end,
                     const std::vector<const char*>& pairs)
{
    constexpr std::ptrdiff_t tagBytes = 7;
    TreeFaults faults;
    // None in the whole document: no element has two attributes. Once one
    // repeats, only the depth is left to check.
    bool repeats = !pairs.empty();
    // Whether [from, to) holds a place. The walk asks from places further on
    // in the bytes as it goes: the first place at or after `from` is sought
    // on from the last one found, and afresh for a place further back.
    auto first = pairs.cbegin();
    const char* firstFrom = nullptr;
    const auto pairIn = [&](const char* from, const char* to) {
        if (from < firstFrom)
            first = std::lower_bound(pairs.cbegin(), pairs.cend(), from);
        else
            while (first != pairs.cend() && *first < from)
                ++first;
        firstFrom = from;
        return first != pairs.cend() && *first < to;
    };
    std::unordered_set<std::string_view> seen;
    // ends[d - 1]: where the element holding the nodes at depth d is followed
    // by the next node (null when not known); set before it is read.
    std::array<const char*, Xml::MaxDepth + 1> ends;
    ends[0] = end;
    int depth = 1;
    Placed cur = place(doc.first_child(), begin, end);
    while (cur.type != pugi::node_null) {
        Placed next = place(cur.node.next_sibling(), begin, end);
        const char* s = cur.start;
        const char* e = next.type != pugi::node_null ? next.start : ends[size_t(depth - 1)];
        const bool known = s && e && s < e;
        // Elements and declarations hold attributes, and elements children.
        const bool holder = cur.type == pugi::node_element || cur.type == pugi::node_declaration;
        const bool signs = holder && repeats && (!known || pairIn(s, e));
        if (signs) {
            if (const pugi::xml_attribute a = repeatedIn(cur.node, seen)) {
                faults.repeated = {cur.node, a};
                repeats = false;
            }
        }
        if (cur.type == pugi::node_element) {
            const bool deep = !(known && e - s < tagBytes * (Xml::MaxDepth - depth));
            if (deep || (signs && repeats)) {
                const Placed child = place(cur.node.first_child(), begin, end);
                if (child.type != pugi::node_null) {
                    if (depth >= Xml::MaxDepth) {
                        faults.tooDeep = true; // the child lies past the bound
                        return faults;
                    }
                    if (deep || !known || !child.start || pairIn(child.start, e)) {
                        ends[size_t(depth)] = known ? e : nullptr;
                        cur = child;
                        ++depth;
                        continue;
                    }
                }
            }
        }
        while (next.type == pugi::node_null && depth > 1) {
            cur.node = cur.node.parent();
            --depth;
            next = place(cur.node.next_sibling(), begin, end);
        }
        cur = next;
    }
    return faults;
}

// Where the bytes [data, data + size) may hold an attribute followed by
// another in the same tag, in order: the closing quote of each quoted value
// that follows an equals sign (past blanks) and is followed, past blanks, by
// something other than the end of a tag. The parser takes an attribute as a
// name, an equals sign, blanks, and a value in quotes that holds no quote of
// its kind, and the next attribute after blanks: every element or
// declaration of two attributes has such a place in its start tag. An
// equals sign in a text, a value, a comment, a CDATA section or an
// instruction may give a place where no attribute is, which only makes the
// walk look where it need not. Found before the parse, which overwrites
// some of these bytes.
std::vector<const char*> attributePairs(const char* data, size_t size)
{
    std::vector<const char*> at;
    const char* const end = data + size;
    const auto pastBlanks = [end](const char* p) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p;
    };
    for (const char* p = data; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
        if (!p)
            break;
        const char* open = pastBlanks(p + 1);
        if (open == end || (*open != '"' && *open != '\''))
            continue;
        const auto* close = static_cast<const char*>(std::memchr(open + 1, *open, size_t(end - open - 1)));
        if (!close)
            continue;
        const char* after = pastBlanks(close + 1);
        if (after < end && *after != '>' && *after != '/' && *after != '?')
            at.push_back(close);
    }
    // A quote that a sign in a text opens may close past later places.
    if (!std::is_sorted(at.cbegin(), at.cend()))
        std::sort(at.begin(), at.end());
    return at;
}

} // namespace

namespace Xml {

QString loadFailureText() { return QStringLiteral("Failed to load xml data from file."); }

void reportLoadFailure(const QString& path)
{
    // The path as the reader named it: resolving it again could list
    // folders that a name from a file points at.
    if (FileScope::firstReport(QStringLiteral("load failure\n") + path))
        Prompt::msgBox(loadFailureText(), Prompt::OKOnly);
}

QString loadFailureTextNaming(const QString& path, const QString& without)
{
    return Prompt::fileText(loadFailureText(), path, without);
}

void reportLoadFailureNaming(const QString& path, const QString& without)
{
    if (FileScope::firstReport(QStringLiteral("load failure\n") + path))
        Prompt::msgBox(loadFailureTextNaming(path, without), Prompt::OKOnly);
}

bool withinDepth(const pugi::xml_document& doc)
{
    // pugixml's own walk (no recursion, one call per node); it counts the
    // document's children as depth 0, this check as depth 1.
    struct Walker : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node&) override { return depth() + 1 <= MaxDepth; }
    } walker;
    return const_cast<pugi::xml_document&>(doc).traverse(walker);
}

bool parseInPlace(pugi::xml_document& doc, char* data, size_t size, bool owned, unsigned options, ParseProblem* problem)
{
    const auto refuse = [&](const QString& message, qint64 offset = -1) {
        doc.reset();
        if (problem)
            *problem = {message, offset};
        return false;
    };
    // A declaration is refused whatever options the caller gave: it must be
    // kept to be seen.
    options |= pugi::parse_doctype;
    // Seen before the parse, which decodes references where they lie.
    if (const std::optional<NonXmlReference> reference = nonXmlCharacterReference(data, size)) {
        if (owned)
            pugi::get_memory_deallocation_function()(data);
        return refuse(QStringLiteral("not well-formed XML: a character reference to U+%1, a character XML does not "
                                     "allow")
                          .arg(QString::number(reference->character, 16).toUpper().rightJustified(4, QLatin1Char('0'))),
                      qint64(reference->offset));
    }
    // The parser would take any other character XML does not allow as it
    // stands, and a NUL would end the text, name or tag it stands in.
    if (std::optional<ParseProblem> raw = nonXmlCharacter(data, size)) {
        if (owned)
            pugi::get_memory_deallocation_function()(data);
        return refuse(raw->message, raw->offset);
    }
    // Where attributes may stand in pairs: the parse overwrites some bytes.
    const std::vector<const char*> pairs = attributePairs(data, size);
    const pugi::xml_parse_result result =
        owned ? doc.load_buffer_inplace_own(data, size, options) : doc.load_buffer_inplace(data, size, options);
    if (!result)
        return refuse(QStringLiteral("not well-formed XML: ") + QString::fromUtf8(result.description()),
                      qint64(result.offset));
    int elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            return refuse(QStringLiteral("a document with a document type declaration, which the program does not "
                                         "read"));
        if (n.type() == pugi::node_element && ++elements > 1)
            return refuse(QStringLiteral("not well-formed XML: a second document element <%1>")
                              .arg(QString::fromUtf8(n.name()).left(80)),
                          qint64(n.offset_debug()));
    }
    if (elements == 0)
        return refuse(QStringLiteral("not well-formed XML: no document element"));
    // Unconverted UTF-8 is parsed where it lies: the bytes bound where the
    // checks need to look.
    const bool inPlace = result.encoding == pugi::encoding_utf8;
    TreeFaults faults;
    if (inPlace)
        faults = checkTree(doc, data, data + size, pairs);
    else if (!withinDepth(doc))
        faults.tooDeep = true;
    else
        faults.repeated = repeatedAttribute(doc);
    if (faults.tooDeep)
        return refuse(QStringLiteral("a document whose elements nest more than %1 deep").arg(MaxDepth));
    if (const RepeatedAttribute twice = faults.repeated; twice.attribute) {
        // Where the second stands, when the names lie in the bytes parsed.
        const auto at = reinterpret_cast<std::uintptr_t>(twice.attribute.name());
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        const qint64 offset = inPlace && at >= begin && at < begin + size ? qint64(at - begin) : -1;
        return refuse(QStringLiteral("not well-formed XML: the element <%1> gives its attribute %2 twice")
                          .arg(QString::fromUtf8(twice.element.name()).left(80),
                               QString::fromUtf8(twice.attribute.name()).left(80)),
                      offset);
    }
    return true;
}

std::optional<ParseProblem> nulCharacter(const char* data, size_t size)
{
    const CodeUnits text(data, size);
    const size_t at = text.next(0, 0);
    if (at >= text.units())
        return std::nullopt;
    return nonXmlProblem(0, text.width, at * text.width);
}

std::optional<ParseProblem> nonXmlCharacter(const char* data, size_t size)
{
    const std::optional<RawNonXml> raw = firstRawNonXmlCharacter(data, size);
    if (!raw)
        return std::nullopt;
    return nonXmlProblem(raw->character, CodeUnits(data, size).width, raw->offset);
}

QString nonXmlCharacterName(char32_t c)
{
    const QString code = QStringLiteral("(U+%1)").arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    if (c == 0)
        return QStringLiteral("a NUL character ") + code;
    if (c < 0x20)
        return QStringLiteral("a control character ") + code;
    if (c >= 0xD800 && c <= 0xDFFF)
        return QStringLiteral("a surrogate ") + code;
    if (c == 0xFFFE || c == 0xFFFF)
        return QStringLiteral("a noncharacter ") + code;
    return QStringLiteral("a code past the last character ") + code;
}

QString unsavableCharacterText(char32_t c)
{
    return nonXmlCharacterName(c) + QStringLiteral(", which a configuration file cannot hold");
}

std::optional<char32_t> firstNonXmlCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!xmlCharacter(c)) // a lone surrogate is itself
            return c;
    }
    return std::nullopt;
}

TextPlace placeOf(const char* data, size_t size, size_t offset)
{
    TextPlace place {1, 1};
    const size_t end = std::min(offset, size);
    for (size_t i = 0; i < end; ++i) {
        const char c = data[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= size || data[i + 1] != '\n'))) {
            ++place.line;
            place.column = 1;
        } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++place.column; // a character's first byte; a CR before LF counts with it
        }
    }
    return place;
}

bool load(pugi::xml_document& doc, const QString& path, unsigned options)
{
    return parseFile(doc, Paths::resolve(path), options);
}

bool loadOrReport(pugi::xml_document& doc, const QString& path, const QString& without, unsigned options)
{
    if (load(doc, path, options))
        return true;
    reportLoadFailureNaming(path, without);
    return false;
}

QString text(const pugi::xml_node& node) { return QString::fromUtf8(node.child_value()); }

QString childText(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(child(node, name).child_value());
}

QString innerText(const pugi::xml_node& node)
{
    auto isText = [](const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; };
    if (isText(node))
        return QString::fromUtf8(node.value());
    // Iterative pre-order walk below node: the texts of node's elements and
    // of theirs, in document order (comments and instructions hold none).
    QString out;
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (isText(cur))
            out += QString::fromUtf8(cur.value());
        else if (cur.type() == pugi::node_element && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (cur == node)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

const char* wholeText(const pugi::xml_node& element, std::string& joined)
{
    const pugi::xml_node first = element.first_child();
    if (!first)
        return "";
    const auto isText = [](const pugi::xml_node& n) {
        return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    };
    // The common case: one text.
    if (isText(first) && !first.next_sibling())
        return first.value();
    joined.clear();
    for (pugi::xml_node n = first; n; n = n.next_sibling()) {
        if (isText(n))
            joined += n.value();
        else if (n.type() == pugi::node_element)
            return nullptr;
    }
    return joined.c_str();
}

QVector<pugi::xml_node> elementsNamed(const pugi::xml_node& node, const char* name, bool searchInsideMatches)
{
    QVector<pugi::xml_node> out;
    if (!node)
        return out;
    if (searchInsideMatches) {
        // pugixml's own walk: no recursion, and cheaper per node than a walk
        // through the node accessors.
        struct Collector : pugi::xml_tree_walker {
            const char* name;
            QVector<pugi::xml_node>& out;
            Collector(const char* n, QVector<pugi::xml_node>& o) : name(n), out(o) {}
            bool for_each(pugi::xml_node& n) override
            {
                // Most nodes are texts (no name) or elements of another name.
                if (isNamed(n.name(), name) && n.type() == pugi::node_element)
                    out.push_back(n);
                return true;
            }
        } collector(name, out);
        pugi::xml_node(node).traverse(collector);
        return out;
    }
    pugi::xml_node next = node.first_child();
    while (const pugi::xml_node match = nextElementNamed(node, next, name))
        out.push_back(match);
    return out;
}

pugi::xml_node nextElementNamed(const pugi::xml_node& root, pugi::xml_node& next, const char* name)
{
    // Iterative pre-order walk below root (`next` lies below root: the walk
    // climbs back no further than root's children).
    while (next) {
        const pugi::xml_node cur = next;
        const bool match = isNamed(cur.name(), name) && cur.type() == pugi::node_element;
        if (const pugi::xml_node child = match ? pugi::xml_node() : cur.first_child()) {
            next = child;
        } else {
            // The next sibling of cur or of its nearest ancestor below root
            // that has one.
            pugi::xml_node up = cur;
            next = up.next_sibling();
            while (!next && (up = up.parent()) && up != root)
                next = up.next_sibling();
        }
        if (match)
            return cur;
    }
    return {};
}

} // namespace Xml

namespace {

bool plainDigits(QStringView r)
{
    if (r.isEmpty())
        return false;
    for (QChar c : r)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString RequiredChild(const pugi::xml_node& record, const char* name)
{
    return QString::fromUtf8(RequiredChildValue(record, name));
}

const char* RequiredChildValue(const pugi::xml_node& record, const char* name)
{
    const pugi::xml_node element = Xml::child(record, name);
    if (!element)
        throw Failure(Failure::ObjectRequired,
                      QStringLiteral("Record without element %1").arg(QString::fromUtf8(name)));
    return element.child_value();
}

QString RequiredChild(const pugi::xml_node& record, const QString& name)
{
    const std::string n = name.toStdString();
    return RequiredChild(record, n.c_str());
}

void CheckQueryOperand(const QString& field, QStringView r)
{
    if (plainDigits(r))
        return;
    try {
        pugi::xpath_query q((field + QLatin1Char('=') + r.toString()).toStdString().c_str());
        (void)q;
    } catch (const pugi::xpath_exception&) {
        throw Failure(Failure::InvalidProcedureCall,
                      QStringLiteral("The record number \"%1\" cannot be looked up").arg(r.toString()));
    }
}

bool XmlFileDocument::load(const QString& path)
{
    doc.reset();
    bytes.clear();
    return Xml::load(doc, path);
}

bool XmlFileDocument::parse(const QByteArray& read)
{
    doc.reset();
    bytes = read;
    // An empty file does not load, as for Xml::load; data() makes the
    // document's own copy of the bytes to parse in.
    return !bytes.isEmpty() && Xml::parseInPlace(doc, bytes.data(), size_t(bytes.size()), false);
}

std::shared_ptr<XmlFileDocument> Xml::parsedFile(const QString& path)
{
    const QString resolved = Paths::resolve(path);
    return FileScope::shared<XmlFileDocument>(resolved, [&] {
        auto file = std::make_shared<XmlFileDocument>();
        parseFile(file->doc, resolved, Xml::LoadOptions);
        return file;
    });
}
