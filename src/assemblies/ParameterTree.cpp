#include "assemblies/ParameterTree.h"

#include "drivers/ParameterKey.h"
#include "drivers/ControlType.h"
#include "drivers/DriverDocument.h"
#include "drivers/ParameterListDocument.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"
#include "system/SystemSlots.h"

#include <pugixml.hpp>

TreeNode* TreeNode::add(const QString& k, const QString& t, int img, int selImg)
{
    auto node = std::make_unique<TreeNode>();
    node->key = k;
    node->text = t;
    node->image = img;
    node->selectedImage = selImg;
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

int TreeNode::row() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}

TreeNode* TreeNode::find(const QString& k)
{
    if (key == k)
        return this;
    for (auto& c : children)
        if (TreeNode* n = c->find(k))
            return n;
    return nullptr;
}

int TreeNode::count() const
{
    int n = 1;
    for (const auto& c : children)
        n += c->count();
    return n;
}

namespace {

using namespace ParameterTreeImages;

// A load failure already shown; ends the build quietly.
struct BuildEnded {};

class Builder {
public:
    explicit Builder(TreeNode& root) : root_(root) {}

    void run()
    {
        const std::optional<std::vector<LoopModuleClass>> classes = LoopModuleClasses();
        if (!classes)
            throw BuildEnded {};
        const QString emptyText = LangText(QStringLiteral("MAIN26"));
        for (int s = 1; s <= LastLoopSlot; ++s) {
            const QString name = Slots().SlotModuleName[s];
            const QString key = QString::number(s) + QStringLiteral("_Mod");
            // A loop module the open left out keeps its name, not its type.
            if (name == QLatin1String("NULL") || Slots().SlotModuleType[s] == QLatin1String("NULL")) {
                root_.add(key, emptyText, EmptySlot, EmptySlot);
                continue;
            }
            // A module kept as the file stores it shows as the system tree
            // shows it; nothing of it can be put on a list.
            if (SlotModuleKept(s)) {
                root_.add(key, SystemSlots::NodeText(s), EmptySlot, EmptySlot);
                continue;
            }
            const QString id = Slots().SlotModuleType[s];
            TreeNode* slot =
                name.contains(id)
                    ? root_.add(key, name, Slot, SlotSelected)
                    : root_.add(key, name + QStringLiteral(" [ ") + id + QStringLiteral(" ]"), NamedSlot, NamedSlot);
            // A module left out where it was put into its slot, or whose
            // parameter-list file does not load (SlotModuleShownAlone: named
            // there), shows its node alone, silently; a driver that does not
            // load now is named, and its node stands alone too. The modules
            // after it show.
            if (SlotModuleShownAlone(qint16(s)))
                continue;
            ParameterListDocument texts;
            if (!texts.load(id, false))
                continue;
            DriverDocument driver;
            if (!driver.load(id, false)) {
                Xml::reportLoadFailureNaming(DriverFile(id));
                continue;
            }
            // What was built before a failure stays.
            struct Nodes : ModuleParameterWalk {
                TreeNode* slot = nullptr;
                QString ss;
                TreeNode* cls = nullptr;
                TreeNode* inst = nullptr;
                QString number;
                bool single = false;
                void beginClass(const LoopModuleClass& c, bool one) override
                {
                    cls = slot->add(ss + QStringLiteral("_Cls") + c.number, c.name, Group, 0);
                    number = c.number;
                    single = one;
                }
                void beginInstance(int index) override
                {
                    inst =
                        single
                            ? cls->add(ss + QStringLiteral("_Ins") + number, QStringLiteral("1"), Group, 0)
                            : cls->add(ss + QStringLiteral("_Ins") + number + QLatin1Char('-') + QString::number(index),
                                       QString::number(index + 1), Group, 0);
                }
                void parameter(const WalkedParameter& p) override
                {
                    const int image = p.bit ? BitParameter : WordParameter;
                    inst->add(p.key(), p.screenText(), image, image);
                }
            } nodes;
            nodes.slot = slot;
            nodes.ss = QString::number(s);
            WalkModuleParameters(s, id, *classes, driver, texts, nodes);
        }
    }

private:
    TreeNode& root_;
};

} // namespace

std::unique_ptr<TreeNode> LoadParameterTree()
{
    auto root = std::make_unique<TreeNode>();
    root->key = QStringLiteral("Top");
    root->image = Root;
    root->selectedImage = Root;
    try {
        root->text = LangText(QStringLiteral("MAIN40"));
        Builder(*root).run();
    } catch (const BuildEnded&) {
    } catch (const std::exception&) {
        ReportError(Flags().ShowErrorMessages, QStringLiteral("GetValueFromRecipeLoadParameterTreeHandler"));
    }
    return root;
}
