// The installed resource table and its lookup.
#include "ui/resources.h"

#include "ui/embedded_fonts.h"

namespace ui {
namespace {
std::span<const Resource> g_table;

std::span<const std::uint8_t> Find(std::span<const Resource> table, std::string_view type,
                                   std::string_view name) {
    for (const Resource& r : table)
        if (r.type == type && r.name == name) return r.bytes;
    return {};
}
}  // namespace

std::span<const Resource> FontTable();  // generated from the embedded font files

void InstallResources(std::span<const Resource> table) { g_table = table; }

std::span<const Resource> InstalledResources() { return g_table; }

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name) {
    return Find(g_table, type, name);
}

std::span<const std::uint8_t> EmbeddedFont(std::string_view name) {
    return Find(FontTable(), "FONT", name);
}

}  // namespace ui
