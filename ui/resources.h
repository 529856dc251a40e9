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
};

// The table that FindResource searches; the program installs its embedded table at start-up.
void InstallResources(std::span<const Resource> table);

std::span<const Resource> InstalledResources();

// Empty when there is no such resource.
std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name);

}  // namespace ui
