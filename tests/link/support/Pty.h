#pragma once
// Pseudo-terminals for link tests: the program opens the slave path like a
// serial port, a test device works on the master side.
#include <QString>
#include <atomic>
#include <thread>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    // The path the program opens ("/dev/pts/N").
    const QString& slavePath() const { return slavePath_; }
    // The bytes written on the master side that wait to be read on the
    // slave side: they have passed the kernel's hand-over between the two.
    int slaveInput() const;

private:
    int master_ = -1;
    int slave_ = -1; // kept open for the pair's life
    QString slavePath_;
};

// Two pseudo-terminals joined back to back: what is written to one slave
// comes out of the other, so two serial-port users can talk.
class PtyBridge {
public:
    PtyBridge();
    ~PtyBridge();
    bool ok() const { return a_.ok() && b_.ok(); }
    const QString& pathA() const { return a_.slavePath(); }
    const QString& pathB() const { return b_.slavePath(); }

private:
    void run();
    PtyPair a_, b_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};
