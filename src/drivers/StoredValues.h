#pragma once
// What the open and the read-back tell of the values they keep: a number
// record's stored value that would not reach the device as it stands is
// named in their one report and kept as it is (nothing is lost, nothing is
// silent). The send leaves out, and names, every value this names except
// one it sends rounded to its record's places; the editors refuse one
// outside the limits.
#include "model/Descriptor.h"

#include <QString>
#include <QStringList>

// Why a number record's stored value would not reach the device as it
// stands: it is not a number in the locale's notation, it lies outside the
// record's limits (ValueSpanOf, as the editors read them: an empty limit
// sets no bound), its register does not carry it at the record's decimal
// places, or it has more decimal places than the record, so that the send
// rounds it (the line gives the value the device gets). The value is named
// as stored. Empty when it is none of these, for an empty value, and for a
// record that is not a register number (a list, an address, a bit...).
// sentRounded, where given, tells whether the value named still goes to the
// device (rounded to the record's places, as the line says).
QString StoredValueProblem(const clsDescriptor& d, bool* sentRounded = nullptr);

// One line for each stored value of the slot's descriptors that
// StoredValueProblem names: "<parameter>: <why>; kept as it is".
QStringList NamedStoredValues(qint16 slot);
