// Little-endian reading and writing helpers shared by the media parsers (internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace media::detail {

// True when [offset, offset + count) lies inside a buffer of `size` bytes, without overflow.
inline bool Fits(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && count <= size - offset;
}

inline std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t LeS32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(Le32(b, at));
}
inline bool TagIs(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
    return Fits(b.size(), at, tag.size()) &&
           std::memcmp(b.data() + at, tag.data(), tag.size()) == 0;
}

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    // Byte by byte: GCC 12 warns wrongly about a range insert into an empty vector here.
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}
inline void Patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace media::detail
