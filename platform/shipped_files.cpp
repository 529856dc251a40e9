// The Linux game's shipped files, found from /proc/self/exe.
#include "platform/shipped_files.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string FileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || c == '/') {
            address += ch;
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 0xF];
        }
    }
    return address;
}

std::string ShippedFileAddress(const std::string& name) {
    namespace fs = std::filesystem;
    // The executable itself, links resolved: a link to it elsewhere (a launcher's) leads here.
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    fs::path path = executable.parent_path() / TAVRA_SHIPPED_FOLDER / name;
    if (!error) {
        // Without "..": an address names the file the way a browser shows it.
        fs::path resolved = fs::weakly_canonical(path, error);
        if (!error) path = std::move(resolved);
    }
    return FileAddress(path.lexically_normal().string());
}

}  // namespace platform
