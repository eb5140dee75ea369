#include "link/IniFile.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QList>

namespace {

// One line of the file as stored: its bytes and its line end ("\r\n", "\n",
// "\r", or nothing on a last line without one). A rewrite puts every line
// back byte for byte but the one it sets.
struct Line {
    QByteArray text;
    QByteArray end;
};

QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        const qsizetype endLength = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        lines.push_back({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back({bytes.mid(start), QByteArray()});
    return lines;
}

QList<Line> readLines(const QString& path)
{
    QByteArray bytes;
    if (!WholeFile::read(path, bytes))
        return {};
    return splitLines(bytes);
}

// The text of a line for matching; a byte-order mark before the first line
// is not part of it.
QString textOf(const QList<Line>& lines, qsizetype i)
{
    QByteArray text = lines[i].text;
    if (i == 0 && text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return QString::fromUtf8(text);
}

// The section name of a "[name]" line, or a null text.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool keyLine(const QString& line, const QString& key, QString* value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

// The line end new lines get: the file's first, or CR LF for a new file.
QByteArray lineEndOf(const QList<Line>& lines)
{
    for (const Line& line : lines)
        if (!line.end.isEmpty())
            return line.end;
    return QByteArrayLiteral("\r\n");
}

} // namespace

QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    const QList<Line> lines = readLines(path);
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = textOf(lines, i);
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyLine(line, key, &value))
            return value;
    }
    return defaultValue;
}

WholeFile::Outcome WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QList<Line> lines = readLines(path);
    const QByteArray eol = lineEndOf(lines);
    const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
    qsizetype sectionAt = -1;
    qsizetype insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString line = textOf(lines, i);
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            if (sectionAt >= 0)
                break; // the next section begins
            if (s.compare(section, Qt::CaseInsensitive) == 0) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (keyLine(line, key, nullptr)) {
            lines[i].text = entry;
            done = true;
        } else if (!line.trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        const qsizetype at = sectionAt >= 0 ? insertAt : lines.size();
        // The line before a new one ends where it did not.
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = eol;
        if (sectionAt >= 0) {
            lines.insert(at, {entry, eol});
        } else {
            lines.push_back({(QLatin1Char('[') + section + QLatin1Char(']')).toUtf8(), eol});
            lines.push_back({entry, eol});
        }
    }
    QByteArray bytes;
    for (const Line& line : lines)
        bytes += line.text + line.end;
    return WholeFile::write(path, bytes);
}

QString KilnyardIniPath() { return Paths::appFile(QStringLiteral("\\Data\\Core\\Protected\\Kilnyard.ini")); }
