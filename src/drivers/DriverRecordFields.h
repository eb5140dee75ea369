#pragma once
// The elements of one driver record, read in one pass over its children
// (the first child of each name counts): for the readers that take a whole
// record (the slot loader, the wizards' working-set build).
#include "drivers/NumberText.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>

class RecordFields {
public:
    enum Id {
        Record_Number,
        Class,
        Instance,
        Parameter_Address,
        Module_Name,
        Version_Major,
        Version_Minor,
        Module_Type,
        Data_Type,
        Bit_Offset,
        Number_of_Bits,
        Attribute,
        Storage_Location,
        Expert_View_Access,
        Configuration_Wizard_Access,
        Data_Assembly_Access,
        Maximum_Value,
        Minimum_Value,
        Default_Value,
        Decimal_Points,
        Control_Type,
        Help_Index,
        Relations,
        Count
    };

    explicit RecordFields(const pugi::xml_node& record)
    {
        static const char* const names[Count] = {"Record_Number",
                                                 "Class",
                                                 "Instance",
                                                 "Parameter_Address",
                                                 "Module_Name",
                                                 "Version_Major",
                                                 "Version_Minor",
                                                 "Module_Type",
                                                 "Data_Type",
                                                 "Bit_Offset",
                                                 "Number_of_Bits",
                                                 "Attribute",
                                                 "Storage_Location",
                                                 "Expert_View_Access",
                                                 "Configuration_Wizard_Access",
                                                 "Data_Assembly_Access",
                                                 "Maximum_Value",
                                                 "Minimum_Value",
                                                 "Default_Value",
                                                 "Decimal_Points",
                                                 "Control_Type",
                                                 "Help_Index",
                                                 "Relations"};
        names_ = names;
        // A driver writes every record with exactly these elements in this
        // order: that layout is confirmed in one pass with no test per child
        // (a missing child reads as a null node: no name, not an element).
        // Any other layout is read child by child below.
        pugi::xml_node c = record.first_child();
        int differs = 0;
        for (int i = 0; i < Count; ++i, c = c.next_sibling()) {
            differs |= std::strcmp(c.name(), names[i]) | (c.type() ^ pugi::node_element);
            values_[i] = c.child_value();
        }
        if (differs == 0)
            return;
        std::fill(std::begin(values_), std::end(values_), nullptr);
        // Children usually stand in this order: try the next expected name
        // first, then all of them. A text has no name.
        int guess = 0;
        for (pugi::xml_node c = record.first_child(); c; c = c.next_sibling()) {
            const char* n = c.name();
            if (!*n)
                continue;
            if (c.type() != pugi::node_element)
                onlyElementsNamed_ = false;
            int id = -1;
            if (guess < Count && std::strcmp(n, names[guess]) == 0)
                id = guess;
            else
                for (int i = 0; i < Count && id < 0; ++i)
                    if (std::strcmp(n, names[i]) == 0)
                        id = i;
            if (id >= 0 && !values_[id] && c.type() == pugi::node_element)
                values_[id] = c.child_value();
            guess = id + 1;
        }
    }

    QString text(Id id) const { return QString::fromUtf8(value(id)); }

    // The texts of a run of records (one load) that repeat from record to
    // record (access codes, types, limits and their expressions): while a
    // field's text is the one of the record before, that record's copy is
    // shared. The records' document must outlive it.
    class Texts {
    public:
        QString operator()(Id id, const char* raw)
        {
            Previous& p = previous_[id];
            // Texts that differ mostly differ in their first character.
            if (!p.raw || (p.raw != raw && (p.raw[0] != raw[0] || std::strcmp(p.raw, raw) != 0))) {
                p.raw = raw;
                p.text = QString::fromUtf8(raw);
            }
            return p.text;
        }

    private:
        struct Previous {
            const char* raw = nullptr;
            QString text;
        };
        std::array<Previous, Count> previous_ {};
    };
    QString shared(Id id, Texts& texts) const { return texts(id, value(id)); }

    // The element's text exactly as stored; a missing element is a failure.
    const char* value(Id id) const
    {
        if (!values_[id])
            throw Failure(Failure::ObjectRequired,
                          QStringLiteral("Record without element %1").arg(QString::fromLatin1(names_[id])));
        return values_[id];
    }

    // The element's text exactly as stored; null where there is none.
    const char* valueOrNull(Id id) const { return values_[id]; }

    // True where the first element of each name read here is the first
    // child of that name (Xml::child): false where a child other than an
    // element (a processing instruction) has a name. Every file the program
    // parses gives true: Xml::LoadOptions reads neither processing
    // instructions nor declarations.
    bool onlyElementsNamed() const { return onlyElementsNamed_; }

    qint16 int16(Id id) const
    {
        // The common case, a short run of digits, is read from the element
        // text directly.
        const char* raw = value(id);
        const char* p = raw + (*raw == '-');
        int v = 0;
        int n = 0;
        for (unsigned digit = 0; n < 6 && (digit = static_cast<unsigned char>(p[n]) - unsigned('0')) <= 9; ++n)
            v = v * 10 + int(digit);
        if (n > 0 && n < 6 && p[n] == 0) {
            v = *raw == '-' ? -v : v;
            if (v >= -32768 && v <= 32767)
                return static_cast<qint16>(v);
        }
        try {
            return ToInt16(text(id));
        } catch (const Failure& f) {
            if (f.number() == Failure::ObjectRequired)
                throw;
            throw Failure(f.number(),
                          QStringLiteral("%1 in element %2").arg(f.description(), QString::fromLatin1(names_[id])));
        }
    }

private:
    const char* const* names_ = nullptr;
    // The text of the first element of each name, null where none.
    const char* values_[Count] = {};
    bool onlyElementsNamed_ = true;
};
