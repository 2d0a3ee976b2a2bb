#pragma once
// Takes typed values off the front of a fuzzer's input; runs out gracefully into zeros and empty texts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/fault.h"

namespace kinora::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte()
    {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }

    template <typename T>
    T Raw()
    {
        T value{};
        const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    // A text of at most `maxLength` bytes, its length taken first.
    std::string Text(std::size_t maxLength)
    {
        std::size_t n = Byte() % (maxLength + 1);
        if (n > size_)
            n = size_;
        std::string text(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return text;
    }

    std::string Rest() { return Text(size_); }

    // Mostly ordinary magnitudes, a 16-bit whole number over a power of two below 2^`shifts`; for a
    // first byte below `anyBelow`, any finite double at all.
    double Value(std::uint8_t anyBelow, int shifts)
    {
        const std::uint8_t how = Byte();
        if (how < anyBelow) {
            const double any = Raw<double>();
            return std::isfinite(any) ? any : 0.0;
        }
        return static_cast<double>(Raw<std::int16_t>()) / static_cast<double>(1 << (how % shifts));
    }
    bool Empty() const { return size_ == 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The five kinds with which the derived quantities and the report may stop.
inline bool IsComputationFault(FaultKind kind)
{
    return kind == FaultKind::DivisionByZero || kind == FaultKind::InvalidOperation || kind == FaultKind::Overflow ||
           kind == FaultKind::RangeCheck || kind == FaultKind::NotAnInteger;
}

// Stops the run in a way the fuzzer records as a crash, with a message for the reader.
[[noreturn]] void Fail(const std::string& what);

}  // namespace kinora::fuzz
