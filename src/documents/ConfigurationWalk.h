#pragma once
// One walk of a whole configuration document for all that the open and the
// apply look for below its root: the open's test of its lists, the
// parameters of each slot, the lists the apply reads and the elements it
// does not read. The open walks the document once and hands the walk to the
// apply of the same document (TakeOpenedWalk); an apply of a document the
// open did not walk walks it itself.
#include "platform/XmlFile.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <pugixml.hpp>
#include <vector>

// The lists of a configuration.
enum class ConfigurationList : quint8 {
    None,
    DataAssemblies, // DataAssemblies
    ReadAssembly,   // RDA, inside the data-assembly list
    WriteAssembly,  // WDA, inside the data-assembly list
    Monitor,        // MonitorParameters
};

// True when a node's name (pugixml's name(): "" for none) is `name` in any
// letter case (Xml::isNamedInAnyCase), the spelling `name` gives, by far the
// most common, compared first: a plain comparison costs less.
inline bool NamedInAnyCase(const char* own, const char* name)
{
    return Xml::isNamed(own, name) || Xml::isNamedInAnyCase(own, name);
}

// The part of an entry an element it holds, named `name`, is: the entry's
// key (keyName in any letter case), its value (valueName so) or neither.
// The one rule for the parts of an entry (a data-assembly word or bit, a
// monitor entry, a stored parameter), which the apply's reading of each
// entry and the walk's of each stored parameter share.
enum class EntryPart : quint8 {
    Key,
    Value,
    Other,
};
inline EntryPart EntryPartNamed(const char* name, const char* keyName, const char* valueName)
{
    if (NamedInAnyCase(name, keyName))
        return EntryPart::Key;
    if (NamedInAnyCase(name, valueName))
        return EntryPart::Value;
    return EntryPart::Other;
}
// The names of a stored parameter's key and value.
inline constexpr char ParameterKeyName[] = "Record_Number";
inline constexpr char ParameterValueName[] = "Text";

// Which list an element named `name` is, or None: the one rule for finding a
// list, which the walk's finder, its count of each list and the open's test
// of the slot elements share. A list is found by its element name in any
// letter case; its Name attribute, in any letter case or absent, decides
// nothing (an RDA whose Name is the write data assembly's is the read data
// assembly, as its element name says). The read and write data assembly are
// lists only inside the data-assembly list (insideDataAssemblies).
ConfigurationList ListNamed(const char* name, bool insideDataAssemblies);

// An element the open does not read, and where it stands. The open reads
// the slot elements (the root's first nine element children) and the
// Parameter elements with a Name below them, the lists wherever they stand
// (the read and write data assembly inside the data-assembly list), the
// words and bits (ReadWord, ReadBit; WriteWord, WriteBit) and the monitor
// entries (MonParams) of the list nearest around them; a parameter's and an
// entry's own elements are read with them. Any other element is unread, and
// so is what it holds but for the parameters and lists the open finds
// wherever they stand: it alone is named.
struct UnreadElement {
    enum class Place : quint8 {
        Root, // after the slot elements
        Slot,
        Assemblies,
        ReadArea,
        WriteArea,
        Monitor,
        Within, // inside what is read with its element, or inside an unread element
    };
    Place place;
    int rootChild; // the element child of the root it stands in, counted from 0
    pugi::xml_node element;
};

// A Parameter element with a Name attribute, and its parts where it holds
// plainly its own: its record number and its text (EntryPartNamed with
// ParameterKeyName and ParameterValueName), where it holds each once at most
// and no other element but lists (a list is read where it stands). Else it
// is not plain, and its parts are not told.
struct StoredParameter {
    pugi::xml_node element;
    pugi::xml_node number, text;
    bool plain = true;

    bool operator==(const StoredParameter&) const = default;
};

struct ConfigurationWalk {
    // Why the lists of the document are not those of a configuration, or
    // nothing: it holds one data-assembly list (DataAssemblies) and one
    // monitor list (MonitorParameters) at most, wherever they stand, and its
    // data-assembly list one read and one write data assembly (RDA, WDA) at
    // most, each in any letter case; the apply takes the one it finds. A
    // second one, empty or not, would be left out unseen, and the save would
    // not write it; which of them is meant cannot be told.
    std::optional<QString> listsProblem;
    // By element child of the root, in document order: the Parameter
    // elements with a Name attribute below it.
    std::vector<std::vector<StoredParameter>> parameters;
    // The first element of each list (ListNamed); null where there is none.
    pugi::xml_node dataAssemblies, readAssembly, writeAssembly, monitorParameters;
    // The entries of the read and write data assembly and of the monitor
    // list, in document order: each element of an entry's name whose
    // nearest list around it is that list.
    std::vector<pugi::xml_node> readWords, readBits, writeWords, writeBits, monitorEntries;
    // The elements the open does not read, in document order.
    std::vector<UnreadElement> unread;
    // The lists that stand out of their own place (the data-assembly and
    // the monitor list in the root after the slot elements, the read and
    // write data assembly in the data-assembly list), in document order,
    // with the place they stand in: each is read where it stands, and the
    // save writes it in its own place.
    std::vector<UnreadElement> listsOutOfPlace;

    // True when element is a list that stands out of its place.
    bool outOfPlace(const pugi::xml_node& element) const
    {
        // Mostly none is.
        return !listsOutOfPlace.empty() && outOfPlaceAmong(element);
    }

    // What the open reads inside an element it does not read: the entries
    // and the lists it holds whose nearest list around them lies outside it
    // (an entry of a list it holds is that list's).
    struct ReadInside {
        int entries = 0;
        int lists = 0;
    };
    ReadInside readInside(const pugi::xml_node& element) const;

private:
    bool outOfPlaceAmong(const pugi::xml_node& element) const;
};

// The walk of the document whose root element is root.
ConfigurationWalk WalkConfiguration(const pugi::xml_node& root);
