#pragma once
// The two data-assembly trees of the Data Assemblies view as data: for the
// read and for the write assembly a root, the assembly node and 255 word
// slots (000 to 254), a bit-populated word with its 16 bits (00 to 15).
// Each node keeps the key and text the program stores and shows, its image
// (an index into the picture list the main window's trees share) and what
// it holds, so nothing has to be told from the texts of its key.
//
// The trees are program-wide (AssemblyTrees()): they outlive the view that
// shows them and are changed only through the members below, which tell an
// observer (the view's item model) before and after every change.
#include <QString>
#include <QVector>
#include <array>

enum class Area {
    Read,
    Write
};

namespace AssemblyImages {
constexpr int AreaNode = 2, Unavailable = 4, Bit = 5, BitWord = 6, Word = 7, Root = 8, FreeWord = 9;
} // namespace AssemblyImages

enum class WordKind {
    Free,    // no parameter
    Word,    // one word parameter
    BitWord, // a bit-populated word with 16 bits
};

struct BitNode {
    QString key;
    QString text;
    int image = AssemblyImages::Bit;
    bool used = false; // carries a BIT parameter
};

struct WordNode {
    QString key;
    QString text;
    int image = AssemblyImages::FreeWord;
    WordKind kind = WordKind::Free;
    QVector<BitNode> bits; // 16 for a bit-populated word, else none
};

// A node of one tree: the root, the assembly node, word slot `word` (0 to
// 254) or bit `bit` (0 to 15) of word slot `word`.
struct NodeRef {
    enum Kind {
        None,
        Root,
        AreaNode,
        Word,
        Bit
    };
    Kind kind = None;
    int word = -1;
    int bit = -1;

    static NodeRef root() { return {Root, -1, -1}; }
    static NodeRef areaNode() { return {AreaNode, -1, -1}; }
    static NodeRef wordSlot(int w) { return {Word, w, -1}; }
    static NodeRef bitNode(int w, int b) { return {Bit, w, b}; }
    bool operator==(const NodeRef&) const = default;
};

class AssemblyTreeObserver {
public:
    virtual ~AssemblyTreeObserver() = default;
    // Key, text or image of a node changed.
    virtual void nodeChanged(Area area, NodeRef node) = 0;
    // The `count` bits of a word slot are about to be removed, and were;
    // `count` bits are about to be added to a word slot that has none, and were.
    virtual void bitsAboutToBeRemoved(Area area, int word, int count) = 0;
    virtual void bitsRemoved(Area area, int word) = 0;
    virtual void bitsAboutToBeInserted(Area area, int word, int count) = 0;
    virtual void bitsInserted(Area area, int word) = 0;
    // The whole tree is about to be built again, and was.
    virtual void treeAboutToReset(Area area) = 0;
    virtual void treeReset(Area area) = 0;
};

class AssemblyTree {
public:
    static constexpr int WordSlots = 255;
    static constexpr int BitsPerWord = 16;

    explicit AssemblyTree(Area area) : area_(area) {}
    Area area() const { return area_; }

    // Root: key "Top", the bus module id and MAIN22, image 8. Assembly node:
    // "RDA" and DIAG51 (read) or "WDA" and DIAG52 (write), image 2.
    const QString& rootText() const { return rootText_; }
    QString areaKey() const { return area_ == Area::Read ? QStringLiteral("RDA") : QStringLiteral("WDA"); }
    const QString& areaText() const { return areaText_; }
    bool built() const { return built_; }

    const WordNode& word(int w) const { return words_.at(size_t(w)); }

    // The key, text and image of a node; empty texts and 0 for none.
    QString keyOf(NodeRef n) const;
    QString textOf(NodeRef n) const;
    int imageOf(NodeRef n) const;
    bool exists(NodeRef n) const;

    // Empties the tree into 255 free word slots (keys "FreshWord" NNN, texts
    // "Word Parameter " NNN, image 9).
    void reset(const QString& rootText, const QString& areaText);

    void setWord(int w, WordKind kind, const QString& key, const QString& text, int image);
    void setWordImage(int w, int image);
    // Gives word slot w these 16 bits (replacing any), or removes them.
    void setBits(int w, const QVector<BitNode>& bits);
    void removeBits(int w);
    void setBit(int w, int b, const BitNode& bit);

    void setObserver(AssemblyTreeObserver* o) { observer_ = o; }
    AssemblyTreeObserver* observer() const { return observer_; }

private:
    void changed(NodeRef n);
    Area area_;
    QString rootText_;
    QString areaText_;
    bool built_ = false;
    std::array<WordNode, WordSlots> words_;
    AssemblyTreeObserver* observer_ = nullptr;
};

// The program-wide trees and the assembly a Delete Parameter runs on.
struct AssemblyTreesState {
    AssemblyTree read {Area::Read};
    AssemblyTree write {Area::Write};
    QString DAActiveArea; // "Read" or "Write" while a delete command runs on that tree

    AssemblyTree& tree(Area a) { return a == Area::Read ? read : write; }
};

// Reset by ResetProgramState (a view's model then has to observe the new trees).
AssemblyTreesState& AssemblyTrees();

// NNN: a word number 0 to 254 in three digits; BB a bit number in two.
QString ThreeDigits(int n);
QString TwoDigits(int n);
