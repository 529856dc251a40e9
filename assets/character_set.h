// The characters the game can show, as the font subsetter takes them: "U+0020-007E,U+00A0".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace assets {

// The code points of a comma-separated list of U+XXXX and U+XXXX-YYYY, ascending; nothing when
// the list is malformed.
std::optional<std::vector<char32_t>> ParseCharacterSet(std::string_view list);

}  // namespace assets
