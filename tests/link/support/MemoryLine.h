#pragma once
// A serial line held in memory, for the link's stand-in (LinkState's
// standInLine): every frame written to it is handed to `answer` at once, and
// what that returns is what the next read finds. With the program clock
// instant, an exchange costs no time on the wire.
#include <QByteArray>
#include <QIODevice>

#include <functional>

class MemoryLine : public QIODevice {
public:
    // The device: given the bytes written, returns the bytes it sends back.
    std::function<QByteArray(const QByteArray&)> answer;

    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray waiting_; // sent back, not read yet
};
