#pragma once
// The read and write data assemblies of the bus module: the word and bit
// tables (DataAssemblyTables in the program state), the trees built from
// them (AssemblyTree.h), their lengths and limits.
//
// Numbering: word n of an assembly (1 to 255) is word slot NNN = n - 1;
// word tables are indexed by n, bit tables by n * 100 + b. Bit 00 of a
// bit-populated word lives in the word tables of its word.
//
// Key forms (s the loop slot, P the parameter identifier, NNN, BB; the
// parameters' keys are read by drivers/EntryKey.h, in any letter case):
//   word parameter       s "_" P "_ChangedWord" NNN   (or "_ChangedWord_" NNN)
//   bit-populated word   "BitWord" NNN                (or "BitWord " NNN)
//   bit parameter        NNN "_" s "_" P "_ChangedBit_" NNN BB
//   free word / bit      "FreshWord" NNN / "FreshBit" NNN " " BB
// A bit-populated word whose bit 00 was freed while other bits stay taken
// keeps the key FreeBitZeroKey (system/ModuleCommands.h) in its word tables:
// it stays a bit-populated word with a free bit 00.
#include "assemblies/AssemblyTree.h"

#include <QString>

// What a word-table key holds, told by the form of its end (so a screen
// text holding "ChangedBit" or "Word" changes nothing).
enum class WordEntry {
    Free,
    Word,
    BitWord,
    Unknown
};
WordEntry ClassifyWordKey(const QString& key);
// True for a bit key that carries a parameter (NNN "_" s "_" ... "_ChangedBit_" NNN BB).
bool IsBitParameterKey(const QString& key);
// The loop slot and the record number a word key (s "_" r "-" ...) or a bit
// key (NNN "_" s "_" r "-" ...) names; false when they cannot be read.
bool KeySlotAndRecord(const QString& key, bool bitKey, int& slot, int& record);

// Builds both trees with all 255 word slots free.
void LoadReadWriteTree();
void LoadReadWriteTree(AssemblyTree& read, AssemblyTree& write);

// Fills freshly built trees from the tables: the lengths and high-water
// marks from the used words, the unavailable slots of the other tree, every
// used word and bit, as the tables hold them: a word or bit that names a
// slot without a module is shown and left for the map build to refuse
// (RegisterMaps.h); the tables are not changed. DAWordsUsed and
// DABitWordCount are counted again from what the tables hold. Only words 1
// to 255 are shown or counted.
void RefreshDataAssemblyTrees();
void RefreshDataAssemblyTrees(AssemblyTree& read, AssemblyTree& write);

// The view load without the parameter tree: both trees built, the tree lists
// set to "65535", DAWordSlots 255, then the rebuild. Throws on failure.
void BuildDataAssemblyTrees();

// Length caption: DA03 (read) or DA04 (write), " ", the length, ")".
QString LengthCaption(Area area);

// The last RDALength word slots of the write tree and the last WDALength of
// the read tree get image 4 (unavailable).
void GreyUnavailableSlots();

// True when the bus module has a device-description file type (the
// device-description command is then enabled).
bool DeviceDescriptionAvailable();
