/*
 * Looks up PLC products in a parsed vendor-details document for the wizard and for the device
 * description. Both record lookups first ask VendorCodeElement which element holds the code for
 * the bus module, then walk the records to the end, so a later match overwrites an earlier one.
 * They differ in what a missing element does: FindVendorRecord goes through RequiredChild,
 * VendorCodeAndName reads leniently. No state is kept between calls.
 */
#include "devicefiles/VendorDetails.h"

#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <cstring>

QString VendorDetailsFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + State().locale.NumberFormatFolder
                          + QStringLiteral("\\vender_details.xml"));
}

QString WithoutVendorDetailsText()
{
    return QStringLiteral("Without it no PLC product can be chosen and no device description file is made.");
}

QString VendorCodeElement(const QString& busModuleId)
{
    const QString id = busModuleId.toLower();
    // "C5793-EI" is lowered to "c5793-ei" and gives "VenderCode_ei"; "c5793-ei2" matches none of
    // the four and falls through to the empty text.
    for (const char* bus : {"dn", "ei", "pb", "co"})
        if (id == QLatin1String("c5793-") + QLatin1String(bus))
            return QLatin1String("VenderCode_") + QLatin1String(bus);
    return QString();
}

QStringList VendorProductNames(const pugi::xml_node& root)
{
    QStringList names;
    for (const pugi::xml_node& record : Xml::elementsNamed(root, "vender_details"))
        for (const pugi::xml_node& child : record.children())
            if (child.type() == pugi::node_element && std::strcmp(child.name(), "ProductName") == 0)
                names.append(Xml::text(child));
    return names;
}

std::optional<VendorRecord> FindVendorRecord(const pugi::xml_node& root, const QString& product,
                                             const QString& busModuleId)
{
    const QString codeElement = VendorCodeElement(busModuleId);
    std::optional<VendorRecord> found;
    for (const pugi::xml_node& record : Xml::elementsNamed(root, "vender_details")) {
        if (RequiredChild(record, "ProductName") != product)
            continue;
        VendorRecord r;
        r.VenderCode = codeElement.isEmpty() ? QString() : RequiredChild(record, codeElement);
        r.VenderName = RequiredChild(record, "VenderName");
        r.ProductName = RequiredChild(record, "ProductName");
        r.Catalog = RequiredChild(record, "Catalog");
        found = r; // a later record of the same product wins
    }
    return found;
}

std::optional<VendorShown> VendorCodeAndName(const pugi::xml_node& root, const QString& product,
                                             const QString& busModuleId)
{
    // Kept in a local so that the pointer from c_str() stays valid throughout the loop.
    const std::string codeElement = Xml::utf8(VendorCodeElement(busModuleId));
    std::optional<VendorShown> found;
    for (const pugi::xml_node& record : Xml::elementsNamed(root, "vender_details")) {
        const pugi::xml_node name = record.child("ProductName");
        // A record without the element is skipped before the comparison, so an empty product
        // matches only a ProductName that is present and empty.
        if (!name || Xml::text(name) != product)
            continue;
        found = VendorShown {codeElement.empty() ? QString() : Xml::childText(record, codeElement.c_str()),
                             Xml::childText(record, "VenderName")};
    }
    return found;
}
