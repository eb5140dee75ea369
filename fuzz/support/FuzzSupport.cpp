#include "support/FuzzSupport.h"

#include "app/Settings.h"
#include "model/ProgramState.h"
#include "platform/Prompt.h"
#include "support/FakeClock.h"
#include "support/TempInstallation.h"

#include <QCoreApplication>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {
namespace {

std::unique_ptr<TempInstallation> installation;
std::unique_ptr<FakeClock> clock;
QHash<QString, QString> languageTexts;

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
}

void freshState()
{
    ResetProgramState();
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

QString write(const QString& relative, const QByteArray& content)
{
    return installation->write(QStringLiteral("data/") + relative, content);
}

} // namespace Fuzz
