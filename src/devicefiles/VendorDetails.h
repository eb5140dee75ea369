#pragma once
// The vendor-details file, vender_details.xml: one record per PLC product
// (element vender_details at any depth), each with the texts ProductName,
// VenderName, Catalog and one vendor code per bus type (VenderCode_dn,
// VenderCode_ei, VenderCode_pb, VenderCode_co). Texts are taken exactly as
// they stand, surrounding blanks included.
#include "devicefiles/DeviceFileWriters.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <pugixml.hpp>

// <app>\data\core\<En|Eu>\vender_details.xml
QString VendorDetailsFile();
// What the program does without that file, for the message that names it
// (Xml::loadOrReport).
QString WithoutVendorDetailsText();

// The vendor-code element of a bus module: "VenderCode_" and "dn", "ei",
// "pb" or "co" for the bus ids c5793-dn, -ei, -pb, -co in any letter case
// (the whole id is compared); empty for any other id.
QString VendorCodeElement(const QString& busModuleId);

// The product names of the file: the text of every element named exactly
// ProductName directly below a record, in document order, duplicates
// included.
QStringList VendorProductNames(const pugi::xml_node& root);

// The device description's vendor record: the last record whose ProductName
// equals `product` exactly (case and blanks count); none when none does. A
// record without ProductName, or a matching one without VenderName, Catalog
// or the bus type's vendor-code element, is a Failure. For a bus id that has
// no vendor-code element the vendor code is empty.
std::optional<VendorRecord> FindVendorRecord(const pugi::xml_node& root, const QString& product,
                                             const QString& busModuleId);

// What the PLC product wizard shows of a product: the vendor code of the
// bus type and the vendor name of the last record whose ProductName equals
// `product` exactly; none when none does. A missing element reads as the
// empty text.
struct VendorShown {
    QString code;
    QString name;
};
std::optional<VendorShown> VendorCodeAndName(const pugi::xml_node& root, const QString& product,
                                             const QString& busModuleId);
