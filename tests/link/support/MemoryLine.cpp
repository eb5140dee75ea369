/*
 * Hands each write to answer and keeps the reply in waiting_ until it is read. The reply is stored
 * before readyRead goes out, so a slot can read it at once; a write without a reply still counts
 * as fully written.
 */
#include "link/support/MemoryLine.h"

#include <cstring>

bool MemoryLine::open(OpenMode mode)
{
    waiting_.clear();
    // Unbuffered: what the reader takes comes straight from waiting_.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

qint64 MemoryLine::bytesAvailable() const { return waiting_.size() + QIODevice::bytesAvailable(); }

qint64 MemoryLine::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, waiting_.size());
    if (n > 0) {
        std::memcpy(data, waiting_.constData(), static_cast<size_t>(n));
        waiting_.remove(0, n);
    }
    return n;
}

qint64 MemoryLine::writeData(const char* data, qint64 size)
{
    const QByteArray reply = answer ? answer(QByteArray(data, size)) : QByteArray();
    if (!reply.isEmpty()) {
        waiting_ += reply;
        emit readyRead();
    }
    return size;
}
