/*
 * Opens raw pseudo-terminals and, for PtyBridge, copies bytes between two of them on a thread.
 * What is written to one slave comes out at its master, and run() writes it to the other master,
 * where the other slave can read it. The bridge's destructor sets stop_ and joins the thread
 * before the pairs close their descriptors.
 */
#include "Pty.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    int m = -1, s = -1;
    if (openpty(&m, &s, name, nullptr, nullptr) != 0)
        return;
    // A new pty is cooked: make it raw at once, or control bytes act.
    termios t {};
    if (tcgetattr(s, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
    }
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    master_ = m;
    slave_ = s;
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

int PtyPair::slaveInput() const
{
    int n = 0;
    return slave_ >= 0 && ioctl(slave_, TIOCINQ, &n) == 0 ? n : 0;
}

PtyBridge::PtyBridge()
{
    if (ok())
        thread_ = std::thread([this] { run(); });
}

PtyBridge::~PtyBridge()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void PtyBridge::run()
{
    pollfd fds[2] = {{a_.master(), POLLIN, 0}, {b_.master(), POLLIN, 0}};
    char buf[512];
    while (!stop_) {
        // The 5 ms limit lets the loop notice stop_ while no bytes come.
        if (poll(fds, 2, 5) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                ssize_t done = 0;
                while (done < n) {
                    // 1 - i is the opposite master; a short write goes on from done.
                    const ssize_t w = ::write(fds[1 - i].fd, buf + done, static_cast<size_t>(n - done));
                    if (w > 0)
                        done += w;
                    else if (errno != EAGAIN)
                        break;
                }
            }
        }
    }
}
