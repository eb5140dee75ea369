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

#include <utility>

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

// The bytes of a sample below data/ (empty when it cannot be read).
inline QByteArray SampleBytes(const QString& file)
{
    QFile f(TempInstallation::sourceData() + QLatin1Char('/') + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The n-th (1 to 8) loop-slot element of a configuration file: its start
// and its length ({-1, 0} when there is none).
inline std::pair<qsizetype, qsizetype> LoopSlotElementAt(const QByteArray& file, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = file.indexOf("<Module ", at + 1);
        if (at < 0)
            return {-1, 0};
    }
    const qsizetype close = file.indexOf('>', at);
    if (file[close - 1] == '/')
        return {at, close + 1 - at};
    const qsizetype end = file.indexOf("</Module>", at);
    return {at, end + 9 - at};
}

// The loop-slot element of a configuration file that holds the module `id`;
// empty when none does.
inline QByteArray LoopSlotElement(const QByteArray& file, const QByteArray& id)
{
    for (int n = 1; n <= 8; ++n) {
        const auto [at, length] = LoopSlotElementAt(file, n);
        if (at >= 0 && file.mid(at, length).startsWith("<Module Name=\"" + id + '"'))
            return file.mid(at, length);
    }
    return {};
}

// A configuration file with the element of loop slot `slot` replaced by
// `element` (a module swapped by hand); empty when the file has no such slot.
inline QByteArray WithLoopSlotElement(QByteArray file, int slot, const QByteArray& element)
{
    const auto [at, length] = LoopSlotElementAt(file, slot);
    return at < 0 ? QByteArray() : file.replace(at, length, element);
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
