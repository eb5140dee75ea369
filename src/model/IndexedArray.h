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
        return data_[static_cast<size_t>(i - Lo)];
    }
    const T& operator[](int i) const
    {
        if (i < Lo || i > Hi)
            throw Failure::subscriptOutOfRange();
        return data_[static_cast<size_t>(i - Lo)];
    }
    void fill(const T& value) { data_.fill(value); }
    static constexpr int size() { return Hi - Lo + 1; }
    bool operator==(const IndexedArray&) const = default;

private:
    std::array<T, static_cast<size_t>(Hi - Lo + 1)> data_{};
};
