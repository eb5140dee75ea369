#include "platform/forms/Pictures.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Pictures {

struct Preload::Work {
    std::mutex mutex;
    std::condition_variable changed;
    bool listed = false;            // the worker has built its paths
    bool finished = false;          // the worker has read them all
    QSet<QString> pending;          // listed and not yet taken by load()
    QHash<QString, QImage> decoded; // read, waiting to be taken
    std::thread thread;
};

namespace {

// The running preload; made, read and dropped on the user-interface thread.
std::shared_ptr<Preload::Work> g_current;

// The pixel layout a pixmap keeps, so that handing the picture over costs
// no second conversion.
QImage readPicture(const QString& path)
{
    QImage image;
    QImageReader reader(path);
    if (!reader.read(&image))
        return QImage();
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

void run(Preload::Work& w, const std::function<QStringList()>& paths)
{
    QStringList list;
    try {
        list = paths();
    } catch (...) {
        list.clear(); // nothing preloaded: every load() reads its file
    }
    list.removeDuplicates();
    {
        std::lock_guard lock(w.mutex);
        w.pending = QSet<QString>(list.begin(), list.end());
        w.listed = true;
    }
    w.changed.notify_all();
    for (const QString& path : list) {
        QImage image = readPicture(path);
        {
            std::lock_guard lock(w.mutex);
            w.decoded.insert(path, std::move(image));
        }
        w.changed.notify_all();
    }
    {
        std::lock_guard lock(w.mutex);
        w.finished = true;
    }
    w.changed.notify_all();
}

// The preloaded picture at path, taken; null when path is not (or no
// longer) among the preloaded ones or the worker could not read it.
QImage take(Preload::Work& w, const QString& path)
{
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.listed; });
    if (!w.pending.remove(path))
        return QImage();
    w.changed.wait(lock, [&w, &path] { return w.finished || w.decoded.contains(path); });
    return w.decoded.take(path);
}

} // namespace

QPixmap load(const QString& path)
{
    if (const std::shared_ptr<Preload::Work> w = g_current) {
        QImage image = take(*w, path);
        if (!image.isNull())
            return QPixmap::fromImage(std::move(image));
    }
    QPixmap pixmap;
    pixmap.load(path);
    return pixmap;
}

Preload::Preload(std::function<QStringList()> paths) : work_(std::make_shared<Work>())
{
    work_->thread = std::thread([w = work_, paths = std::move(paths)] { run(*w, paths); });
    g_current = work_;
}

Preload::~Preload()
{
    if (g_current == work_)
        g_current.reset();
    work_->thread.join();
}

} // namespace Pictures
