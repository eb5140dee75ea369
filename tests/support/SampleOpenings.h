#pragma once
// The sample configurations of the installation, each with the decimal
// separators it opens in, and their open as the start-up makes it.
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "model/ProgramState.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QVector>

struct SampleOpening {
    QString file;      // below data/
    QString separator; // the locale's decimal separator
};

// A sample opens in the variant it is written for; the one without numbers
// of decimal places (every-module.qrv) in both.
inline QVector<SampleOpening> SampleOpenings()
{
    QVector<SampleOpening> out;
    for (const QString& file : QDir(TempInstallation::sourceData()).entryList({"*.qrv"}, QDir::Files, QDir::Name)) {
        out.append({file, file.endsWith(QLatin1String("-eu.qrv")) ? QStringLiteral(",") : QStringLiteral(".")});
        if (file == QLatin1String("every-module.qrv"))
            out.append({file, QStringLiteral(",")});
    }
    return out;
}

// True when `file` is written for the locale of `separator`: it opens
// there without a box. Opened in the other locale, a sample's numbers of
// decimal places (if it holds any) are no numbers; the open names them in
// its one box (starting with NamedValuesHeading) and keeps them.
inline bool OpensInItsLocale(const QString& file, const QString& separator)
{
    for (const SampleOpening& s : SampleOpenings())
        if (s.file == file && s.separator == separator)
            return true;
    return false;
}

// A sample's bytes with its bus module renamed to `id` in its slot element
// and in the two lists' Name attribute, which repeat the bus module's; empty
// when the sample cannot be read or holds no bus module.
inline QByteArray SampleWithBusModuleNamed(const QString& file, const QByteArray& id)
{
    QFile f(TempInstallation::sourceData() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const QByteArray tag = "<BCM-Module Name=\"";
    const qsizetype start = bytes.indexOf(tag);
    if (start < 0)
        return {};
    const qsizetype from = start + tag.size();
    const QByteArray bus = "Name=\"" + bytes.mid(from, bytes.indexOf('"', from) - from) + '"';
    return QByteArray(bytes).replace(bus, "Name=\"" + id + '"');
}

inline const QString NamedValuesHeading =
    QStringLiteral("Values of the configuration file lie outside what their parameters take:");

// Opens a sample of `install` in its locale, with error display on and the
// settings loaded; the program state is reset and a prompter in place.
inline DocumentCommands::OpenResult OpenSample(const TempInstallation& install, const SampleOpening& sample)
{
    SetDecimalSeparator(sample.separator);
    Flags().ShowErrorMessages = 1;
    LoadSecondaryConfiguratorDriver();
    ReDeclareVars();
    return DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(install.path("data/" + sample.file)));
}

// The sample of every module type with its bus module renamed to one no
// installation holds ("GWPROFIB" to "GWZZZZ" in its slot element and in the
// two lists' Name attribute, which repeat the bus module's).
inline QByteArray UnknownBusModuleSample()
{
    QFile file(TempInstallation::sourceData() + QStringLiteral("/every-module.qrv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().replace("Name=\"GWPROFIB\"", "Name=\"GWZZZZ\"");
}
