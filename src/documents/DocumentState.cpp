#include "documents/DocumentState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"

#include <QFileInfo>
#include <pugixml.hpp>

DocumentState& Documents() { return LayerState<DocumentState>(); }

namespace {

// The caption's part before the first " - ", followed by the suffix.
void setCaptionSuffix(const QString& suffix)
{
    State().file.CaptionFileSuffix = suffix;
    const auto& host = Documents().host;
    QString caption = CallHook(host.caption, "caption");
    const int cut = caption.indexOf(QLatin1String(" - "));
    if (cut >= 0)
        caption.truncate(cut);
    CallHook(host.setCaption, "setCaption", caption + suffix);
}

} // namespace

void ShowFileInCaption(const QString& path) { setCaptionSuffix(QStringLiteral(" - ") + QFileInfo(path).fileName()); }

void ForgetConfigurationFile()
{
    State().file.ConfigurationPath.clear();
    setCaptionSuffix(QString());
}
