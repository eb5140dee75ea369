#pragma once
// The register maps of the data assemblies, which tell the bus module what
// its two fieldbus data areas hold. The word map has one entry per word of
// the read assembly and then of the write assembly: the register of the
// mapped word parameter (Calc_Address of its descriptor), 0xAA00 + n for the
// n-th bit-populated word (read words first), 0xFFFF for a free word. The
// bit map has 16 entries per bit-populated word, in the same order: the coil
// of the mapped bit parameter (Calc_Address with bit_offset, + 16 when the
// parameter address is 16 or more), 0xFFFF for a free bit. Entries 1 to 255
// of each map are built; entry 256 of the word map is the assembly header
// word, which the send stores itself.
//
// Words and bits are told apart by their place (a word slot, a bit of a
// bit-populated word) and the loop slot and record number read from their
// keys, never by other texts inside the keys.
#include <QString>
#include <QVector>
#include <QtGlobal>

// A word or bit the maps leave free because it names a module kept as the
// file stored it: the module's slot, where it stands ("read word 1", "write
// word 2 bit 03") and its text.
struct FreedMapEntry {
    int slot = 0;
    QString where, text;
};

struct RegisterMapResult {
    bool ok = true;
    QString failure; // what stopped the build, for the caller's report
    // The words and bits left free for kept modules, in map order.
    QVector<FreedMapEntry> keptFree;
};

// Walks both trees (the view's trees) from their assembly nodes: fills
// ReadTreeWords / WriteTreeWords with the keys of the word slots and
// ReadTreeBits / WriteTreeBits with the keys of the bit nodes, in tree
// order, counting in CurrentDAG*; the callers set the counters to 0 first.
void TraverseAssemblyTrees();

// Builds the maps: DAWordMap and DABitMap entries 1 to 255, DAMapReadWords
// and DAMapWriteWords. The maps come from trees built afresh from the word
// and bit tables, so a change of the tables that the view has not shown yet
// (a module deleted, a configuration opened or read back) is in them. Two
// builds of unchanged tables give the same entries; entries 256 to 518 are
// never written. A failure (a word whose key is no word's or bit-populated
// word's, a bit that no tree shows: of a word that holds no bits, or outside
// bits 00 to 15 of words 1 to 255; a key that names no slot from 1 to 9, a slot
// that holds no module, a record that leads to no descriptor of its slot, an
// address that overflows, more bits than the map holds) is reported with
// "ErrMainSaveAssembliesHandler" and returned, naming the word ("read word
// 2", "write word 1 bit 03") and its text; the entries written before it
// stay. A word is never mapped onto a slot without a module; the words and
// bits of a module kept as the file stored it (SlotModuleKept: its driver
// files did not load) are mapped as free, since nothing of it is sent, and
// each is listed in the result's keptFree.
RegisterMapResult SaveDataAssemblies();

// The assembly header word of the last build: high byte DAMapReadWords, low
// byte DAMapReadWords + DAMapWriteWords.
quint16 AssemblyHeaderWordValue();
