// The program's own resources: embedded files found by type and name, as a module's resources are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

struct Resource {
    std::string_view type;  // "JPEG", "WAVE", "ICON", "BITMAP", ...
    std::string_view name;
    std::span<const std::uint8_t> bytes;
    // When set, the bytes are made by this on first use instead (and kept by it).
    std::span<const std::uint8_t> (*make)() = nullptr;
};

// The entry of `table` with this type and name; empty when there is none.
std::span<const std::uint8_t> FindIn(std::span<const Resource> table, std::string_view type,
                                     std::string_view name);

// The application's resource table (TApplication::InstallResources), searched by type and
// name; empty when there is no such resource.
std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name);

}  // namespace ui
