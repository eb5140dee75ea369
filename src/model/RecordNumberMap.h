#pragma once
// Values keyed by a record number. A driver numbers its records 1, 2, 3...:
// a whole number from 0 below TableNumbers is found in a table by position,
// any other key (negative, large, with a fraction) through a hash.
#include <QHash>
#include <QtGlobal>
#include <algorithm>
#include <vector>

template <class K, class V>
class RecordNumberMap {
public:
    static constexpr int TableNumbers = 4096;

    // The value for key; made (V{}) at the first use.
    V& operator[](K key)
    {
        const int at = tableAt(key);
        if (at < 0)
            return others_[key];
        if (std::size_t(at) >= table_.size()) {
            // Grown in steps: numbers mostly come in ascending order.
            const std::size_t size = std::min<std::size_t>(
                TableNumbers, std::max<std::size_t>({std::size_t(at) + 1, 2 * table_.size(), 64}));
            table_.resize(size);
            made_.resize(size, 0);
        }
        made_[std::size_t(at)] = 1;
        return table_[std::size_t(at)];
    }
    // Null where no value was made for key.
    const V* find(K key) const
    {
        const int at = tableAt(key);
        if (at < 0) {
            const auto it = others_.constFind(key);
            return it == others_.cend() ? nullptr : &it.value();
        }
        return std::size_t(at) < made_.size() && made_[std::size_t(at)] ? &table_[std::size_t(at)] : nullptr;
    }

private:
    // The key's place in the table; -1 for a key the hash holds.
    static int tableAt(K key)
    {
        if (!(key >= 0 && key < K(TableNumbers)))
            return -1;
        const int at = int(key);
        return K(at) == key ? at : -1;
    }

    std::vector<V> table_;
    std::vector<unsigned char> made_;
    QHash<K, V> others_;
};
