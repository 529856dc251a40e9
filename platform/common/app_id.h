// The name the desktop knows the game by: its desktop entry's name, and so its icon and grouping.
#pragma once

namespace platform::common {

inline constexpr const char* kApplicationId = "org.example.tavra";

}  // namespace platform::common
