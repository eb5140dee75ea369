#pragma once
// A fixed array indexed from Lo to Hi, like the program's declared tables.
// An index outside the range is a failure of the accessing operation.
#include "platform/Failure.h"

#include <array>

template <typename T, int Lo, int Hi>
class IndexedArray {
public:
    static_assert(Hi >= Lo);
    static constexpr int lower = Lo;
    static constexpr int upper = Hi;

    T& operator[](int i)
    {
        if (i < Lo || i > Hi)
            throw Failure::subscriptOutOfRange();
        const int at = i - Lo;
        // Whatever is reached for writing may be written: it lies within the
        // span that reset() empties.
        if (at < firstReached_)
            firstReached_ = at;
        if (at > lastReached_)
            lastReached_ = at;
        return data_[static_cast<size_t>(at)];
    }
    const T& operator[](int i) const
    {
        if (i < Lo || i > Hi)
            throw Failure::subscriptOutOfRange();
        return data_[static_cast<size_t>(i - Lo)];
    }
    void fill(const T& value)
    {
        data_.fill(value);
        firstReached_ = 0;
        lastReached_ = size() - 1;
    }
    // Every element back to T's empty value. Only the elements reached for
    // writing since the last reset can differ from it, so a large table that
    // is mostly empty is emptied without a walk over all of it.
    void reset()
    {
        for (int at = firstReached_; at <= lastReached_; ++at)
            data_[static_cast<size_t>(at)] = T {};
        firstReached_ = size();
        lastReached_ = -1;
    }
    static constexpr int size() { return Hi - Lo + 1; }
    // The indexes between which elements can differ from T's empty value:
    // those reached for writing since the last reset. First above last when
    // there are none; every element outside is empty.
    int firstReached() const { return Lo + firstReached_; }
    int lastReached() const { return Lo + lastReached_; }
    bool operator==(const IndexedArray& other) const { return data_ == other.data_; }

private:
    std::array<T, static_cast<size_t>(Hi - Lo + 1)> data_ {};
    // The span of elements reached through the non-const accessors since the
    // last reset (none: first past last).
    int firstReached_ = size();
    int lastReached_ = -1;
};
