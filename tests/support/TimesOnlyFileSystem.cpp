/*
 * Takes the place of the C library's stat and fstat in the test program, passes each call on to
 * the real function and, while a TimesOnlyFileSystem lives, overwrites the change time in the
 * answer. The two static helpers prepare files for such tests: one ages a file, the other replaces
 * its bytes and puts its times back. Only the answers are altered; the file system keeps its own
 * change times.
 */
#include "support/TimesOnlyFileSystem.h"

#include <QFile>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// A count, not a flag, so that with two objects alive the change time stays hidden until both are
// gone.
int g_living = 0;

template <class Real>
Real realFunction(const char* name)
{
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
    // end.
    return reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
}

int changeTimeHidden(int result, struct stat* st)
{
    if (result == 0 && g_living > 0)
        st->st_ctim = st->st_mtim;
    return result;
}

} // namespace

// The program's stat and fstat calls end here first (a definition in the
// test program takes the place of the C library's).
extern "C" int stat(const char* path, struct stat* st) noexcept
{
    static const auto real = realFunction<int (*)(const char*, struct stat*)>("stat");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return changeTimeHidden(real(path, st), st);
}

extern "C" int fstat(int fd, struct stat* st) noexcept
{
    static const auto real = realFunction<int (*)(int, struct stat*)>("fstat");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return changeTimeHidden(real(fd, st), st);
}

TimesOnlyFileSystem::TimesOnlyFileSystem() { ++g_living; }
TimesOnlyFileSystem::~TimesOnlyFileSystem() { --g_living; }

bool TimesOnlyFileSystem::ageFile(const QString& path)
{
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    now.tv_sec -= 3600;
    const timespec times[2] = {now, now};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool TimesOnlyFileSystem::rewriteKeepingTimes(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    struct stat after {};
    // Also fails when the new bytes differ in length from the old, since the size must match as
    // well as the inode.
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 && ::stat(name.constData(), &after) == 0
           && after.st_ino == before.st_ino && after.st_size == before.st_size;
}
