#include "documents/ConfigurationWalk.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"

#include <algorithm>
#include <cstring>

namespace {

// True when a node's name (pugixml's name(): "" for none) is `name` in any
// letter case; a node without a name is named nothing.
bool namedInAnyCase(const char* own, const char* name) { return Xml::isNamedInAnyCase(own, name); }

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

// pugixml's own walk: cheaper per node than a walk through the node
// accessors. Each element is looked at once for all the walk finds: its type,
// depth and name are asked for once, and the first letter of its name passes
// over most elements (a parameter's own) before any comparison of names.
class Walker : public pugi::xml_tree_walker {
public:
    explicit Walker(ConfigurationWalk& out) : out_(out) {}

    bool for_each(pugi::xml_node& n) override
    {
        // Most nodes are texts.
        if (n.type() != pugi::node_element)
            return true;
        const int at = depth();
        const char* name = n.name();
        const char first = name[0];
        const char lower = char(first | 0x20);

        // The lists, in any letter case, and the entries of the list the
        // element stands in.
        if (at <= inAssemblies_)
            inAssemblies_ = -1;
        while (!around_.empty() && around_.back().first >= at)
            around_.pop_back();
        List list = List::None;
        if (lower == 'd' || lower == 'm' || (inAssemblies_ >= 0 && (lower == 'r' || lower == 'w')))
            list = ListNamed(name, inAssemblies_ >= 0);
        if (list != List::None)
            findList(n, list, at);
        else if (!around_.empty())
            collectEntry(n, name, around_.back().second);

        // What the apply reads: only a name that begins with P is asked
        // about with its Name attribute.
        if (at == 0)
            out_.parameters.emplace_back();
        // Whether it is a parameter, asked once for what the apply reads and
        // for its place.
        const bool parameter = first == 'P' && Xml::isNamed(name, "Parameter");
        const bool named = parameter && n.attribute("Name");
        if (at > 0 && named)
            out_.parameters.back().push_back(n);

        // Where the element stands, for the elements the open does not read.
        if (size_t(at) >= places_.size())
            places_.resize(size_t(at) + 16);
        const Place in = at == 0 ? Place::Root : places_[size_t(at - 1)];
        const int rootChild = int(out_.parameters.size()) - 1;
        if (list != List::None) {
            // A list is read wherever it stands; one out of its place is
            // named where it stands.
            const bool inItsPlace =
                list == List::DataAssemblies || list == List::Monitor ? in == Place::Root : in == Place::Assemblies;
            if (!inItsPlace)
                out_.listsOutOfPlace.push_back({placedAround(at), rootChild, n});
            places_[size_t(at)] = placeInside(list);
            return true;
        }
        // Most elements are a parameter's own.
        places_[size_t(at)] = in == Place::Within ? Place::Within : placeOf(n, name, named, parameter, rootChild, in);
        return true;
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
    // The lists the walk is in, the nearest last, with their depth.
    std::vector<std::pair<int, List>> around_;
    // The place of the element the walk is in at each depth.
    std::vector<Place> places_;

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
        case List::None: return;
        }
        around_.emplace_back(at, list);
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

    // The place of the element nearest around depth `at` that the walk
    // placed (not within what is read with its element, or within an
    // unread element).
    Place placedAround(int at) const
    {
        for (int d = at - 1; d >= 0; --d)
            if (places_[size_t(d)] != Place::Within)
                return places_[size_t(d)];
        return Place::Root;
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
    case 'd': return namedInAnyCase(name, "DataAssemblies") ? List::DataAssemblies : List::None;
    case 'm': return namedInAnyCase(name, "MonitorParameters") ? List::Monitor : List::None;
    case 'r': return insideDataAssemblies && namedInAnyCase(name, "RDA") ? List::ReadAssembly : List::None;
    case 'w': return insideDataAssemblies && namedInAnyCase(name, "WDA") ? List::WriteAssembly : List::None;
    default: return List::None;
    }
}

bool ConfigurationWalk::outOfPlace(const pugi::xml_node& element) const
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
    pugi::xml_node(root).traverse(walker);
    walk.listsProblem = walker.listsProblem();
    return walk;
}
