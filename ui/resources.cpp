// Looking resources up by type and name in the application's table.
#include "ui/resources.h"

#include "ui/application.h"

namespace ui {

std::span<const std::uint8_t> FindIn(std::span<const Resource> table, std::string_view type,
                                     std::string_view name) {
    for (const Resource& r : table)
        if (r.type == type && r.name == name) return r.make ? r.make() : r.bytes;
    return {};
}

std::span<const std::uint8_t> FindResource(std::string_view type, std::string_view name) {
    return FindIn(Application->Resources(), type, name);
}

}  // namespace ui
