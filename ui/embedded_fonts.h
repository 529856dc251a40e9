// The font faces carried in the executable.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// "Tahoma" or "TahomaBold"; empty when missing.
std::span<const std::uint8_t> EmbeddedFont(std::string_view name);

}  // namespace ui
