#pragma once
// The record-class and record-list pattern of the parameter model.
//
// A record class is a plain class with a public text member `Key` and get/set
// properties over private fields that start empty (empty text, 0, false).
// A "trapped" property turns any failure of its get or set into error 9999
// (plus the object error base) whose source is
// "<class>:<property> Property Let|Get"; a "plain" property passes a failure
// on unchanged. A failed set leaves the field as it was.
//
// A record list keeps shared records in insertion order at positions 1 to
// Count, each either under a text key or without one. A key occurs at most
// once and keys compare without regard to letter case. Nothing in a list
// traps a failure: a missing key, a position outside 1..Count or a duplicate
// key fails to the caller.
#include "model/ErrorReporting.h"
#include "platform/Failure.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <exception>
#include <memory>

// The number every trapped property of the record classes raises.
constexpr qint32 RecordPropertyError = 9999;

namespace RecordDetail {
// Raises error 9999 with "<className>:<word> Property Let" (let) or
// "... Property Get".
[[noreturn]] void RaisePropertyError(const char* className, const char* word, bool let);
// The failure of Add with a key the list already holds.
Failure duplicateKey();
} // namespace RecordDetail

// A property whose get and set trap every failure.
#define RECORD_TRAPPED(Cls, Type, Name, Word)                                                                          \
public:                                                                                                                \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        try {                                                                                                          \
            return m_##Name;                                                                                           \
        } catch (const std::exception&) {                                                                              \
            RecordDetail::RaisePropertyError(#Cls, Word, false);                                                       \
        }                                                                                                              \
    }                                                                                                                  \
    void set##Name(Type vData)                                                                                         \
    {                                                                                                                  \
        try {                                                                                                          \
            m_##Name = std::move(vData);                                                                               \
        } catch (const std::exception&) {                                                                              \
            RecordDetail::RaisePropertyError(#Cls, Word, true);                                                        \
        }                                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##Name {};

// A property without a trap.
#define RECORD_PLAIN(Type, Name)                                                                                       \
public:                                                                                                                \
    Type Name() const { return m_##Name; }                                                                             \
    void set##Name(Type vData) { m_##Name = std::move(vData); }                                                        \
                                                                                                                       \
private:                                                                                                               \
    Type m_##Name {};

template <typename T>
class RecordList {
public:
    using RecordPtr = std::shared_ptr<T>;

    // The record at a 1-based position.
    RecordPtr Item(qint32 position) const { return entries_.at(checkedIndex(position)).record; }
    // The record under a key (any letter case).
    RecordPtr Item(const QString& key) const { return entries_.at(keyIndex(key)).record; }

    qint32 Count() const { return static_cast<qint32>(entries_.size()); }

    void Remove(qint32 position) { removeAt(checkedIndex(position)); }
    void Remove(const QString& key) { removeAt(keyIndex(key)); }

protected:
    // Appends a record under sKey, or without a key when sKey is empty. A key
    // already present fails and the record does not enter the list.
    RecordPtr append(RecordPtr record, const QString& sKey)
    {
        QString folded;
        if (!sKey.isEmpty()) {
            folded = sKey.toCaseFolded();
            if (findKey(folded) >= 0)
                throw RecordDetail::duplicateKey();
            keys_.insert(folded, entries_.size());
        }
        entries_.push_back(Entry {folded, record});
        return record;
    }

    // The records in list order (the enumerator of lists that offer one).
    QVector<RecordPtr> records() const
    {
        QVector<RecordPtr> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_)
            out.push_back(e.record);
        return out;
    }

private:
    struct Entry {
        QString foldedKey; // empty: stored without a key
        RecordPtr record;
    };

    qsizetype findKey(const QString& folded) const { return keys_.value(folded, -1); }

    // Removes an entry; the keys behind it move up one position.
    void removeAt(qsizetype i)
    {
        if (!entries_[i].foldedKey.isEmpty())
            keys_.remove(entries_[i].foldedKey);
        entries_.removeAt(i);
        for (auto it = keys_.begin(); it != keys_.end(); ++it)
            if (it.value() > i)
                --it.value();
    }
    qsizetype keyIndex(const QString& key) const
    {
        const qsizetype i = key.isEmpty() ? -1 : findKey(key.toCaseFolded());
        if (i < 0)
            throw Failure::invalidArgument();
        return i;
    }
    qsizetype checkedIndex(qint32 position) const
    {
        if (position < 1 || position > Count())
            throw Failure::invalidArgument();
        return position - 1;
    }

    QVector<Entry> entries_;
    // Folded key -> position (0-based) of the entry that holds it.
    QHash<QString, qsizetype> keys_;
};
