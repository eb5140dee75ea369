#include "assemblies/Placement.h"

#include "assemblies/DataAssemblies.h"
#include "assemblies/ParameterKey.h"
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"

namespace {

constexpr int MaxWordsUsed = 255;
constexpr int MaxBitWords = 8;

// The tables and counters of the side dropped on.
struct Side {
    Area area;
    AssemblyTree& tree;
    IndexedArray<QString, 1, 600>& wordKey;
    IndexedArray<QString, 1, 600>& wordValue;
    IndexedArray<QString, 1, 600>& wordSource;
    IndexedArray<QString, 1, 25616>& bitKey;
    IndexedArray<QString, 1, 25616>& bitValue;
    qint16& length;
    qint16& highWater;

    static Side of(Area area)
    {
        DataAssemblyTables& a = Assemblies();
        if (area == Area::Read)
            return {area,         AssemblyTrees().read, a.ReadWordKey, a.ReadWordValue, a.ReadWordSource,
                    a.ReadBitKey, a.ReadBitValue,       a.RDALength,   a.RDAHighWater};
        return {area,          AssemblyTrees().write, a.WriteWordKey, a.WriteWordValue, a.WriteWordSource,
                a.WriteBitKey, a.WriteBitValue,       a.WDALength,    a.WDAHighWater};
    }
};

QString text(const char* key) { return LangText(QString::fromLatin1(key)); }

bool askYesNo(const char* textKey, const char* titleKey)
{
    return Prompt::msgBox(text(textKey), Prompt::YesNo, text(titleKey)) == Prompt::Yes;
}

// The word slot a bit-populated word turns back into, holding the parameter.
void turnBackIntoWord(Side& side, int w, const QString& wordKey, const QString& display)
{
    side.tree.removeBits(w);
    for (int b = 0; b < AssemblyTree::BitsPerWord; ++b) {
        side.bitKey[(w + 1) * 100 + b].clear();
        side.bitValue[(w + 1) * 100 + b].clear();
    }
    --Assemblies().DABitWordCount;
    side.tree.setWord(w, WordKind::Word, wordKey, display, AssemblyImages::Word);
    side.wordKey[w + 1] = side.wordSource[w + 1] = wordKey;
    side.wordValue[w + 1] = display;
}

class Drop {
public:
    Drop(Area area, NodeRef target, const QString& parameterKey) : side_(Side::of(area)), t_(target), key_(parameterKey)
    {}

    DropOutcome run()
    {
        DropOutcome out;
        AssemblyTree& tree = side_.tree;
        if (!tree.exists(t_) || t_.kind == NodeRef::Root || tree.imageOf(t_) == AssemblyImages::Unavailable)
            return out;
        out.ignored = false;
        out.deviceDescriptionChecked = true;
        const int w = t_.kind == NodeRef::Word || t_.kind == NodeRef::Bit ? t_.word : 0;
        const QString nnn = ThreeDigits(w);
        const bool usedWord = t_.kind == NodeRef::Word && tree.word(w).kind == WordKind::Word;
        const bool usedBit = t_.kind == NodeRef::Bit && tree.word(w).bits[t_.bit].used;
        if (usedWord && !askYesNo("MAIN19", "MAIN20"))
            return out;
        if (usedBit && !askYesNo("MAIN19", "MAIN20"))
            return out;
        replacing_ = usedWord || usedBit;

        const auto parts = ParseParameterKey(key_);
        if (!parts) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainParametersWordHandler"));
            return out;
        }
        const bool word = !parts->bit;
        readOnly_ = IsReadOnlyParameterKey(key_);
        display_ = AssemblyDisplayText(*parts, Slots().SlotModuleName[parts->slot]);
        const QString s = QString::number(parts->slot);
        const QString k = ParameterIdentifier(key_);
        const bool writeSide = side_.area == Area::Write;
        DataAssemblyTables& a = Assemblies();
        const WordKind targetKind = t_.kind == NodeRef::Word ? tree.word(w).kind : WordKind::Free;

        // Case A: a word parameter onto a free word.
        if (t_.kind == NodeRef::Word && targetKind == WordKind::Free && word) {
            if (writeSide && readOnly_) {
                Prompt::msgBox(text("MAIN18"));
                return out;
            }
            qint16 length = side_.length, highWater = side_.highWater;
            if (w >= side_.highWater)
                length = highWater = qint16(w + 1);
            else if (w == 0 && side_.length == 0)
                length = highWater = 1;
            if (!writeSide && a.DAWordSlots - length < a.WDALength && a.WDALength != 0) {
                Prompt::msgBox(text("MAIN12"));
                return out;
            }
            if (a.DAWordsUsed >= MaxWordsUsed) {
                Prompt::msgBox(text("DA11"));
            } else {
                side_.length = length;
                side_.highWater = highWater;
                placeWord(w, s + QLatin1Char('_') + k + QStringLiteral("_ChangedWord") + nnn);
                ++a.DAWordsUsed;
                out.placed = true;
            }
            Flags().ConfigurationModified = true;
            GreyUnavailableSlots();
            return out;
        }
        Flags().ConfigurationModified = true;

        if (t_.kind == NodeRef::Word && targetKind == WordKind::Word && word) {
            // Case B: the parameter replaces the word's parameter; the count
            // of used words stays, so the limit does not apply.
            if (writeSide && readOnly_) {
                Prompt::msgBox(text("MAIN18"));
                return out;
            }
            placeWord(w, s + QLatin1Char('_') + k + QStringLiteral("_ChangedWord") + nnn);
            out.placed = true;
        } else if (t_.kind == NodeRef::Word && targetKind != WordKind::BitWord && !word) {
            // Case C: the word becomes bit-populated, the parameter on bit 00.
            if (writeSide && readOnly_) {
                Prompt::msgBox(text("MAIN18"));
                return out;
            }
            if (a.DABitWordCount >= MaxBitWords) {
                Prompt::msgBox(text("MAIN47"), Prompt::OKOnly | Prompt::Information);
                return out;
            }
            if (!askYesNo("MAIN13", "MAIN14"))
                return out;
            if (w >= side_.highWater)
                side_.length = side_.highWater = qint16(w + 1);
            QVector<BitNode> bits(AssemblyTree::BitsPerWord);
            for (int b = 0; b < AssemblyTree::BitsPerWord; ++b)
                bits[b] = {QStringLiteral("FreshBit") + nnn + QLatin1Char(' ') + TwoDigits(b),
                           QStringLiteral("Bit Parameter ") + TwoDigits(b), AssemblyImages::Bit, false};
            const QString bitKey = nnn + QLatin1Char('_') + s + QLatin1Char('_') + k + QStringLiteral("_ChangedBit_")
                                   + nnn + QStringLiteral("00");
            bits[0] = {bitKey, display_, AssemblyImages::Bit, true};
            ++a.DABitWordCount;
            if (!replacing_)
                ++a.DAWordsUsed;
            tree.setWord(w, WordKind::BitWord, QStringLiteral("BitWord") + nnn, QStringLiteral("Bit Populated Word"),
                         AssemblyImages::BitWord);
            tree.setBits(w, bits);
            side_.wordValue[w + 1] = display_;
            side_.wordKey[w + 1] = side_.wordSource[w + 1] = bitKey;
            out.placed = true;
        } else if (t_.kind == NodeRef::Bit && word) {
            // Case D: the bit's word turns back into a word.
            if (writeSide && readOnly_) {
                Prompt::msgBox(text("MAIN18"));
                return out;
            }
            if (askYesNo("MAIN15", "MAIN16")) {
                turnBackIntoWord(side_, w, s + QLatin1Char('_') + k + QStringLiteral("_ChangedWord_") + nnn, display_);
                out.placed = true;
                return out;
            }
        } else if (t_.kind == NodeRef::Word && targetKind == WordKind::BitWord && word) {
            // Case E: the bit-populated word turns back into a word.
            if (writeSide && readOnly_) {
                Prompt::msgBox(QStringLiteral("You cannot write to a ReadOnly Parameter"));
                return out;
            }
            const bool yes =
                writeSide ? Prompt::msgBox(QStringLiteral("Do you want to convert this register back into Word?"),
                                           Prompt::YesNo, QStringLiteral("Bit populated word into word"))
                                == Prompt::Yes
                          : askYesNo("MAIN15", "MAIN16");
            if (yes) {
                turnBackIntoWord(side_, w, s + QLatin1Char('_') + k + QStringLiteral("_ChangedWord_") + nnn, display_);
                out.placed = true;
                return out;
            }
        } else if (t_.kind == NodeRef::Bit && !word) {
            // Case F: the bit holds the parameter.
            if (writeSide && readOnly_) {
                Prompt::msgBox(QStringLiteral("You cannot write to a ReadOnly Parameter"));
                return out;
            }
            const int b = t_.bit;
            const QString bitKey =
                nnn + QLatin1Char('_') + s + QLatin1Char('_') + k + QStringLiteral("_ChangedBit_") + nnn + TwoDigits(b);
            BitNode bit = tree.word(w).bits[b];
            bit.key = bitKey;
            bit.text = display_;
            bit.used = true;
            tree.setBit(w, b, bit);
            side_.bitKey[(w + 1) * 100 + b] = bitKey;
            side_.bitValue[(w + 1) * 100 + b] = display_;
            if (b == 0) {
                side_.wordKey[w + 1] = bitKey;
                side_.wordValue[w + 1] = display_;
            }
            out.placed = true;
            return out;
        }
        GreyUnavailableSlots();
        return out;
    }

private:
    void placeWord(int w, const QString& key)
    {
        side_.tree.setWord(w, WordKind::Word, key, display_, AssemblyImages::Word);
        side_.wordKey[w + 1] = side_.wordSource[w + 1] = key;
        side_.wordValue[w + 1] = display_;
    }

    Side side_;
    NodeRef t_;
    QString key_;
    QString display_;
    bool readOnly_ = false;
    bool replacing_ = false;
};

} // namespace

DropOutcome DropOnAssembly(Area area, NodeRef target, const QString& parameterKey)
{
    try {
        return Drop(area, target, parameterKey).run();
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, area == Area::Read ? QStringLiteral("ErrMaintrvReadDragDropHandler")
                                                                  : QStringLiteral("ErrMaintrvWriteDragDropHandler"));
        DropOutcome out;
        out.ignored = false;
        return out;
    }
}
