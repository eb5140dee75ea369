#include "support/FuzzSupport.h"

#include "app/Settings.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/WholeFile.h"
#include "platform/XmlFile.h"
#include "support/FakeClock.h"
#include "support/TempInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace Fuzz {
namespace {

std::unique_ptr<TempInstallation> installation;
std::unique_ptr<FakeClock> clock;
QHash<QString, QString> languageTexts;

// The installation's files as the readers name them: their bytes, and the
// parse of each XML file.
struct HeldFile {
    QString path;
    QByteArray bytes;
    std::shared_ptr<XmlFileDocument> parsed; // null for a file that is no XML
};
std::vector<HeldFile> held;

void readInstallation()
{
    const QString data = QDir(installation->root()).filePath(QStringLiteral("data"));
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        HeldFile h;
        h.path = path(QDir(data).relativeFilePath(file));
        if (!WholeFile::read(h.path, h.bytes))
            continue;
        if (file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            const FileScope scope;
            h.parsed = Xml::parsedFile(h.path);
        }
        held.push_back(std::move(h));
    }
}

// Emptied as a new configuration empties them (ReDeclareVars), with what it
// leaves set as in new tables: the tables themselves (over 100,000 texts)
// are made once, not at every input.
void emptyTables(DataAssemblyTables& a)
{
    a.CurrentDAGReadWord = a.CurrentDAGWriteWord = a.CurrentDAGReadBit = a.CurrentDAGWriteBit = 0;
    a.DAWordSlots = 0;
    a.DAWordMap.reset();
    a.DABitMap.reset();
    a.DAMapReadWords = a.DAMapWriteWords = 0;
}

} // namespace

void start(int* argc, char*** argv, bool instantClock)
{
    // Kept to the end of the process: libFuzzer leaves through exit(), and
    // the application object must outlive everything that uses Qt.
    static QCoreApplication* const app = new QCoreApplication(*argc, *argv);
    (void)app;
    installation = std::make_unique<TempInstallation>();
    if (!installation->ok()) {
        std::fprintf(stderr, "The sample installation could not be copied from %s\n",
                     qPrintable(TempInstallation::sourceData()));
        std::exit(1);
    }
    if (instantClock)
        clock = std::make_unique<FakeClock>();
    Prompt::install(nullptr);
    ResetProgramState();
    SetDecimalSeparator(QStringLiteral("."));
    LoadSecondaryConfiguratorDriver();
    languageTexts = State().LanguageTexts;
    readInstallation();
}

void freshState()
{
    std::unique_ptr<DataAssemblyTables> tables = std::move(State().assemblies);
    ResetProgramState();
    if (tables) {
        emptyTables(*tables);
        State().assemblies = std::move(tables);
    }
    SetDecimalSeparator(QStringLiteral("."));
    State().LanguageTexts = languageTexts;
    Flags().ShowErrorMessages = 1;
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

QString path(const QString& relative)
{
    return Paths::resolve(QDir(installation->root()).filePath(QStringLiteral("data/") + relative));
}

Operation::Operation(const QString& relative, const QByteArray& input)
{
    if (!relative.isEmpty())
        fed_ = path(relative);
    for (const HeldFile& h : held) {
        if (h.path == fed_)
            continue;
        FileScope::give(h.path, h.bytes);
        if (h.parsed)
            FileScope::hold(h.path, h.parsed);
    }
    if (!fed_.isEmpty())
        FileScope::give(fed_, input);
}

QString write(const QString& relative, const QByteArray& content)
{
    return installation->write(QStringLiteral("data/") + relative, content);
}

} // namespace Fuzz
