#pragma once
// Applying an opened configuration document (Documents().
// ConfigurationDocument) after OpenExistingRecipeFile or OpenRecipe has
// succeeded and ReDeclareVars has emptied the data-assembly tables and the
// monitor list.
#include "documents/ValuesReport.h"

#include <QString>
#include <QStringList>

// Loads the driver of every fitted slot, puts the stored values into its
// descriptors (list descriptions turned into device codes), re-evaluates the
// limits, and fills the data-assembly tables and the monitor list. What
// cannot be applied is skipped and the rest applied; the skipped elements are
// named together in one message box and returned. In the same box, each
// stored value that lies outside its record's limits or its register, or is
// no number in the locale's notation, is named and kept as stored; those
// lines go to `named`. A slot whose module is not
// installed or whose driver files do not load gets an empty descriptor range
// (its last position one below its first, at the end of LiveDescriptors) and
// its stored values are skipped. A module whose driver files do not load, and
// a bus module that is not installed, is kept as stored (SlotKeptModule: a
// copy of its element; SlotKeptReason says why), and the
// data-assembly and monitor entries naming its slot are applied as written;
// those naming a slot without a module are dropped and named. Whatever the writer writes is read back: a
// data-assembly or monitor entry with an empty Key is applied as it stands.
QStringList LoadXMLRecipe(QStringList* named = nullptr);

// What one apply gave: its lines by what they mean for the configuration,
// and the one report that names them all.
struct AppliedRecipe {
    // What of the file the configuration now lacks or holds otherwise, or
    // could not read whole: parts not applied, records given a default in
    // place of a value, a module's file that does not load.
    QStringList skipped;
    // Stored values kept as they are that lie outside their limits or their
    // register, or are no number in the locale's notation.
    QStringList named;
    // Modules kept as the file stores them (their driver files did not load,
    // or a bus module is not installed): the save writes them back as read.
    QStringList kept;
    ValuesReport report {ValuesReport::Source::File};
};

// LoadXMLRecipe without its box: the caller shows `report` (its show()),
// once the views show what was applied.
AppliedRecipe ApplyXMLRecipe();

// Run by the view switches while SystemChanged is set: busy pointer on,
// record lists replaced by new empty ones, pointer off. Leaves SystemChanged
// as it is.
void ReloadChangedRecipe();

// Replaces RecipeList and BaseParameterList by new empty lists.
void ReplaceRecordLists();

// Builds the monitor list when it has fewer than 2 nodes: the root (key
// "Top", the bus module id and " Modbus Bus Module"), the list node ("MonPar",
// DIAG53) and 128 free slots (n "_MonPar", DIAG54 " " and n in three digits).
// An existing list stays as it is.
void EnsureMonitorList();
