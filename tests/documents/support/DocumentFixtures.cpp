/*
 * Builds by hand the program state that the configuration-file tests save, and gives them file
 * access and a child process to run code in. The state helpers write to the shared State(),
 * Slots() and Flags(), so their order counts: newConfiguration empties the state, descriptors are
 * appended next, and slots then get ranges over positions in that one list. The child keeps
 * dropped rights and lowered limits out of the test process; its result comes back through a pipe,
 * together with how it ended.
 */
#include "documents/support/DocumentFixtures.h"

#include "documents/RecipeApplier.h"
#include "model/ProgramState.h"
#include "support/TempInstallation.h"
#include "support/Descriptors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <iostream>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DocumentFixtures {

void setLanguage()
{
    auto& t = State().LanguageTexts;
    t.insert("SAV3", "Configuration saved");
    t.insert("SBAR29", "Loading configuration file");
    t.insert("SBAR9", "Ready");
    t.insert("SEL20", "The configuration file could not be opened.");
    t.insert("SEL21", "This configuration uses a loop module that is not installed:");
    t.insert("MAIN26", "No Module");
    t.insert("MOP3", "[ No Value ]");
    t.insert("DIAG53", "Monitored Parameters");
    t.insert("DIAG54", "Monitor Slot");
    Flags().ShowErrorMessages = 1;
    SetDecimalSeparator(".");
}

void newConfiguration()
{
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotModuleName[s] = "NULL";
    }
    // Replaced, not cleared: whoever still holds the old list keeps its descriptors.
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

DescriptorPtr addDescriptor(qint16 slot, qint16 record, qint16 cls, qint16 instance, qint16 address,
                            const QString& attrib, const QString& value, const QString& controlType)
{
    return AddDescriptor(LiveDescriptors(), {.Module = slot,
                                             .Record_number = record,
                                             .Class = cls,
                                             .Instance = instance,
                                             .parameter_address = address,
                                             .module_name = "Module",
                                             .version_major = 1,
                                             .module_type = "LCM",
                                             .data_type = "INT",
                                             .number_of_bits = 16,
                                             .attrib = attrib,
                                             .maximum_value = "100",
                                             .minimum_value = "0",
                                             .default_value = value,
                                             .control_type = controlType,
                                             .raw_Value = value});
}

void fitSlot(int slot, const QString& id, const QString& name, qint16 first, qint16 last)
{
    Slots().SlotModuleType[slot] = id;
    Slots().SlotModuleName[slot] = name;
    Slots().SlotFirstDescriptor[slot] = first;
    Slots().SlotLastDescriptor[slot] = last;
}

void buildMonitorList(const QString& busId)
{
    Slots().SlotModuleType[9] = busId;
    State().trvReadParams->clear();
    EnsureMonitorList();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when write took all the bytes; a failed open never gets that far.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray golden(const QString& name)
{
    return readFile(TempInstallation::testsFolder(QStringLiteral("documents/golden/") + name));
}

ChildEnd inChild(bool ordinaryUser, const std::function<QByteArray()>& body, rlim_t fileSizeLimit)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    // Text still in the buffers would be copied into the child and could appear twice.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_DUMPABLE, 0); // no core file when a signal ends it
        // The user goes last: once root is given up, the groups can no longer be changed.
        if (ordinaryUser && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(90);
        if (fileSizeLimit > 0) {
            const struct rlimit limit {
                fileSizeLimit, fileSizeLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // An ignored signal is inherited over the fork; the default action is what turns an
            // overlong write into the kill that the caller looks for.
            std::signal(SIGXFSZ, SIG_DFL);
        }
        const QByteArray out = body();
        // write may take less than it was asked to, so the loop goes on from what was taken.
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildEnd end;
    // Read up to the end before waiting: a child whose output exceeds the pipe's capacity blocks
    // until someone reads, and a wait placed first would never return. The end comes once the
    // child's copy of the write end is closed.
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        end.output.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    // exitCode then stays -1, which tells a killed child from one that returned.
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

} // namespace DocumentFixtures
