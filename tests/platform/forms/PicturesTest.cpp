// Pictures read ahead on a worker thread: each is handed over once and equals
// the file read at once; a path not among them, a second request and a file
// the worker could not read are read from the file when asked.
#include "platform/forms/Pictures.h"
#include "support/TempInstallation.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

QImage pixels(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

QImage fileImage(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

class PicturesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(TempInstallation::sourceData() + "/core/En/Images/frm_Splash_Image_1.gif", gif));
        ASSERT_TRUE(QFile::copy(TempInstallation::sourceData() + "/core/Toolbar/new.png", png));
        ASSERT_TRUE(QFile::copy(TempInstallation::sourceData() + "/core/Toolbar/open.png", other));
    }
    QTemporaryDir dir;
    const QString gif = dir.filePath("splash.gif"), png = dir.filePath("new.png"), other = dir.filePath("open.png");
    const QString missing = dir.filePath("later.png");
};

TEST_F(PicturesFixture, PreloadedPicturesEqualTheFilesAndAreHandedOverOnce)
{
    std::atomic<bool> listedElsewhere = false;
    {
        Pictures::Preload preload([&] {
            listedElsewhere = QThread::currentThread() != qApp->thread();
            return QStringList {gif, png, missing, gif};
        });
        const QPixmap splash = Pictures::load(gif);
        ASSERT_FALSE(splash.isNull());
        EXPECT_EQ(pixels(splash), fileImage(gif));
        EXPECT_EQ(pixels(Pictures::load(png)), fileImage(png)) << "a picture with transparency";
        EXPECT_EQ(pixels(Pictures::load(other)), fileImage(other)) << "not among them: read from its file";
        EXPECT_EQ(pixels(Pictures::load(gif)), fileImage(gif)) << "asked again: read from its file";

        // The worker found no file; one written since is read when asked.
        ASSERT_TRUE(QFile::copy(other, missing));
        EXPECT_EQ(pixels(Pictures::load(missing)), fileImage(other));
        EXPECT_TRUE(Pictures::load(dir.filePath("none.png")).isNull());
    }
    EXPECT_TRUE(listedElsewhere);
    // With the preload gone every picture comes from its file.
    EXPECT_EQ(pixels(Pictures::load(png)), fileImage(png));
}

TEST_F(PicturesFixture, APreloadNobodyTakesFromEndsWithoutWaitingForever)
{
    {
        Pictures::Preload preload([&] { return QStringList {gif, png}; });
    }
    {
        Pictures::Preload failing([]() -> QStringList { throw std::runtime_error("no paths"); });
        EXPECT_EQ(pixels(Pictures::load(gif)), fileImage(gif));
    }
    EXPECT_EQ(pixels(Pictures::load(gif)), fileImage(gif));
}

} // namespace
