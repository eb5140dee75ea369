/*
 * Each write goes to the in-memory text first, then to the file if one is open, then to the
 * listener, so text is collected even without a file.
 */
#include "model/DiagnosticsLog.h"

bool DiagnosticsLog::open(const QString& path, bool truncate)
{
    close();
    file_.setFileName(path);
    text_.clear();
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= truncate ? QIODevice::Truncate : QIODevice::Append;
    return file_.open(mode);
}

void DiagnosticsLog::close()
{
    if (file_.isOpen())
        file_.close();
}

void DiagnosticsLog::write(const QString& text)
{
    text_ += text;
    if (file_.isOpen()) {
        file_.write(text.toUtf8());
        file_.flush();
    }
    if (written)
        written(text);
}
