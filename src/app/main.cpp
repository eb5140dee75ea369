// The Configurator program.
#include "model/ProgramState.h"
#include "platform/Help.h"
#include "platform/Prompt.h"
#include "platform/forms/WidgetPrompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QUrl>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Configurator"));

    WidgetPrompter prompter;
    Prompt::install(&prompter);
    Help::setOpener([](const QString& page) { QDesktopServices::openUrl(QUrl::fromLocalFile(page)); });

    SetDecimalSeparator(QLocale::system().decimalPoint());
    Flags().ShowErrorMessages = 1;
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    SetCommunicationDefaults();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Configurator"));
    auto* label = new QLabel(QStringLiteral("Configurator"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    const int rc = app.exec();
    Prompt::install(nullptr);
    return rc;
}
