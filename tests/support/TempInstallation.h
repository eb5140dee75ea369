#pragma once
// A throw-away installation: a copy of the repo's data/ under a temporary
// folder, which becomes the program's folder (CONFIGURATOR_HOME) while the
// object lives.
#include <QString>
#include <QTemporaryDir>

class TempInstallation {
public:
    // copyData false gives an empty installation folder.
    explicit TempInstallation(bool copyData = true);
    ~TempInstallation();

    bool ok() const { return ok_; }
    QString root() const { return dir_.path(); }
    // A path below the installation folder ("data/core/En/x.xml").
    QString path(const QString& relative) const;
    // Writes a file below the installation, creating folders; returns its path.
    QString write(const QString& relative, const QByteArray& content) const;
    // Makes every driver and core file (each *.xml below data/Drivers and
    // data/core) a link to the sample's, an installation that stands
    // unchanged while the test changes what it names: what the program
    // keeps for the run from one operation then serves the next. False on
    // any failure.
    bool linkFilesToSamples() const;

    // The repository's folders the tests read from: the sample installation
    // (data/), tests/fixtures/, a folder below tests/ ("devicefiles/golden"),
    // and the build's made-up installations. They are compiled into one
    // file alone, so that no other file's compile depends on where the
    // checkout stands.
    static QString sourceData();
    static QString fixtures();
    static QString testsFolder(const QString& relative);
    static QString madeUp();

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
    bool hadHome_ = false;
    bool ok_ = false;
};

// Copies a folder tree; returns false on any failure.
bool copyTree(const QString& from, const QString& to);
