#pragma once
// Picture files shown by the windows. The start-up has the pictures of its
// first windows (the splash, the main window's toolbar, the start dialog)
// read and decoded on a worker thread while it reads its own files; a window
// takes each of them from there, or reads the file itself when it is not
// among them.
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Pictures {

// The picture in the file at path (resolved): the preloaded one when path
// is among the files a running Preload reads, waiting for the worker while
// it still decodes it; otherwise, and when the worker could not read it, the
// file read now. A null pixmap when the file cannot be read.
QPixmap load(const QString& path);

// Reads the pictures named by paths (called on the worker thread, so it
// must only build paths) in that order on a worker thread; each is handed
// over once by load(), a second load() of the same path reads the file.
// One Preload at a time; the destructor waits for the worker and drops what
// nobody took.
class Preload {
public:
    explicit Preload(std::function<QStringList()> paths);
    ~Preload();
    Preload(const Preload&) = delete;
    Preload& operator=(const Preload&) = delete;

    struct Work;

private:
    std::shared_ptr<Work> work_;
};

} // namespace Pictures
