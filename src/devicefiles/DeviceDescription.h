#pragma once
// The device description dialog's logic: building the text of the bus
// module's device description file when the dialog opens, and saving it.
#include "devicefiles/DeviceFileWriters.h"
#include "platform/Prompt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// What the dialog shows after its load.
struct DeviceDescription {
    QString title;            // "GSD1", or "5793 (<BUS ID>).<type>"
    QString fileType;         // the extension without the dot; empty: no file
    QString text;             // the generated text, CR LF line ends
    bool showWarning = false; // no data assembly configured ("WA3")
    bool showSave = false;
};

// The extension of the bus module's device description file
// (driver_lookup.xml's File_Type), empty when it has none.
QString DeviceFileType();

// The dialog's text for a bus module whose driver lookup names a file type
// that no writer of the program makes (the dialog then offers no Save).
QString NoDeviceFileWriterText(const QString& busModuleId, const QString& fileType);

// Builds the dialog's content from the configuration of this moment: the
// bus module in slot 9, the PLC product chosen (PLCProductName) and its
// vendor record, the data assemblies. The vendor record is looked up anew
// at every load; a product matching no record gives empty vendor fields.
// A vendor file that does not load is named with its path and what the
// program does without it (WithoutVendorDetailsText) and gives no text; any other failure (a record short of an
// element, a node address that is not a number) is reported as
// "ErrGSDEditFormLoadHandler:" and leaves the text written so far, without
// Save.
DeviceDescription BuildDeviceDescription(const QDateTime& now);

// The bytes of a saved file: every line end (CR LF, CR or LF) as CR LF,
// the text in Latin-1 with "?" for a character it cannot hold.
QByteArray DeviceFileBytes(const QString& text);

// The dialog's Save, on its save dialog's settings (kept between uses): the
// dialog opens in <app>\Data\ with the filter "*.<type>|*.<type>" and the
// proposed name (the file name the dialog's caption shows); an existing file
// is replaced only when the user answers Yes to "SAVE1" name "SAVE2" /
// "SAVE3" (No being the default), and No opens the dialog again; Cancel
// writes nothing. The file is replaced whole or not at all (never through a
// protection, a link stays a link); a failure is reported with its reason
// and gives false. True when the file was written.
bool SaveDeviceDescription(Prompt::FileDialog& dialog, const QString& text, const QString& proposedName = QString());

// The settings of the dialog's save dialog, kept between uses for the
// program's run.
Prompt::FileDialog& DeviceFileSaveDialog();

// The moment of generation, from the program's clock of the time of day;
// tests set `DeviceFilesClock()` to a fixed moment. Reset with the program
// state.
std::function<QDateTime()>& DeviceFilesClock();
QDateTime DeviceFilesNow();
