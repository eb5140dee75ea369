#include "app/Settings.h"
#include "model/AppState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <QStringList>
#include <vector>

namespace {

QString SettingsFile() { return Paths::appFile(QStringLiteral("\\data\\core\\config_gen.xml")); }

QString LanguageFile()
{
    return Paths::appFile(QStringLiteral("\\data\\core\\") + State().locale.NumberFormatFolder
                          + QStringLiteral("\\config_language.xml"));
}

// A core file that does not load is named with its path: the user has to
// find it to mend it.
bool loadCoreFile(pugi::xml_document& doc, const QString& path)
{
    if (Xml::load(doc, path))
        return true;
    Xml::reportLoadFailureNaming(path);
    return false;
}

} // namespace

QString DragIconNameText(const QString& name)
{
    return QStringLiteral("The drag icon \"%1\" named in config_gen.xml is not a file name of the Images folder: "
                          "modules are dragged without a picture.")
        .arg(name);
}

QString SettingsFailureText()
{
    return QStringLiteral("The settings file config_gen.xml could not be read. The program ends.");
}

bool LoadInitialConfiguratorDriver()
{
    pugi::xml_document doc;
    if (!loadCoreFile(doc, SettingsFile()))
        return true;

    std::vector<pugi::xml_node> children;
    for (const auto& picked : doc.select_nodes("//config_gen/*"))
        children.push_back(picked.node());

    auto& app = App();
    size_t i = 0;
    while (i < children.size()) {
        const QString key = Xml::innerText(children[i]);
        ++i;
        static const QStringList recognised = {
            QStringLiteral("Address"),    QStringLiteral("ImageOne"),     QStringLiteral("ImageTwo"),
            QStringLiteral("ImageThree"), QStringLiteral("ImageFour"),    QStringLiteral("Password"),
            QStringLiteral("Language"),   QStringLiteral("UserName"),     QStringLiteral("Port"),
            QStringLiteral("UseProxy"),   QStringLiteral("ProxyAddress"), QStringLiteral("DragIcon"),
        };
        if (!recognised.contains(key))
            continue;
        if (i >= children.size()) {
            // "Language" is skipped without reading its value; any other key
            // needs the child that holds its value.
            return key == QLatin1String("Language");
        }
        const pugi::xml_node valueNode = children[i];
        ++i;
        if (key == QLatin1String("Language"))
            continue;
        const QString value = Xml::innerText(valueNode);
        // "Port" and "UseProxy" are read but used nowhere: a value that does
        // not convert is ignored rather than ending the program.
        if (key == QLatin1String("DragIcon"))
            app.DragIconFile = value;
    }
    // A name that is no plain file name reads nothing (the drag goes without
    // a picture): said once here, not at every press on the driver tree.
    if (!app.DragIconFile.isEmpty() && !Paths::isPlainName(app.DragIconFile))
        Prompt::msgBox(DragIconNameText(app.DragIconFile), Prompt::Exclamation);
    return true;
}

void LoadSecondaryConfiguratorDriver()
{
    pugi::xml_document doc;
    if (!loadCoreFile(doc, LanguageFile()))
        return;

    auto& texts = State().LanguageTexts;
    QString pendingKey, pendingText;
    bool duplicateSeen = false;
    for (const auto& picked : doc.select_nodes("//config_language/*")) {
        const pugi::xml_node child = picked.node();
        const QString name = Xml::qstr(child.name());
        if (name == QLatin1String("LangItemID"))
            pendingKey = Xml::innerText(child);
        else if (name == QLatin1String("LangText"))
            pendingText = Xml::innerText(child);
        if (!pendingKey.isEmpty() && !pendingText.isEmpty()) {
            const QString key = pendingKey.toUpper();
            if (texts.contains(key))
                duplicateSeen = true; // the first text stays
            else
                texts.insert(key, pendingText);
            pendingKey.clear();
            pendingText.clear();
        }
    }
    if (duplicateSeen)
        ReportError(Flags().ShowErrorMessages, QStringLiteral("ErrSlpashLoadConfigurationDriverHandler"));
}
