#include "documents/ConfigurationWalk.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"

#include <algorithm>
#include <cstring>

namespace {

// A part of a configuration that it holds once: how often the document
// holds it, in any letter case (a list written <monitorparameters> beside
// <MonitorParameters> is one of them as much as the other), and a spelling
// other than the program's.
struct HeldOnce {
    const char* name;
    int count = 0;
    int otherlySpelled = 0;
    const char* otherSpelling = nullptr;

    // Counts an element named own, which is this part.
    void take(const char* own)
    {
        ++count;
        if (std::strcmp(own, name) != 0 && otherlySpelled++ == 0)
            otherSpelling = own;
    }

    // Why the document holding it more than once is not a configuration
    // ("the file has 2 monitor lists (MonitorParameters)"), or nothing.
    std::optional<QString> problem(const QString& what, const QString& inside = QString()) const
    {
        if (count <= 1)
            return std::nullopt;
        QString spelled;
        if (otherlySpelled == 1)
            spelled = QStringLiteral(", one written <%1>").arg(QuotedForReport(QString::fromUtf8(otherSpelling)));
        else if (otherlySpelled > 1)
            spelled = QStringLiteral(", %1 written in another letter case, as <%2>")
                          .arg(otherlySpelled)
                          .arg(QuotedForReport(QString::fromUtf8(otherSpelling)));
        return QStringLiteral("the file has %1 %2 (%3%4)%5; a configuration has 1")
            .arg(count)
            .arg(what, QString::fromUtf8(name), spelled, inside);
    }
};

using Place = UnreadElement::Place;
using List = ConfigurationList;

// The place of what a list holds.
Place placeInside(List list)
{
    switch (list) {
    case List::DataAssemblies: return Place::Assemblies;
    case List::ReadAssembly: return Place::ReadArea;
    case List::WriteAssembly: return Place::WriteArea;
    case List::Monitor: return Place::Monitor;
    case List::None: break;
    }
    return Place::Within;
}

// The walk of the elements below the root, in document order, through the
// node accessors: only elements are looked at and only an element is
// descended into, and what an element's children stand in (the place, the
// nearest list around them) is handed down to them rather than kept by
// depth. Each element is looked at once for all the walk finds: its name is
// asked for once, and the first letter of its name passes over most
// elements (a parameter's own) before any comparison of names.
class Walker {
public:
    explicit Walker(ConfigurationWalk& out) : out_(out) {}

    // Walks the elements below root.
    void walk(const pugi::xml_node& root)
    {
        // The elements the walk is in, outermost first, each with what its
        // children stand in.
        struct Open {
            pugi::xml_node element;
            Around inside;
        };
        std::vector<Open> open(16);
        size_t depth = 0;
        const Around atRoot;
        // A null node (past the last child) is of type null.
        pugi::xml_node n = root.first_child();
        pugi::xml_node_type type = n.type();
        for (;;) {
            if (type == pugi::node_element) {
                const Around inside = element(n, depth == 0 ? atRoot : open[depth - 1].inside, int(depth));
                // The walk goes into an element at its first element child:
                // one that holds text alone (most do) is not gone into.
                pugi::xml_node child = n.first_child();
                pugi::xml_node_type childType = child.type();
                while (childType != pugi::node_null && childType != pugi::node_element) {
                    child = child.next_sibling();
                    childType = child.type();
                }
                if (childType == pugi::node_element) {
                    if (depth == open.size())
                        open.resize(2 * depth);
                    open[depth++] = {n, inside};
                    n = child;
                    type = childType;
                    continue;
                }
            } else if (type == pugi::node_null) {
                if (depth == 0)
                    return;
                n = open[--depth].element;
            }
            n = n.next_sibling();
            type = n.type();
        }
    }

    // The open's refusal of the lists, once the walk is done.
    std::optional<QString> listsProblem() const
    {
        const QString inList = QStringLiteral(" in its data-assembly list");
        for (const std::optional<QString>& problem : {assemblies_.problem(QStringLiteral("data-assembly lists")),
                                                      monitors_.problem(QStringLiteral("monitor lists")),
                                                      reads_.problem(QStringLiteral("read data assemblies"), inList),
                                                      writes_.problem(QStringLiteral("write data assemblies"), inList)})
            if (problem)
                return problem;
        return std::nullopt;
    }

private:
    ConfigurationWalk& out_;
    HeldOnce assemblies_ {"DataAssemblies"};
    HeldOnce monitors_ {"MonitorParameters"};
    HeldOnce reads_ {"RDA"};
    HeldOnce writes_ {"WDA"};
    // The depth of the data-assembly list the walk is in; -1 outside.
    int inAssemblies_ = -1;
    // The element child of the root the walk is in, counted from 0.
    int rootChild_ = -1;

    // What an element's children stand in: the place of the element (in),
    // that of the nearest element around them the walk placed, not within
    // what is read with its element or within an unread element (placed),
    // the nearest list around them, and the stored parameter that the
    // element is, by its index in its root child's (-1 for none).
    struct Around {
        Place in = Place::Root;
        Place placed = Place::Root;
        List list = List::None;
        int parameter = -1;
    };

    // Looks at element n, at depth `at` below the root (0 for the root's
    // element children), standing in `around`; what its children stand in.
    Around element(const pugi::xml_node& n, const Around& around, int at)
    {
        const char* name = n.name();
        const char first = name[0];
        const char lower = char(first | 0x20);

        // The lists, in any letter case, and the entries of the list the
        // element stands in.
        if (at <= inAssemblies_)
            inAssemblies_ = -1;
        List list = List::None;
        if (lower == 'd' || lower == 'm' || (inAssemblies_ >= 0 && (lower == 'r' || lower == 'w')))
            list = ListNamed(name, inAssemblies_ >= 0);
        if (list != List::None)
            findList(n, list, at);
        else if (around.list != List::None)
            collectEntry(n, name, around.list);

        // What the apply reads: only a name that begins with P is asked
        // about with its Name attribute; an element a stored parameter holds
        // is one of its parts (a list is none).
        if (at == 0) {
            ++rootChild_;
            out_.parameters.emplace_back();
        }
        std::vector<StoredParameter>& stored = out_.parameters.back();
        if (around.parameter >= 0 && list == List::None)
            takePart(stored[size_t(around.parameter)], n, name);
        // Whether it is a parameter, asked once for what the apply reads and
        // for its place.
        const bool parameter = first == 'P' && Xml::isNamed(name, "Parameter");
        const bool named = parameter && hasName(n);
        int storedAt = -1;
        if (at > 0 && named) {
            // A module stores tens of parameters: room for them is made at
            // the first.
            if (stored.empty())
                stored.reserve(64);
            storedAt = int(stored.size());
            stored.push_back({n, {}, {}, true});
        }

        // Where the element stands, for the elements the open does not read.
        if (list != List::None) {
            // A list is read wherever it stands; one out of its place is
            // named where it stands.
            const bool inItsPlace = list == List::DataAssemblies || list == List::Monitor
                                        ? around.in == Place::Root
                                        : around.in == Place::Assemblies;
            if (!inItsPlace)
                out_.listsOutOfPlace.push_back({around.placed, rootChild_, n});
            const Place inside = placeInside(list);
            return {inside, inside, list, -1};
        }
        // Most elements are a parameter's own.
        if (around.in == Place::Within)
            return {Place::Within, around.placed, around.list, storedAt};
        const Place place = placeOf(n, name, named, parameter, rootChild_, around.in);
        return {place, place == Place::Within ? around.placed : place, around.list, storedAt};
    }

    // Takes element n, named `name`, as a part of stored parameter p.
    static void takePart(StoredParameter& p, const pugi::xml_node& n, const char* name)
    {
        if (!p.plain)
            return;
        switch (EntryPartNamed(name, ParameterKeyName, ParameterValueName)) {
        case EntryPart::Key:
            p.plain = !p.number;
            p.number = n;
            break;
        case EntryPart::Value:
            p.plain = !p.text;
            p.text = n;
            break;
        case EntryPart::Other: p.plain = false; break;
        }
        if (!p.plain)
            p.number = p.text = pugi::xml_node();
    }

    // True when element n has a Name attribute: a parameter's mostly is its
    // first, whose name is compared in place.
    static bool hasName(const pugi::xml_node& n)
    {
        const char* first = n.first_attribute().name(); // "" for none
        return (first[0] == 'N' && first[1] == 'a' && first[2] == 'm' && first[3] == 'e' && first[4] == '\0')
               || n.attribute("Name");
    }

    // Counts a list and takes the first of its kind.
    void findList(const pugi::xml_node& n, List list, int at)
    {
        const auto first = [&n](pugi::xml_node& found) {
            if (!found)
                found = n;
        };
        switch (list) {
        case List::DataAssemblies:
            assemblies_.take(n.name());
            inAssemblies_ = at;
            first(out_.dataAssemblies);
            break;
        case List::ReadAssembly:
            reads_.take(n.name());
            first(out_.readAssembly);
            break;
        case List::WriteAssembly:
            writes_.take(n.name());
            first(out_.writeAssembly);
            break;
        case List::Monitor:
            monitors_.take(n.name());
            first(out_.monitorParameters);
            break;
        case List::None: break;
        }
    }

    // Takes an element named as an entry of the list nearest around it.
    void collectEntry(const pugi::xml_node& n, const char* name, List list)
    {
        const auto entry = [&](const char* entryName, std::vector<pugi::xml_node>& to) {
            if (!Xml::isNamed(name, entryName))
                return false;
            to.push_back(n);
            return true;
        };
        switch (list) {
        case List::ReadAssembly:
            if (!entry("ReadWord", out_.readWords))
                entry("ReadBit", out_.readBits);
            break;
        case List::WriteAssembly:
            if (!entry("WriteWord", out_.writeWords))
                entry("WriteBit", out_.writeBits);
            break;
        case List::Monitor: entry("MonParams", out_.monitorEntries); break;
        case List::DataAssemblies:
        case List::None: break;
        }
    }

    // The place of an element in `in` (not within what is read), below the
    // root's element child rootChild, that is no list; parameter: it is a
    // Parameter element; named: a Parameter element with a Name attribute.
    Place placeOf(const pugi::xml_node& e, const char* name, bool named, bool parameter, int rootChild, Place in)
    {
        const auto unread = [&] {
            out_.unread.push_back({in, rootChild, e});
            return Place::Within;
        };
        switch (in) {
        case Place::Root: return rootChild < BusSlot ? Place::Slot : unread();
        case Place::Slot:
            // A Parameter without a Name is unread as well.
            if (parameter && named)
                return Place::Within;
            return unread();
        case Place::Assemblies: return unread();
        case Place::ReadArea:
            return Xml::isNamed(name, "ReadWord") || Xml::isNamed(name, "ReadBit") ? Place::Within : unread();
        case Place::WriteArea:
            return Xml::isNamed(name, "WriteWord") || Xml::isNamed(name, "WriteBit") ? Place::Within : unread();
        case Place::Monitor: return Xml::isNamed(name, "MonParams") ? Place::Within : unread();
        case Place::Within: break;
        }
        return Place::Within;
    }
};

} // namespace

ConfigurationList ListNamed(const char* name, bool insideDataAssemblies)
{
    switch (name[0] | 0x20) {
    case 'd': return NamedInAnyCase(name, "DataAssemblies") ? List::DataAssemblies : List::None;
    case 'm': return NamedInAnyCase(name, "MonitorParameters") ? List::Monitor : List::None;
    case 'r': return insideDataAssemblies && NamedInAnyCase(name, "RDA") ? List::ReadAssembly : List::None;
    case 'w': return insideDataAssemblies && NamedInAnyCase(name, "WDA") ? List::WriteAssembly : List::None;
    default: return List::None;
    }
}

bool ConfigurationWalk::outOfPlaceAmong(const pugi::xml_node& element) const
{
    return std::any_of(listsOutOfPlace.begin(), listsOutOfPlace.end(),
                       [&element](const UnreadElement& l) { return l.element == element; });
}

ConfigurationWalk::ReadInside ConfigurationWalk::readInside(const pugi::xml_node& element) const
{
    ReadInside inside;
    // Most such elements hold no element.
    if (!element.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; }))
        return inside;
    const auto isList = [this](const pugi::xml_node& n) {
        return n == dataAssemblies || n == readAssembly || n == writeAssembly || n == monitorParameters
               || outOfPlace(n);
    };
    // True when element is around n, below the nearest list around n.
    const auto holds = [&](const pugi::xml_node& n) {
        for (pugi::xml_node p = n.parent(); p && !isList(p); p = p.parent())
            if (p == element)
                return true;
        return false;
    };
    for (const std::vector<pugi::xml_node>* entries : {&readWords, &readBits, &writeWords, &writeBits, &monitorEntries})
        inside.entries += int(std::count_if(entries->begin(), entries->end(), holds));
    inside.lists = int(std::count_if(listsOutOfPlace.begin(), listsOutOfPlace.end(),
                                     [&holds](const UnreadElement& l) { return holds(l.element); }));
    return inside;
}

ConfigurationWalk WalkConfiguration(const pugi::xml_node& root)
{
    ConfigurationWalk walk;
    Walker walker(walk);
    walker.walk(root);
    walk.listsProblem = walker.listsProblem();
    return walk;
}
