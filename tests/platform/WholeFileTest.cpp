// Reading a file whole: every byte, whatever the size the file gives for
// itself.
#include "platform/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WholeFile, ReadsEveryByte)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray large;
    for (int i = 0; i < 200001; ++i)
        large += char('a' + (i * 7 + i / 13) % 26);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", ""}, {"one byte", "x"}, {"past the read steps", large}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        QByteArray read = "old";
        ASSERT_TRUE(WholeFile::read(file.fileName(), read));
        EXPECT_EQ(read, c.bytes);
    }
}

// A file whose size says 0 but that has contents (as the system's own
// status files do) is read to its end.
TEST(WholeFile, ReadsPastTheSizeTheFileGives)
{
    QByteArray read;
    ASSERT_TRUE(WholeFile::read("/proc/self/status", read));
    EXPECT_TRUE(read.startsWith("Name:"));
    EXPECT_TRUE(read.contains("\nPid:"));
}

// A file larger than the bound is refused before it is read: a sparse file
// of 3 GiB costs nothing. The bound itself is read.
TEST(WholeFile, AFileLargerThanTheBoundIsRefusedUnread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("sized"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    QByteArray read = "old";
    EXPECT_TRUE(WholeFile::read(file.fileName(), read, 10));
    EXPECT_EQ(read, "0123456789");
    const WholeFile::Outcome refused = WholeFile::read(file.fileName(), read, 9);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "File too large");
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_TRUE(read.isEmpty());
    ASSERT_TRUE(file.resize(qint64(3) << 30));
    const WholeFile::Outcome huge = WholeFile::read(file.fileName(), read, size_t(64) << 20);
    EXPECT_FALSE(huge);
    EXPECT_TRUE(huge.tooLarge);
    // Another failure is not taken for one of size.
    EXPECT_FALSE(WholeFile::read(folder.filePath("missing"), read, 10).tooLarge);
}

} // namespace
