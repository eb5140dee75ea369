#include "assemblies/ParameterTree.h"

#include "assemblies/ParameterKey.h"
#include "drivers/ControlType.h"
#include "drivers/DriverDocument.h"
#include "drivers/ParameterListDocument.h"
#include "model/ErrorReporting.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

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

int digitFromRight(const QString& id, int place)
{
    if (id.size() < place)
        return -1;
    const QChar c = id[id.size() - place];
    return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : -1;
}

// A load failure already shown; ends the build quietly.
struct BuildEnded {};

struct ClassRecord {
    QString number;
    QString name;
};

// The number a record query compares with a Class text (digits only here;
// any other text is compared as text).
bool sameClass(const QString& recordClass, const QString& classNumber)
{
    bool a = false, b = false;
    const double x = recordClass.trimmed().toDouble(&a);
    const double y = classNumber.trimmed().toDouble(&b);
    if (a && b)
        return x == y;
    return recordClass == classNumber;
}

class Builder {
public:
    explicit Builder(TreeNode& root) : root_(root) {}

    void run()
    {
        pugi::xml_document lookup;
        if (!LoadLookupFile(lookup, ClassLookupFile()))
            throw BuildEnded {};
        std::vector<ClassRecord> classes;
        for (const pugi::xml_node& r : Xml::elementsNamed(lookup.document_element(), "class_lookup")) {
            const QString type = RequiredChild(r, "Module_Type");
            const QString number = RequiredChild(r, "Class_Number");
            const QString name = RequiredChild(r, "Class_Name");
            if (type == QLatin1String("LCM"))
                classes.push_back({number, name});
        }
        const QString emptyText = LangText(QStringLiteral("MAIN26"));
        for (int s = 1; s <= LastLoopSlot; ++s) {
            const QString name = Slots().SlotModuleName[s];
            const QString key = QString::number(s) + QStringLiteral("_Mod");
            // A loop module the open left out keeps its name, not its type.
            if (name == QLatin1String("NULL") || Slots().SlotModuleType[s] == QLatin1String("NULL")) {
                root_.add(key, emptyText, EmptySlot, EmptySlot);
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
            const LoopCounts counts = LoopCountsOf(id);
            for (const ClassRecord& c : classes)
                addClass(*slot, s, c, counts, driver, texts);
        }
    }

private:
    void addClass(TreeNode& slot, int s, const ClassRecord& c, const LoopCounts& counts, const DriverDocument& driver,
                  const ParameterListDocument& texts)
    {
        std::vector<pugi::xml_node> records;
        for (const pugi::xml_node& r : driver.records())
            if (sameClass(Xml::childText(r, "Class"), c.number))
                records.push_back(r);
        if (records.empty())
            return;
        const QString ss = QString::number(s);
        int instances = 1;
        bool multi = true;
        bool shown = true;
        if (c.number == QLatin1String("14")) {
            return;
        } else if (c.number == QLatin1String("0") || c.number == QLatin1String("2") || c.number == QLatin1String("3")
                   || c.number == QLatin1String("5")) {
            instances = counts.loops;
        } else if (c.number == QLatin1String("1")) {
            instances = counts.outputs;
        } else if (c.number == QLatin1String("4")) {
            instances = 2 * counts.loops;
        } else if (c.number == QLatin1String("6")) {
            instances = counts.loops;
            shown = counts.heaterBreak >= 1;
        } else {
            multi = false;
        }
        if (multi && (!shown || instances < 1))
            return; // no class node: nothing of the class is shown
        TreeNode* cls = slot.add(ss + QStringLiteral("_Cls") + c.number, c.name, Group, 0);
        if (!multi) {
            TreeNode* inst = cls->add(ss + QStringLiteral("_Ins") + c.number, QStringLiteral("1"), Group, 0);
            for (const pugi::xml_node& r : records)
                leaf(*inst, s, c, r, 0, texts);
            return;
        }
        for (int n = 0; n < instances; ++n) {
            TreeNode* inst = cls->add(ss + QStringLiteral("_Ins") + c.number + QLatin1Char('-') + QString::number(n),
                                      QString::number(n + 1), Group, 0);
            for (const pugi::xml_node& r : records) {
                if (RequiredChild(r, "Class") != c.number || !accessShown(r))
                    continue;
                bool ok = false;
                const double i = RequiredChild(r, "Instance").trimmed().toDouble(&ok);
                if (!ok)
                    throw Failure::typeMismatch();
                if (i == n)
                    leaf(*inst, s, c, r, n, texts);
            }
        }
    }

    static bool accessShown(const pugi::xml_node& r)
    {
        const QString access = RequiredChild(r, "Data_Assembly_Access");
        return AccessGrantsWrite(access) || AccessGrantsRead(access) || !IsNoAccess(access);
    }

    void leaf(TreeNode& inst, int s, const ClassRecord& c, const pugi::xml_node& r, int n,
              const ParameterListDocument& texts)
    {
        if (RequiredChild(r, "Class") != c.number || !accessShown(r))
            return;
        const QString number = RequiredChild(r, "Record_Number");
        const ParameterListDocument::Entry* e = texts.byValue(number);
        // A shown parameter without its parameter-list record is a broken
        // installation: the build ends.
        if (!e || !e->screenText)
            throw Failure::objectRequired();
        if (e->recordNumber != number)
            return;
        const bool bit = IsBitDataType(RequiredChild(r, "Data_Type"));
        const QString key = MakeParameterKey(s, e->recordNumber, c.name, n, bit, *e->screenText,
                                             RequiredChild(r, "Data_Assembly_Access"));
        if (root_.find(key))
            throw Failure(Failure::InvalidArgument, QStringLiteral("Key is not unique in collection"));
        const int image = bit ? BitParameter : WordParameter;
        inst.add(key, *e->screenText, image, image);
    }

    TreeNode& root_;
};

} // namespace

LoopCounts LoopCountsOf(const QString& moduleId)
{
    LoopCounts c;
    c.loops = qMax(0, digitFromRight(moduleId, 6));
    if (c.loops == 1) {
        c.outputs = digitFromRight(moduleId, 2) > 0 ? 3 : 2;
        c.heaterBreak = qMax(0, digitFromRight(moduleId, 1));
    } else if (c.loops == 3) {
        c.outputs = 6;
        c.heaterBreak = 1;
    } else if (c.loops == 4) {
        c.outputs = 6;
        c.heaterBreak = 0;
    }
    return c;
}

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
