#include "documents/support/DocumentFixtures.h"

#include "documents/RecipeApplier.h"
#include "model/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DocumentFixtures {

void setLanguage()
{
    auto& t = State().LanguageTexts;
    t.insert("SAV3", "Configuration saved");
    t.insert("SBAR29", "Loading configuration file");
    t.insert("SEL20", "The configuration file could not be opened.");
    t.insert("SEL21", "This configuration uses a loop module that is not installed:");
    t.insert("MAIN26", "No Module");
    t.insert("MOP3", "[ No Value ]");
    t.insert("DIAG53", "Monitored Parameters");
    t.insert("DIAG54", "Monitor Slot");
    Flags().ShowErrorMessages = 1;
    SetDecimalSeparator(".");
}

void newConfiguration()
{
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotModuleName[s] = "NULL";
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

DescriptorPtr addDescriptor(qint16 slot, qint16 record, qint16 cls, qint16 instance, qint16 address,
                            const QString& attrib, const QString& value, const QString& controlType)
{
    return LiveDescriptors().Add(slot, record, cls, instance, address, "Module", 1, 0, "LCM", "INT", 0, 16, attrib,
                                 "", "", "", "", "100", "0", value, 0, controlType, "", "", value);
}

void fitSlot(int slot, const QString& id, const QString& name, qint16 first, qint16 last)
{
    Slots().SlotModuleType[slot] = id;
    Slots().SlotModuleName[slot] = name;
    Slots().SlotFirstDescriptor[slot] = first;
    Slots().SlotLastDescriptor[slot] = last;
}

void buildMonitorList(const QString& busId)
{
    Slots().SlotModuleType[9] = busId;
    State().trvReadParams->clear();
    EnsureMonitorList();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray golden(const QString& name)
{
    return readFile(QStringLiteral(CONFIGURATOR_TEST_FIXTURES) + "/../documents/golden/" + name);
}

} // namespace DocumentFixtures
