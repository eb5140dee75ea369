#pragma once
// A set of a module's record numbers (16-bit), one bit each: a look-up or an
// insert is one bit test. The bits grow to the largest number held; a
// driver numbers its records from 1 up, so a slot's set stays a few words.
#include <QtGlobal>
#include <cstdint>
#include <vector>

class RecordNumberSet {
public:
    bool contains(qint32 r) const
    {
        if (!isRecordNumber(r))
            return false;
        const unsigned bit = bitOf(r);
        return (bit >> 6) < words_.size() && ((words_[bit >> 6] >> (bit & 63)) & 1) != 0;
    }
    // True when r was not held before. A number outside 16 bits is never
    // held.
    bool insert(qint32 r)
    {
        if (!isRecordNumber(r))
            return false;
        const unsigned bit = bitOf(r);
        if ((bit >> 6) >= words_.size())
            words_.resize((bit >> 6) + 1, 0);
        std::uint64_t& word = words_[bit >> 6];
        const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
        const bool added = (word & mask) == 0;
        word |= mask;
        return added;
    }

private:
    static bool isRecordNumber(qint32 r) { return r >= -32768 && r <= 32767; }
    // Negative numbers after the positive ones.
    static unsigned bitOf(qint32 r) { return unsigned(quint16(r)); }

    std::vector<std::uint64_t> words_;
};
