#include "documents/ConfigurationWalk.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"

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

    // Counts an element named own when it is this part.
    bool take(const char* own)
    {
        if (!namedInAnyCase(own, name))
            return false;
        ++count;
        if (std::strcmp(own, name) != 0 && otherlySpelled++ == 0)
            otherSpelling = own;
        return true;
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

        // The lists, in any letter case.
        if (at <= inAssemblies_)
            inAssemblies_ = -1;
        if (lower == 'd' || lower == 'm' || (inAssemblies_ >= 0 && (lower == 'r' || lower == 'w')))
            countList(name, at);

        // What the apply reads: only names that begin with one of these
        // letters are asked about with their Name attribute.
        if (at == 0)
            out_.parameters.emplace_back();
        const bool asked = first == 'P' || first == 'D' || first == 'M';
        const bool named = asked && n.attribute("Name");
        // Whether it is a parameter, asked once for what the apply reads and
        // for its place.
        const bool parameter = first == 'P' && Xml::isNamed(name, "Parameter");
        if (asked)
            collect(n, name, at, named, parameter);

        // Where the element stands, for the elements the open does not read.
        if (size_t(at) >= places_.size())
            places_.resize(size_t(at) + 16);
        const Place in = at == 0 ? Place::Root : places_[size_t(at - 1)];
        // Most elements are a parameter's own.
        places_[size_t(at)] = in == Place::Within
                                  ? Place::Within
                                  : placeOf(n, name, named, parameter, int(out_.parameters.size()) - 1, in);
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
    // The place of the element the walk is in at each depth.
    std::vector<Place> places_;

    void countList(const char* name, int at)
    {
        if (assemblies_.take(name))
            inAssemblies_ = at;
        else if (!monitors_.take(name) && inAssemblies_ >= 0 && !reads_.take(name))
            writes_.take(name);
    }

    // The Parameter elements (with a Name) below each element child of the
    // root, and the first lists with a Name.
    void collect(const pugi::xml_node& n, const char* name, int at, bool named, bool parameter)
    {
        if (at > 0 && parameter) {
            if (named)
                out_.parameters.back().push_back(n);
        } else if (!out_.dataAssemblies && Xml::isNamed(name, "DataAssemblies")) {
            if (named)
                out_.dataAssemblies = n;
        } else if (!out_.monitorParameters && Xml::isNamed(name, "MonitorParameters")) {
            if (named)
                out_.monitorParameters = n;
        }
    }

    // The place of an element in `in` (not within what is read), below the
    // root's element child rootChild; named: it has a Name attribute (asked
    // only of the names that begin with P, D or M); parameter: it is a
    // Parameter element.
    Place placeOf(const pugi::xml_node& e, const char* name, bool named, bool parameter, int rootChild, Place in)
    {
        // The lists are read wherever they stand (one each at most); one
        // without a Name is not, and the apply says it has none.
        if (Xml::isNamed(name, "DataAssemblies"))
            return named ? Place::Assemblies : Place::Within;
        if (Xml::isNamed(name, "MonitorParameters"))
            return named ? Place::Monitor : Place::Within;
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
        case Place::Assemblies:
            if (Xml::isNamed(name, "RDA"))
                return Place::ReadArea;
            if (Xml::isNamed(name, "WDA"))
                return Place::WriteArea;
            return unread();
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

ConfigurationWalk WalkConfiguration(const pugi::xml_node& root)
{
    ConfigurationWalk walk;
    Walker walker(walk);
    pugi::xml_node(root).traverse(walker);
    walk.listsProblem = walker.listsProblem();
    return walk;
}
