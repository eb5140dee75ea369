// The INI file: a write changes the one line it sets and puts every other
// byte back, whatever the line ends and the encoding of the other lines.
#include "link/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the marker "<missing>", which keeps it apart from an empty
// file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The written length is compared too, so a partial write counts as a failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct IniCase {
    const char* why;
    QByteArray before;  // "<missing>": no file
    QByteArray after;   // the file after Port=7 is set in [Connection]
    QString portBefore; // what the reader finds before the write
};

TEST(IniFile, WriteChangesOnlyTheLineItSets)
{
    // A replaced line keeps its own line end but is otherwise rewritten whole: " port = 1 "
    // becomes "Port=7", with the key spelled as the caller gave it and the blanks gone. The
    // section line keeps its spelling. A new line takes the line end the file already uses, and CR
    // LF when the file is empty or missing.
    const IniCase cases[] = {
        {"LF stays LF", "[Connection]\nPort=1\n", "[Connection]\nPort=7\n", "1"},
        {"CR LF stays CR LF; bytes that are not UTF-8 survive",
         "; caf\xe9 \xff\r\n[Connection]\r\nPort=1\r\nName=Ofen \xfc\r\n",
         "; caf\xe9 \xff\r\n[Connection]\r\nPort=7\r\nName=Ofen \xfc\r\n", "1"},
        {"CR-only line ends are read and kept", "[Other]\rPort=9\r[Connection]\rPort=1\r",
         "[Other]\rPort=9\r[Connection]\rPort=7\r", "1"},
        {"each line keeps its own end", "[A]\r\nx=1\n[connection]\r port = 1 \r\ny=2",
         "[A]\r\nx=1\n[connection]\rPort=7\r\ny=2", "1"},
        {"a new key goes after the section's last entry, with the file's line end",
         "[Connection]\nBaud=9600\n\n[Other]\nk=v\n", "[Connection]\nBaud=9600\nPort=7\n\n[Other]\nk=v\n", ""},
        {"a last line without an end gets one before a new line", "[Connection]\r\nBaud=9600",
         "[Connection]\r\nBaud=9600\r\nPort=7\r\n", ""},
        {"a new section goes at the end", "[Other]\nk=v", "[Other]\nk=v\n[Connection]\nPort=7\n", ""},
        {"a byte-order mark before the first section", "\xEF\xBB\xBF[Connection]\r\nPort=1\r\n",
         "\xEF\xBB\xBF[Connection]\r\nPort=7\r\n", "1"},
        {"a commented key is not the key", "[Connection]\n;Port=1\n", "[Connection]\n;Port=1\nPort=7\n", ""},
        {"an empty file", "", "[Connection]\r\nPort=7\r\n", ""},
        {"a missing file is created with CR LF", "<missing>", "[Connection]\r\nPort=7\r\n", ""},
    };
    QTemporaryDir dir;
    const QString ini = dir.filePath("Kilnyard.ini");
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Removes the file of the previous case; otherwise the missing-file case would find one.
        QFile::remove(ini);
        if (c.before != "<missing>")
            ASSERT_TRUE(writeAll(ini, c.before));
        // Called without a default, the reader gives an empty string for a key it does not find.
        EXPECT_EQ(ReadIniValue(ini, "Connection", "Port"), c.portBefore);
        ASSERT_TRUE(WriteIniValue(ini, "Connection", "Port", "7"));
        // Compared as raw bytes, so a changed line end or a re-encoded character in another line
        // shows up.
        EXPECT_EQ(readAll(ini), c.after);
        // Section and key are found whatever their case.
        EXPECT_EQ(ReadIniValue(ini, "connection", "PORT"), "7");
    }
}

TEST(IniFile, AWriteThatCannotBeMadeLeavesTheFile)
{
    QTemporaryDir dir;
    // The write does not create the folders on the way to the file.
    EXPECT_FALSE(WriteIniValue(dir.filePath("no/such/folder/x.ini"), "A", "B", "C"));
    // A folder in the file's place is neither read nor replaced.
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The caller's default comes back when the path cannot be read as a file.
    EXPECT_EQ(ReadIniValue(folder, "A", "B", "<none>"), "<none>");
    EXPECT_FALSE(WriteIniValue(folder, "A", "B", "C"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
