#include "assemblies/Placement.h"

#include "assemblies/DataAssemblies.h"
#include "drivers/EntryKey.h"
#include "drivers/ParameterKey.h"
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

// One drop of a parameter onto a word or bit of one side. Each case of
// what is dropped onto what is a step of its own; a step returns whether
// the unavailable slots are greyed again afterwards.
class Drop {
public:
    Drop(Area area, NodeRef target, const QString& parameterKey) : side_(Side::of(area)), t_(target), key_(parameterKey)
    {}

    DropOutcome run()
    {
        if (!accept())
            return out_;
        const bool onWord = t_.kind == NodeRef::Word;
        const bool onBit = t_.kind == NodeRef::Bit;
        if (onWord && targetKind_ == WordKind::Free && word_) {
            if (wordOntoFreeWord()) {
                Flags().ConfigurationModified = true;
                GreyUnavailableSlots();
            }
            return out_;
        }
        Flags().ConfigurationModified = true;

        bool grey = true;
        if (onWord && targetKind_ == WordKind::Word && word_)
            grey = wordOntoWord();
        else if (onWord && targetKind_ != WordKind::BitWord && !word_)
            grey = bitOntoWord();
        else if (onBit && word_)
            grey = wordOntoBit();
        else if (onWord && targetKind_ == WordKind::BitWord && word_)
            grey = wordOntoBitWord();
        else if (onBit && !word_)
            grey = bitOntoBit();
        if (grey)
            GreyUnavailableSlots();
        return out_;
    }

private:
    // The target can take a drop, the user agrees to replace what it holds,
    // and the parameter key reads; what the cases need is worked out.
    bool accept()
    {
        const AssemblyTree& tree = side_.tree;
        if (!tree.exists(t_) || t_.kind == NodeRef::Root || tree.imageOf(t_) == AssemblyImages::Unavailable)
            return false;
        out_.ignored = false;
        out_.deviceDescriptionChecked = true;
        w_ = t_.kind == NodeRef::Word || t_.kind == NodeRef::Bit ? t_.word : 0;
        nnn_ = ThreeDigits(w_);
        const bool usedWord = t_.kind == NodeRef::Word && tree.word(w_).kind == WordKind::Word;
        const bool usedBit = t_.kind == NodeRef::Bit && tree.word(w_).bits[t_.bit].used;
        if (usedWord && !askYesNo("MAIN19", "MAIN20"))
            return false;
        if (usedBit && !askYesNo("MAIN19", "MAIN20"))
            return false;
        replacing_ = usedWord || usedBit;

        const auto parts = ParseParameterKey(key_);
        if (!parts) {
            ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrMainParametersWordHandler"));
            return false;
        }
        word_ = !parts->bit;
        readOnly_ = IsReadOnlyParameterKey(key_);
        display_ = AssemblyDisplayText(*parts, Slots().SlotModuleName[parts->slot]);
        s_ = QString::number(parts->slot);
        k_ = ParameterIdentifier(key_);
        writeSide_ = side_.area == Area::Write;
        targetKind_ = t_.kind == NodeRef::Word ? tree.word(w_).kind : WordKind::Free;
        return true;
    }

    // A read-only parameter never goes onto the write side: true, with the
    // message shown, when this drop would put one there.
    bool readOnlyRefused(const QString& message) const
    {
        if (!writeSide_ || !readOnly_)
            return false;
        Prompt::msgBox(message);
        return true;
    }

    // Case A: a word parameter onto a free word. False when refused.
    bool wordOntoFreeWord()
    {
        if (readOnlyRefused(text("MAIN18")))
            return false;
        DataAssemblyTables& a = Assemblies();
        qint16 length = side_.length, highWater = side_.highWater;
        if (w_ >= side_.highWater)
            length = highWater = qint16(w_ + 1);
        else if (w_ == 0 && side_.length == 0)
            length = highWater = 1;
        if (!writeSide_ && a.DAWordSlots - length < a.WDALength && a.WDALength != 0) {
            Prompt::msgBox(text("MAIN12"));
            return false;
        }
        if (a.DAWordsUsed >= MaxWordsUsed) {
            Prompt::msgBox(text("DA11"));
        } else {
            side_.length = length;
            side_.highWater = highWater;
            placeWord(MakeWordKey(s_, k_, nnn_));
            ++a.DAWordsUsed;
            out_.placed = true;
        }
        return true;
    }

    // Case B: the parameter replaces the word's parameter; the count of used
    // words stays, so the limit does not apply.
    bool wordOntoWord()
    {
        if (readOnlyRefused(text("MAIN18")))
            return false;
        placeWord(MakeWordKey(s_, k_, nnn_));
        out_.placed = true;
        return true;
    }

    // Case C: the word becomes bit-populated, the parameter on bit 00.
    bool bitOntoWord()
    {
        if (readOnlyRefused(text("MAIN18")))
            return false;
        DataAssemblyTables& a = Assemblies();
        if (a.DABitWordCount >= MaxBitWords) {
            Prompt::msgBox(text("MAIN47"), Prompt::OKOnly | Prompt::Information);
            return false;
        }
        if (!askYesNo("MAIN13", "MAIN14"))
            return false;
        if (w_ >= side_.highWater)
            side_.length = side_.highWater = qint16(w_ + 1);
        QVector<BitNode> bits(AssemblyTree::BitsPerWord);
        for (int b = 0; b < AssemblyTree::BitsPerWord; ++b)
            bits[b] = {QStringLiteral("FreshBit") + nnn_ + QLatin1Char(' ') + TwoDigits(b),
                       QStringLiteral("Bit Parameter ") + TwoDigits(b), AssemblyImages::Bit, false};
        const QString bitKey = MakeBitKey(nnn_, s_, k_, nnn_ + QStringLiteral("00"));
        bits[0] = {bitKey, display_, AssemblyImages::Bit, true};
        ++a.DABitWordCount;
        if (!replacing_)
            ++a.DAWordsUsed;
        side_.tree.setWord(w_, WordKind::BitWord, QStringLiteral("BitWord") + nnn_,
                           QStringLiteral("Bit Populated Word"), AssemblyImages::BitWord);
        side_.tree.setBits(w_, bits);
        side_.wordValue[w_ + 1] = display_;
        side_.wordKey[w_ + 1] = side_.wordSource[w_ + 1] = bitKey;
        out_.placed = true;
        return true;
    }

    // Case D: the bit's word turns back into a word.
    bool wordOntoBit()
    {
        if (readOnlyRefused(text("MAIN18")))
            return false;
        if (!askYesNo("MAIN15", "MAIN16"))
            return true;
        turnBack();
        return false;
    }

    // Case E: the bit-populated word turns back into a word.
    bool wordOntoBitWord()
    {
        if (readOnlyRefused(QStringLiteral("You cannot write to a ReadOnly Parameter")))
            return false;
        const bool yes = writeSide_
                             ? Prompt::msgBox(QStringLiteral("Do you want to convert this register back into Word?"),
                                              Prompt::YesNo, QStringLiteral("Bit populated word into word"))
                                   == Prompt::Yes
                             : askYesNo("MAIN15", "MAIN16");
        if (!yes)
            return true;
        turnBack();
        return false;
    }

    // Case F: the bit holds the parameter.
    bool bitOntoBit()
    {
        if (readOnlyRefused(QStringLiteral("You cannot write to a ReadOnly Parameter")))
            return false;
        const int b = t_.bit;
        const QString bitKey = MakeBitKey(nnn_, s_, k_, nnn_ + TwoDigits(b));
        BitNode bit = side_.tree.word(w_).bits[b];
        bit.key = bitKey;
        bit.text = display_;
        bit.used = true;
        side_.tree.setBit(w_, b, bit);
        side_.bitKey[(w_ + 1) * 100 + b] = bitKey;
        side_.bitValue[(w_ + 1) * 100 + b] = display_;
        if (b == 0) {
            side_.wordKey[w_ + 1] = bitKey;
            side_.wordValue[w_ + 1] = display_;
        }
        out_.placed = true;
        return false;
    }

    void turnBack()
    {
        turnBackIntoWord(side_, w_, MakeWordKey(s_, k_, nnn_, true), display_);
        out_.placed = true;
    }

    void placeWord(const QString& key)
    {
        side_.tree.setWord(w_, WordKind::Word, key, display_, AssemblyImages::Word);
        side_.wordKey[w_ + 1] = side_.wordSource[w_ + 1] = key;
        side_.wordValue[w_ + 1] = display_;
    }

    Side side_;
    NodeRef t_;
    QString key_;
    DropOutcome out_;
    int w_ = 0;     // the word dropped on (or the bit's word)
    QString nnn_;   // its number in three digits
    QString s_, k_; // the parameter's slot and identifier
    WordKind targetKind_ = WordKind::Free;
    QString display_;
    bool word_ = false; // a word parameter (not a bit)
    bool readOnly_ = false;
    bool writeSide_ = false;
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
