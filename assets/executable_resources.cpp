// The sounds of a Windows program are resources of its executable (assets.rc), where the system's
// sound player looks them up by name. The table of embedded files lends their bytes from there
// rather than carrying a second copy.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace

// The resource of this type and name in the running executable; empty when it has none. Called
// while the table is first built, once per row.
std::span<const std::uint8_t> ExecutableResource(std::string_view type, std::string_view name) {
    return Lock(GetModuleHandleW(nullptr), std::string(name).c_str(), std::string(type).c_str());
}

}  // namespace assets
