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
#include <QFile>
#include <QDirIterator>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace Fuzz {
namespace {

std::unique_ptr<TempInstallation> installation;
std::unique_ptr<FakeClock> clock;
QHash<QString, QString> languageTexts;

// The installation's files as the readers name them: their bytes, and the
// parse of each XML file; per fed file, the parses of every other file.
QHash<QString, QByteArray> heldBytes;
QHash<QString, std::shared_ptr<XmlFileDocument>> heldParses;
QHash<QString, QHash<QString, std::shared_ptr<void>>> parsesBesides;

void readInstallation()
{
    const QString data = QDir(installation->root()).filePath(QStringLiteral("data"));
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString named = path(QDir(data).relativeFilePath(file));
        QByteArray bytes;
        if (!WholeFile::read(named, bytes))
            continue;
        heldBytes.insert(named, bytes);
        if (file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            const FileScope scope;
            heldParses.insert(named, Xml::parsedFile(named));
        }
    }
}

const QHash<QString, std::shared_ptr<void>>& parsesBeside(const QString& fed)
{
    auto it = parsesBesides.find(fed);
    if (it == parsesBesides.end()) {
        QHash<QString, std::shared_ptr<void>> parses;
        for (auto p = heldParses.constBegin(); p != heldParses.constEnd(); ++p)
            if (p.key() != fed)
                parses.insert(p.key(), p.value());
        it = parsesBesides.insert(fed, parses);
    }
    return it.value();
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
    // Warnings meant for a person (a hook no window installed here) would
    // be printed at every input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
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

namespace {
// Whether the program state is as freshState() left it: no input has run
// on it since.
bool stateFresh = false;
} // namespace

InputState::InputState()
{
    if (!stateFresh)
        freshState();
    stateFresh = false;
}

InputState::~InputState()
{
    freshState();
    stateFresh = true;
}

QString path(const QString& relative)
{
    static QHash<QString, QString> named;
    auto it = named.constFind(relative);
    if (it == named.constEnd())
        it = named.insert(relative,
                          Paths::resolve(QDir(installation->root()).filePath(QStringLiteral("data/") + relative)));
    return it.value();
}

Operation::Operation(const QString& relative, const QByteArray& input)
{
    if (!relative.isEmpty())
        fed_ = path(relative);
    FileScope::give(heldBytes);
    FileScope::holdAll<XmlFileDocument>(parsesBeside(fed_));
    if (!fed_.isEmpty())
        FileScope::give(fed_, input);
}

Operation::Operation(const QString& relative, const QByteArray& input, std::shared_ptr<XmlFileDocument> parse)
    : Operation(relative, input)
{
    if (parse && !fed_.isEmpty())
        FileScope::holdAll<XmlFileDocument>({{fed_, std::move(parse)}});
}

std::shared_ptr<XmlFileDocument> Operation::parsed() const { return Xml::parsedFile(fed_); }

QString write(const QString& relative, const QByteArray& content)
{
    return installation->write(QStringLiteral("data/") + relative, content);
}

QString writeInMemory(const QString& name, const QByteArray& content)
{
    static QTemporaryDir* const folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz-XXXXXX")) : nullptr;
    if (!folder || !folder->isValid())
        return write(name, content);
    const QString file = folder->filePath(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return write(name, content);
    return file;
}

} // namespace Fuzz
