#pragma once
// The session log: a text file open for appending while the program runs.
// The link, transfer and wizard code append time-stamped lines that begin
// with a line break.
#include <QFile>
#include <QString>
#include <functional>

class DiagnosticsLog {
public:
    // Opens path, emptied when truncate is true. Returns false on failure.
    bool open(const QString& path, bool truncate);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // Why the last open failed, in the system's words ("Permission denied").
    QString errorString() const { return file_.errorString(); }
    // Appends text as written (no line break added) and flushes it.
    void write(const QString& text);
    // Everything written since the last open (or since start), for the
    // diagnostics view and for tests.
    const QString& sessionText() const { return text_; }
    void clearSessionText() { text_.clear(); }
    // Called after every write with the text written.
    std::function<void(const QString&)> written;

private:
    QFile file_;
    QString text_;
};
