// What a save does to the file it replaces and what an open refuses: a
// write-protected file as an ordinary user, symbolic links, the file's mode,
// a save killed half-way, and paths that are not regular files.
#include "documents/DocumentState.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "model/ProgramState.h"
#include "documents/support/DocumentFixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <pty.h>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentFixtures;

namespace {

const QString Sel20 = "The configuration file could not be opened.";

// Runs f on this thread; when it has not returned after a few seconds, calls
// unblock from another one (which lets a read that waits forever end), and
// tells whether it had to.
bool neededUnblocking(const std::function<void()>& f, const std::function<void()>& unblock)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> fired {false};
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
            fired = true;
            unblock();
        }
    });
    f();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    return fired;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

uid_t ownerOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_uid;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isSavedConfiguration(const QByteArray& bytes) { return bytes.startsWith("<!--5793 Kilnyard\r\nVer: 1.0.6"); }

class FileSafety : public ::testing::Test {
public:
    void SetUp() override
    {
        setLanguage();
        newConfiguration();
        buildMonitorList("NULL");
    }

    QString path(const QString& name) const { return folder + '/' + name; }
    QString old(const QString& name, mode_t mode = 0644)
    {
        const QString p = path(name);
        EXPECT_TRUE(writeFile(p, "old contents"));
        ::chmod(QFile::encodeName(p).constData(), mode);
        return p;
    }

    // Each case's own folder.
    QString folder;
    ScriptedPrompter prompter;
};

struct SaveCase {
    const char* why;
    std::function<void(FileSafety&, ScriptedPrompter&)> run;
};

TEST_F(FileSafety, SaveAndOpenCases)
{
    const bool root = ::geteuid() == 0;
    const QString saveError = "Error In SaveRecipe\r\n\r\nThe configuration was not saved to ";

    // A save by an ordinary user in a child; returns "saved" or the box text.
    const auto saveAsOrdinaryUser = [](const QString& target) {
        const ChildEnd end = inChild(true, [&] {
            ScriptedPrompter childPrompter;
            const bool saved = SaveRecipe(target);
            return (saved ? QStringLiteral("saved") : childPrompter.boxTexts().join('|')).toUtf8();
        });
        EXPECT_EQ(end.exitCode, 0) << "the child could not become an ordinary user";
        return QString::fromUtf8(end.output);
    };

    const SaveCase cases[] = {
        {"a read-only file (0444) of the user's own is not replaced, though the folder would allow it",
         [&](FileSafety& t, ScriptedPrompter&) {
             const QString p = t.old("own.qrv", 0444);
             if (root)
                 ASSERT_EQ(::chown(QFile::encodeName(p).constData(), Nobody, Nobody), 0);
             const QString box = saveAsOrdinaryUser(p);
             EXPECT_EQ(box, saveError + "\"" + p + "\": Permission denied.");
             EXPECT_EQ(readFile(p), "old contents");
             EXPECT_EQ(modeOf(p) & 07777, 0444u);
             EXPECT_EQ(entries(t.folder), QStringList {"own.qrv"});
         }},
        {"another user's file is not replaced by an ordinary user",
         [&](FileSafety& t, ScriptedPrompter&) {
             if (!root) {
                 std::cout << "[   NOTE   ] another user's file: needs root to make one; not shown\n";
                 return;
             }
             const QString p = t.old("roots.qrv", 0644);
             EXPECT_TRUE(saveAsOrdinaryUser(p).contains("Permission denied"));
             EXPECT_EQ(readFile(p), "old contents");
             EXPECT_EQ(ownerOf(p), 0u);
             EXPECT_EQ(entries(t.folder), QStringList {"roots.qrv"});
         }},
        {"a symbolic link: its target gets the new contents and the link stays",
         [&](FileSafety& t, ScriptedPrompter& prompter) {
             const QString target = t.old("real.qrv", 0640);
             ASSERT_TRUE(QFile::link("real.qrv", t.path("link.qrv")));
             ASSERT_TRUE(SaveRecipe(t.path("link.qrv")));
             EXPECT_TRUE(S_ISLNK(modeOf(t.path("link.qrv"))));
             EXPECT_EQ(QFile::symLinkTarget(t.path("link.qrv")), target);
             EXPECT_TRUE(isSavedConfiguration(readFile(target)));
             EXPECT_EQ(modeOf(target) & 07777, 0640u);
             EXPECT_EQ(entries(t.folder), (QStringList {"link.qrv", "real.qrv"}));
             EXPECT_TRUE(prompter.shown.isEmpty());
         }},
        {"a chain of links into another folder, and a link to a file not there yet",
         [&](FileSafety& t, ScriptedPrompter&) {
             QTemporaryDir shared;
             const QString target = shared.filePath("shared.qrv");
             ASSERT_TRUE(writeFile(target, "old contents"));
             ASSERT_TRUE(QFile::link(target, t.path("middle")));
             ASSERT_TRUE(QFile::link(t.path("middle"), t.path("chain.qrv")));
             ASSERT_TRUE(SaveRecipe(t.path("chain.qrv")));
             EXPECT_TRUE(isSavedConfiguration(readFile(target)));
             EXPECT_TRUE(S_ISLNK(modeOf(t.path("chain.qrv"))) && S_ISLNK(modeOf(t.path("middle"))));
             EXPECT_EQ(entries(shared.path()), QStringList {"shared.qrv"});

             ASSERT_TRUE(QFile::link("later.qrv", t.path("dangling.qrv")));
             ASSERT_TRUE(SaveRecipe(t.path("dangling.qrv")));
             EXPECT_TRUE(S_ISLNK(modeOf(t.path("dangling.qrv"))));
             EXPECT_TRUE(isSavedConfiguration(readFile(t.path("later.qrv"))));

             // A loop of links is no file to save to.
             ASSERT_TRUE(QFile::link("loop-b", t.path("loop-a")));
             ASSERT_TRUE(QFile::link("loop-a", t.path("loop-b")));
             EXPECT_FALSE(SaveRecipe(t.path("loop-a")));
             EXPECT_TRUE(S_ISLNK(modeOf(t.path("loop-a"))) && S_ISLNK(modeOf(t.path("loop-b"))));
         }},
        {"the mode of the file is kept; a new file gets the mode the umask gives",
         [&](FileSafety& t, ScriptedPrompter&) {
             for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0600), mode_t(0664)}) {
                 const QString p = t.old(QString("mode%1.qrv").arg(mode, 0, 8), mode);
                 ASSERT_TRUE(SaveRecipe(p));
                 EXPECT_TRUE(isSavedConfiguration(readFile(p)));
                 EXPECT_EQ(modeOf(p) & 07777, mode) << QString::number(mode, 8).toStdString();
             }
             const mode_t previous = ::umask(027);
             const bool saved = SaveRecipe(t.path("new.qrv"));
             ::umask(previous);
             ASSERT_TRUE(saved);
             EXPECT_EQ(modeOf(t.path("new.qrv")) & 07777, 0640u);
         }},
        {"a save killed before its rename leaves the file; the next save removes what it left",
         [&](FileSafety& t, ScriptedPrompter&) {
             const QString p = t.old("killed.qrv", 0640);
             // Killed by the system while it writes its 65th byte.
             const ChildEnd end = inChild(
                 false, [&] { return QByteArray(SaveRecipe(p) ? "saved" : "failed"); }, 64);
             ASSERT_EQ(end.signal, SIGXFSZ) << end.output.constData();
             EXPECT_EQ(readFile(p), "old contents");
             const QStringList left = entries(t.folder);
             ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
             // A file of another name is no leftover of this one.
             ASSERT_TRUE(writeFile(t.path(".killed.qrv.saving-notmine"), "x"));
             ASSERT_TRUE(writeFile(t.path(".other.qrv.saving-abc123"), "x"));

             ASSERT_TRUE(SaveRecipe(p));
             EXPECT_TRUE(isSavedConfiguration(readFile(p)));
             EXPECT_EQ(modeOf(p) & 07777, 0640u);
             EXPECT_EQ(entries(t.folder),
                       (QStringList {".killed.qrv.saving-notmine", ".other.qrv.saving-abc123", "killed.qrv"}));
         }},
        {"two long names alike in their first 200 characters: each save removes only its own leftover",
         [&](FileSafety& t, ScriptedPrompter&) {
             const QString alike(200, QLatin1Char('n'));
             const QString a = t.old(alike + "-a.qrv"), b = t.old(alike + "-b.qrv");
             for (const QString& p : {a, b}) {
                 const ChildEnd end = inChild(
                     false, [&] { return QByteArray(SaveRecipe(p) ? "saved" : "failed"); }, 64);
                 ASSERT_EQ(end.signal, SIGXFSZ) << end.output.constData();
             }
             ASSERT_EQ(entries(t.folder).size(), 4) << entries(t.folder).join(' ').toStdString();
             ASSERT_TRUE(SaveRecipe(a));
             QStringList left = entries(t.folder);
             ASSERT_EQ(left.size(), 3) << "b's leftover stays";
             EXPECT_TRUE(left[0].startsWith('.') && left[0].contains("saving-"));
             ASSERT_TRUE(SaveRecipe(b));
             left = entries(t.folder);
             EXPECT_EQ(left, (QStringList {QFileInfo(a).fileName(), QFileInfo(b).fileName()}));
         }},
        {"a FIFO or a folder in the file's place is not replaced",
         [&](FileSafety& t, ScriptedPrompter& prompter) {
             const QString fifo = t.path("fifo.qrv");
             ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
             EXPECT_FALSE(SaveRecipe(fifo));
             EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
             EXPECT_EQ(prompter.boxTexts().value(0), saveError + "\"" + fifo + "\": not a regular file.");
             ASSERT_TRUE(QDir().mkdir(t.path("folder.qrv")));
             EXPECT_FALSE(SaveRecipe(t.path("folder.qrv")));
             EXPECT_TRUE(S_ISDIR(modeOf(t.path("folder.qrv"))));
             EXPECT_TRUE(prompter.boxTexts().value(1).endsWith("\": Is a directory."));
             EXPECT_EQ(entries(t.folder), (QStringList {"fifo.qrv", "folder.qrv"}));
         }},
        {"a FIFO, a folder or a terminal device to open is refused at once, from the dialog and the command line",
         [&](FileSafety& t, ScriptedPrompter& prompter) {
             const QString fifo = t.path("fifo.qrv");
             ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
             ASSERT_TRUE(QDir().mkdir(t.path("folder.qrv")));
             int master = -1, slave = -1;
             ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
             const QString device = QString::fromLocal8Bit(::ttyname(slave));
             // What ends a read that waits: a writer that comes and goes, or
             // the other side of the terminal closing.
             const auto unblock = [&] {
                 const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                 if (w >= 0)
                     ::close(w);
                 ::close(master);
                 master = -1;
             };
             bool closed = false;
             Documents().host.closeProgram = [&] { closed = true; };
             const auto notRead = [&](const QString& p) {
                 return p == t.path("folder.qrv") ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                                  : QStringLiteral("not a regular file");
             };
             for (const QString& p : {fifo, t.path("folder.qrv"), device}) {
                 SCOPED_TRACE(p.toStdString());
                 prompter.clear();
                 State().file.ConfigurationPath = "/earlier.qrv";
                 prompter.answerFile(p);
                 EXPECT_FALSE(neededUnblocking([] { OpenExistingRecipeFile(); }, unblock));
                 EXPECT_FALSE(Documents().OpenSucceeded);
                 EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
                 EXPECT_EQ(prompter.boxTexts(),
                           QStringList {Sel20 + "\r\nThe file cannot be read (" + notRead(p) + ")."});

                 prompter.clear();
                 closed = false;
                 State().file.CommandLineFile = '"' + p + '"';
                 EXPECT_FALSE(neededUnblocking([] { OpenRecipe(); }, unblock));
                 EXPECT_FALSE(Documents().OpenSucceeded);
                 EXPECT_EQ(prompter.boxTexts(),
                           QStringList {Sel20 + "\r\nThe file cannot be read (" + notRead(p) + ")."});
                 EXPECT_TRUE(closed);
             }
             Documents().host.closeProgram = nullptr;
             if (master >= 0)
                 ::close(master);
             ::close(slave);
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A folder anyone may write: a refusal comes from the file's own
        // protection, not from the folder.
        QTemporaryDir caseDir;
        ASSERT_TRUE(caseDir.isValid());
        ::chmod(QFile::encodeName(caseDir.path()).constData(), 0777);
        folder = caseDir.path();
        prompter.clear();
        c.run(*this, prompter);
    }
}

} // namespace
