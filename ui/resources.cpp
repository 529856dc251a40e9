// Looking resources up by type and name, in the application's table and in the font table.
#include "ui/resources.h"

#include "ui/application.h"
#include "ui/embedded_fonts.h"

namespace ui {

std::span<const std::uint8_t> FindIn(std::span<const Resource> table, std::string_view type,
                                     std::string_view name) {
    for (const Resource& r : table)
        if (r.type == type && r.name == name) return r.bytes;
    return {};
}

std::span<const Resource> FontTable();  // generated from the embedded font files

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name) {
    return FindIn(Application->Resources(), type, name);
}

std::span<const std::uint8_t> EmbeddedFont(std::string_view name) {
    return FindIn(FontTable(), "FONT", name);
}

}  // namespace ui
