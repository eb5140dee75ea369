#pragma once
// One parse per file per operation. An operation that reads driver files (a
// slot load, a limit re-evaluation, a configuration open, a module drop)
// opens a FileScope; while it is open, what is made from a file (a parsed
// driver document with its record look-ups, a value-list file with its
// lists) is made at the first request and shared by every later request of
// the operation. The outermost scope owns what was made and lets it go when
// it closes, so the next operation sees a file changed on disk in between (a
// parse kept for the run, Xml::keptParse, serves only a file that holds the
// bytes it was parsed from). Outside any scope every request makes its own.
//
// The program runs its operations on one thread; scopes are not shared
// between threads.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class FileScope {
public:
    FileScope();
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

    // True while a scope is open.
    static bool active();

    // Whether the failure known by `key` (the path of a file that did not
    // load) is to be reported now: always outside a scope; inside, only the
    // first time within the outermost scope. An operation that meets one bad
    // file in several places (the slot load, the trees of the views) says
    // so once; the next operation says so again.
    static bool firstReport(const QString& key);

    // While one lives, firstReport says no and keeps nothing: a failure met
    // then is reported by the first request after it. For work that the
    // operation does again later (an early rebuild of the views, before the
    // files are applied and their failures named).
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // The T for `key` (a module id and variant, say): made by `make` at the
    // first request within the open scope and shared until it closes; made
    // afresh at every request outside a scope.
    template <class T>
    static std::shared_ptr<T> shared(const QString& key, const std::function<std::shared_ptr<T>()>& make)
    {
        const int type = typeSlot<T>();
        if (std::shared_ptr<void> kept = find(type, key))
            return std::static_pointer_cast<T>(kept);
        std::shared_ptr<T> made = make();
        keep(type, key, made);
        return made;
    }

    // The T made for `key` within the open scope, or null where none was
    // made (or no scope is open). Makes nothing.
    template <class T>
    static std::shared_ptr<T> made(const QString& key)
    {
        return std::static_pointer_cast<T>(find(typeSlot<T>(), key));
    }

    // Puts what was made elsewhere into the open scope (key -> a T), as if
    // the scope had made it: the operation's later requests share it. The
    // table is shared with the caller's, not copied. Nothing outside a
    // scope. For what was made from memory or kept from an earlier operation
    // (the fuzz targets hold the installation's parsed files so).
    template <class T>
    static void holdAll(const QHash<QString, std::shared_ptr<void>>& made)
    {
        keepAll(typeSlot<T>(), made);
    }

    // Bytes a read of the file at `path` (as the readers name it: resolved
    // by the program's rules) gets within the open scope in place of the
    // file's, through WholeFile::read and so every XML load and parse of it.
    // A later gift for a path wins over an earlier one. Nothing outside a
    // scope. For a reader fed from memory.
    static void give(const QString& path, const QByteArray& bytes);
    // Many files at once (path -> bytes), shared with the caller's table.
    static void give(const QHash<QString, QByteArray>& files);
    // The bytes given for path in the open scope, or null.
    static const QByteArray* given(const QString& path);

private:
    // What is kept is filed by type: each type its own table, found by a
    // number handed out at the type's first request.
    template <class T>
    static int typeSlot()
    {
        static const int slot = newTypeSlot();
        return slot;
    }
    static int newTypeSlot();
    static std::shared_ptr<void> find(int type, const QString& key);
    static void keep(int type, const QString& key, std::shared_ptr<void> made);
    static void keepAll(int type, const QHash<QString, std::shared_ptr<void>>& made);
};
