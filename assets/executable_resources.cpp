// The icon and the sounds of a Windows program are resources of its executable (assets.rc), where
// the system's sound player and window classes look them up by name. The table of embedded files
// lends their bytes from there rather than carrying a second copy.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assets {
namespace {

using Bytes = std::span<const std::uint8_t>;

// A loaded resource stays mapped for the life of the module that holds it.
Bytes Lock(HMODULE module, const char* name, const char* type) {
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

std::uint16_t Le16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The resource compiler splits an .ico file into a directory (RT_GROUP_ICON) whose entries name
// their images (RT_ICON) by number. The file is that directory, each entry's number replaced by
// its image's offset in the file, followed by the images.
std::vector<std::uint8_t> IcoFile(HMODULE module, const char* name) {
    constexpr std::size_t header = 6, groupEntry = 14, fileEntry = 16, entryFields = 12;
    const Bytes group = Lock(module, name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (group.size() < header) return {};
    const std::size_t count = Le16(group, 4);
    if (group.size() < header + groupEntry * count) return {};
    std::vector<Bytes> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t id = Le16(group, header + groupEntry * i + entryFields);
        images.push_back(Lock(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3)));  // RT_ICON
        if (images.back().empty()) return {};
    }
    std::vector<std::uint8_t> ico(group.begin(), group.begin() + header);
    std::size_t offset = header + fileEntry * count;
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes fields = group.subspan(header + groupEntry * i, entryFields);
        ico.insert(ico.end(), fields.begin(), fields.end());
        for (int shift = 0; shift < 32; shift += 8)
            ico.push_back(static_cast<std::uint8_t>(offset >> shift));
        offset += images[i].size();
    }
    for (Bytes image : images) ico.insert(ico.end(), image.begin(), image.end());
    return ico;
}

}  // namespace

// The resource of this type and name in the running executable; empty when it has none. Called
// while the table is first built, once per row.
std::span<const std::uint8_t> ExecutableResource(std::string_view type, std::string_view name) {
    HMODULE self = GetModuleHandleW(nullptr);
    const std::string resource(name);
    if (type != "ICON") return Lock(self, resource.c_str(), std::string(type).c_str());
    // Assembled once and kept: the table lends its bytes for the rest of the run.
    static std::list<std::vector<std::uint8_t>> icons;
    std::vector<std::uint8_t> ico = IcoFile(self, resource.c_str());
    if (ico.empty()) return {};
    return icons.emplace_back(std::move(ico));
}

}  // namespace assets
