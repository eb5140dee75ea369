#include "documents/DocumentState.h"

#include "model/ErrorReporting.h"
#include "model/ProgramState.h"

#include <QFileInfo>
#include <pugixml.hpp>

DocumentState& Documents() { return LayerState<DocumentState>(); }

void ShowFileInCaption(const QString& path)
{
    auto& file = State().file;
    file.CaptionFileSuffix = QStringLiteral(" - ") + QFileInfo(path).fileName();
    const auto& host = Documents().host;
    QString caption = CallHook(host.caption, "caption");
    const int cut = caption.indexOf(QLatin1String(" - "));
    if (cut >= 0)
        caption.truncate(cut);
    CallHook(host.setCaption, "setCaption", caption + file.CaptionFileSuffix);
}
