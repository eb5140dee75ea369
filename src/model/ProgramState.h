#pragma once
// The program-wide configuration state, in a few named structs reached from
// State(). Everything exists once for the program's whole run; before
// anything writes it, a text is empty, a number 0, a flag false and a
// collection reference null. ResetProgramState() returns to that start
// (tests use it between cases).
#include "model/Descriptor.h"
#include "model/DiagnosticsLog.h"
#include "model/IndexedArray.h"
#include "model/MonitorList.h"
#include "model/ProgramRecordLists.h"
#include "platform/LayerState.h"
#include "platform/Prompt.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pugi {
class xml_document;
} // namespace pugi

// Module slots 1 to 9: 1 to 8 the loop modules, 9 the bus module.
constexpr int FirstSlot = 1;
constexpr int BusSlot = 9;
constexpr int LastLoopSlot = 8;

// Why a module is kept as the file stored it (SlotTables::SlotKeptModule).
enum class KeptModuleReason {
    DriverFilesDidNotLoad,
    // A bus module the installation does not hold in any letter case.
    NotInstalled,
    // The bus slot names a module the installation lists as a loop module.
    LoopModule,
};

struct SlotTables {
    IndexedArray<QString, 1, 9> SlotModuleType; // module id, "NULL" for an empty slot
    IndexedArray<QString, 1, 9> SlotModuleName; // the name the user sees
    IndexedArray<qint16, 1, 9> SlotFirstDescriptor;
    IndexedArray<qint16, 1, 9> SlotLastDescriptor;
    // A module whose driver files did not load where the configuration was
    // opened: a copy of its module element as the file held it (the slot's
    // range is empty). The save writes it back as read; it goes when the
    // slot gets another module or none (ForgetKeptModule). Null otherwise.
    IndexedArray<std::shared_ptr<const pugi::xml_document>, 1, 9> SlotKeptModule;
    // The number of stored values (Parameter elements) the open read in a
    // kept module's element; read only while the slot's module is kept.
    IndexedArray<int, 1, 9> SlotKeptValueCount;
    // Why the slot's module is kept; read only while it is kept.
    IndexedArray<KeptModuleReason, 1, 9> SlotKeptReason;
    // With a kept bus module: the Name the file gave its data assemblies and
    // its monitor list (they repeat a bus module id, which the file may spell
    // otherwise than its bus element), written back as read. None when the
    // file's list has no Name, or no bus module is kept.
    std::optional<QString> KeptAssembliesName, KeptMonitorListName;
};

struct DescriptorSets {
    DescriptorCollectionPtr LiveDescriptors;
    DescriptorCollectionPtr LoopWizardWorkingSet;
    DescriptorCollectionPtr OutputWizardWorkingSet;
};

// The read and write data areas of the bus module. Word tables are indexed
// by word n, bit tables by n * 100 + b, tree tables by tree position.
struct DataAssemblyTables {
    IndexedArray<QString, 1, 600> ReadWordKey, WriteWordKey;
    IndexedArray<QString, 1, 600> ReadWordValue, WriteWordValue;
    IndexedArray<QString, 1, 600> ReadWordSource, WriteWordSource;
    IndexedArray<QString, 1, 25616> ReadBitKey, WriteBitKey;
    IndexedArray<QString, 1, 25616> ReadBitValue, WriteBitValue;
    IndexedArray<QString, 1, 600> ReadTreeWords, WriteTreeWords;
    IndexedArray<QString, 1, 259> ReadTreeBits, WriteTreeBits;
    // Entries the tree walks have put into the four tree lists.
    qint16 CurrentDAGReadWord = 0, CurrentDAGWriteWord = 0;
    qint16 CurrentDAGReadBit = 0, CurrentDAGWriteBit = 0;
    qint16 RDALength = 0, WDALength = 0;
    qint16 RDAHighWater = 0, WDAHighWater = 0;
    qint16 DAWordsUsed = 0;
    qint16 DABitWordCount = 0;
    qint16 DAWordSlots = 0;
    IndexedArray<qint32, 1, 518> DAWordMap, DABitMap;
    qint16 DAMapReadWords = 0, DAMapWriteWords = 0;
};

struct ProgramFlags {
    bool ConfigurationModified = false;
    bool SystemChanged = false;
    qint16 ShowErrorMessages = 0; // 1 shows trapped failures
    // Set by a right-button press in the expert grid or the wizards tree; the
    // next drop on the monitor list clears it and places nothing.
    bool RightButtonDown = false;
};

struct LocaleState {
    QString DecimalSeparator;   // the locale's decimal point, one character
    QString NumberFormatFolder; // "En" when the separator is ".", else "Eu"
};

struct CommunicationSettings {
    qint16 CommPortNumber = 0;
    qint32 BaudRate = 0;
    QString ParityText;
    qint16 DataBits = 0;
    qint16 StopBits = 0;
    qint16 DeviceAddress = 0;
    QString ProtocolName;
};

struct ConfigurationFile {
    QString ConfigurationPath;
    QString CaptionFileSuffix;
    QString CommandLineFile;
    // The installation's lookup files the last open named in its one report
    // as not loading (LookupFilesThatDoNotLoad); the views say nothing more
    // of them.
    QStringList LookupsNamedByOpen;
};

// The common dialogs of the main window; their settings persist between uses.
struct MainDialogs {
    Prompt::FileDialog cdlgSaveRecipeFile;
};

struct ProgramState {
    SlotTables slotTables;
    DescriptorSets descriptors;
    // Large tables live on the heap, made on first use through Assemblies()
    // (about a hundred thousand texts the start-up never needs).
    std::unique_ptr<DataAssemblyTables> assemblies;
    ProgramFlags flags;
    LocaleState locale;
    CommunicationSettings comm;
    ConfigurationFile file;

    qint16 CurrentSlot = 0;
    qint16 CurrentInstance = 0;
    QString PLCType;
    QString PLCProductName;

    // The monitor list of the main window; null while it is not available.
    std::shared_ptr<MonitorList> trvReadParams = std::make_shared<MonitorList>();

    // Display texts by language key.
    QHash<QString, QString> LanguageTexts;

    DiagnosticsLog diagnosticsLog;
    // The text the diagnostics view shows; the session log's text when no
    // view is there.
    std::function<QString()> DiagnosticsViewText;

    MainDialogs dialogs;

    // Recipe, base-parameter, wizard-menu and bit-word lists and their key ranges.
    ProgramRecordLists recordLists;
};

ProgramState& State();
// Back to the program's start values (everything empty, 0, false, null),
// the state of the higher layers included.
void ResetProgramState();

// Short names for the state used everywhere.
inline SlotTables& Slots() { return State().slotTables; }
inline DataAssemblyTables& Assemblies()
{
    auto& p = State().assemblies;
    if (!p)
        p = std::make_unique<DataAssemblyTables>();
    return *p;
}
inline ProgramFlags& Flags() { return State().flags; }
inline coll_Descriptor& LiveDescriptors()
{
    auto& p = State().descriptors.LiveDescriptors;
    if (!p)
        throw Failure::objectRequired();
    return *p;
}

// The display text of a language key; a missing key is a failure.
QString LangText(const QString& key);
// The same, with the empty text for a missing key (captions and labels).
QString LangTextOr(const QString& key);

// Sets the communication settings that start-up gives: 57600 baud, no
// parity, 8 data bits, 1 stop bit, device address 96, "Modbus".
void SetCommunicationDefaults();

// Chooses the locale variant from a decimal separator.
void SetDecimalSeparator(const QString& separator);
// The locale variant's folder a decimal separator chooses: "En" for ".",
// otherwise "Eu".
QString NumberFormatFolderOf(const QString& separator);

// The reset for a new configuration (kept module elements forgotten too).
void ReDeclareVars();

// The session's descriptor list started afresh, for a configuration that
// replaces the one held whole (an open that succeeded, a read from the device,
// New after a modified configuration): a new, empty LiveDescriptors, so that
// whoever holds the earlier list (a read that may still put it back) keeps it
// whole, and no slot's range naming a position (first and last 0). Without
// it each configuration's descriptors would follow the earlier ones', which
// nothing reads any more.
void StartDescriptorsAfresh();

// True when the slot holds a module kept as the file stored it: its driver
// files did not load, so it has no descriptors, and the save writes its
// element and the data-assembly and monitor entries naming the slot back as
// they were read. Nothing of it can be shown, edited or sent.
bool SlotModuleKept(int slot);
// True when the slot's kept module is one the installation does not hold,
// or holds as a loop module (only a bus module is kept so; a loop module
// that is not installed leaves its slot empty): the views show the slot as
// not installed, not as fitted.
bool SlotModuleNotInstalled(int slot);
// The slot's kept module element goes (with the bus slot's, the lists'
// Names kept with it): the slot gets another module, or none, or the
// configuration is replaced.
void ForgetKeptModule(int slot);
// The Name the save gives the data assemblies and the monitor list: the bus
// module's id, or, while the bus module is kept as the file stores it, the
// Name the file gave that list.
QString SavedAssembliesName();
QString SavedMonitorListName();
// What a command that needs a kept module's values says instead ("clone",
// "configure"): "The driver files of this module did not load: it has no
// values to clone."
QString KeptModuleHasNoValues(const QString& toDo);
