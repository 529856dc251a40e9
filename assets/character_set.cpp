// Parsing the list of characters the embedded faces keep.
#include "character_set.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace assets {

std::optional<std::vector<char32_t>> ParseCharacterSet(std::string_view list) {
    std::vector<char32_t> codes;
    // Consumes "U+" and the hex digits after it from the front of s, leaving the rest for the
    // caller: from "U+0041-005A" it returns 0x41 and leaves "-005A".
    const auto hex = [](std::string_view& s) -> std::optional<char32_t> {
        if (!s.starts_with("U+")) return std::nullopt;
        s.remove_prefix(2);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
        if (error != std::errc() || value > 0x10FFFF) return std::nullopt;
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
        return static_cast<char32_t>(value);
    };
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        // A trailing comma ends the loop, but an empty item such as ",U+0020" fails in hex below.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const auto first = hex(item);
        if (!first) return std::nullopt;
        char32_t last = *first;
        if (item.starts_with('-')) {
            item.remove_prefix(1);
            // The upper bound has no "U+" of its own, so one is added for hex; anything left after
            // its digits rejects the list.
            const std::string prefixed = "U+" + std::string(item);
            std::string_view rest = prefixed;
            const auto end = hex(rest);
            if (!end || !rest.empty() || *end < *first) return std::nullopt;
            last = *end;
        } else if (!item.empty()) {
            return std::nullopt;
        }
        // Inclusive: "U+0041-0043" adds 0x41, 0x42 and 0x43.
        for (char32_t c = *first; c <= last; ++c) codes.push_back(c);
    }
    // Overlapping items such as "U+0041-0043,U+0042" still give each code once, ascending.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.empty()) return std::nullopt;
    return codes;
}

}  // namespace assets
