#pragma once
// What the report windows share: captions from the language texts with the
// design text where a key is missing, and the design's twips to the pixel.
#include "model/ProgramState.h"

#include <QString>

namespace ReportForms {

constexpr double TwipsPerPixel = 15.0;

inline int pixels(int twips) { return int(twips / TwipsPerPixel + 0.5); }

inline QString caption(const char* key, const QString& designed)
{
    try {
        return LangText(QLatin1String(key));
    } catch (const std::exception&) {
        return designed;
    }
}

} // namespace ReportForms
