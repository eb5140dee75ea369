#pragma once
// The keys of the data-assembly words and bits and of the monitor entries,
// read by one reader that every path calls: the open, the views, the send's
// maps, the freeing of a slot's entries, the monitor poll and the summary.
// Every part of a key is read in any letter case: its
// fixed words here, its parameter identifier where it is held against the
// module (drivers/ModuleParameters.h). The makers write the fixed words as
// the program spells them, which is what the save writes.
//
//   word parameter   s "_" P "_ChangedWord" NNN   (or "_ChangedWord_" NNN: a
//                    bit-populated word turned back into a word)
//   bit parameter    NNN "_" s "_" P "_ChangedBit_" NNN BB
//   free bit 00      NNN "_0_FreshBit_ChangedBit_" NNN "00" (FreeBitZeroKey)
//   free word        "FreshWord" NNN
//   monitor entry    m "_ReadParam-" parameter key (drivers/ParameterKey.h)
//   free monitor     m "_MonPar"
//
// s is the loop slot, P the parameter identifier (the parameter key from its
// seventh character on), NNN the word offset in three digits, BB the bit in
// two, m the monitor entry counted from 0.
#include <QString>
#include <optional>

// The words of each data area that the views show and the send maps: 1 to
// AssemblyWords. Word tables are indexed by word n, bit tables by n * 100 + b.
constexpr int AssemblyWords = 255;
// Whether bit-table entry e is the place of a bit the views show and the
// send maps: bit 00 to 15 of word 1 to AssemblyWords (bit 00 is held in the
// word tables too, which the views and the send read).
constexpr bool IsShownBitPlace(int e) { return e / 100 >= 1 && e / 100 <= AssemblyWords && e % 100 <= 15; }

struct AssemblyKeyParts {
    bool bit = false;        // a bit key ("_ChangedBit_" NNN BB)
    bool turnedBack = false; // a word key written "_ChangedWord_" NNN
    QString word;            // a bit key's NNN before its slot, as written
    QString slot;            // as written; empty when the key has no place for it
    QString identifier;      // P as written; empty when the key has no place for it
    QString number;          // the digits after the fixed word: NNN, or NNN BB

    // The slot's number; -1 when it is none.
    int slotNumber() const;
    // The record number P begins with; -1 when it is none.
    int recordNumber() const;
    // The key of a free bit 00 of a bit-populated word whose other bits are
    // taken.
    bool freeBitZero() const;
    // A bit key that holds a parameter (not a free bit 00).
    bool takenBit() const { return bit && !freeBitZero(); }
};

// The parts of a word or bit key, told by its end: the fixed word and its
// digits; none when the key ends in neither.
std::optional<AssemblyKeyParts> ReadAssemblyKey(const QString& key);

// A bit key that holds a parameter (not a free bit 00).
bool IsTakenBitKey(const QString& key);

// A free word's key ("FreshWord" NNN, in any letter case).
bool IsFreeWordKey(const QString& key);

// The key of those parts with the fixed words as the program spells them.
QString AssemblyKeyText(const AssemblyKeyParts& parts);

// s "_" P "_ChangedWord" NNN (turnedBack: "_ChangedWord_" NNN).
QString MakeWordKey(const QString& slot, const QString& identifier, const QString& nnn, bool turnedBack = false);
// NNN "_" s "_" P "_ChangedBit_" NNN BB; nnnbb is NNN BB.
QString MakeBitKey(const QString& nnn, const QString& slot, const QString& identifier, const QString& nnnbb);

struct MonitorEntryKey {
    QString position;     // m as written
    QString parameterKey; // everything after "_ReadParam-"
    // The slot the parameter key begins with; none when it begins with no
    // number.
    std::optional<int> slot;
};

// The parts of a monitor entry's key; none when it is no m "_ReadParam-"
// key (a free entry's key included).
std::optional<MonitorEntryKey> ReadMonitorKey(const QString& key);

// m "_ReadParam-" parameter key.
QString MakeMonitorKey(const QString& position, const QString& parameterKey);

// A free monitor entry's key (m "_MonPar", in any letter case), or the
// list's folder node's ("MonPar").
bool IsFreeMonitorKey(const QString& key);
