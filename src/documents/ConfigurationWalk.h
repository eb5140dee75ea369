#pragma once
// One walk of a whole configuration document for all that the open and the
// apply look for below its root: the open's test of its lists, the
// parameters of each slot, the lists the apply reads and the elements it
// does not read. The open walks the document once and hands the walk to the
// apply of the same document (TakeOpenedWalk); an apply of a document the
// open did not walk walks it itself.
#include <QString>
#include <QVector>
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
    std::vector<QVector<pugi::xml_node>> parameters;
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
    bool outOfPlace(const pugi::xml_node& element) const;

    // What the open reads inside an element it does not read: the entries
    // and the lists it holds whose nearest list around them lies outside it
    // (an entry of a list it holds is that list's).
    struct ReadInside {
        int entries = 0;
        int lists = 0;
    };
    ReadInside readInside(const pugi::xml_node& element) const;
};

// The walk of the document whose root element is root.
ConfigurationWalk WalkConfiguration(const pugi::xml_node& root);
