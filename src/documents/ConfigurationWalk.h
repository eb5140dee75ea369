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

// An element the open does not read, and where it stands. The open reads
// the slot elements (the root's first nine element children) and the
// Parameter elements with a Name below them, the data-assembly list
// (DataAssemblies) and the monitor list (MonitorParameters) wherever they
// stand, the read and write data assembly (RDA, WDA) in the first, their
// words and bits (ReadWord, ReadBit; WriteWord, WriteBit) and the monitor
// entries (MonParams); a parameter's and an entry's own elements are read
// with them. Any other element is unread, and so is what it holds but for
// the parameters the open finds wherever they stand: it alone is named.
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
    // The first DataAssemblies and MonitorParameters elements with a Name
    // attribute; null where there is none.
    pugi::xml_node dataAssemblies, monitorParameters;
    // The elements the open does not read, in document order.
    std::vector<UnreadElement> unread;
};

// The walk of the document whose root element is root.
ConfigurationWalk WalkConfiguration(const pugi::xml_node& root);
