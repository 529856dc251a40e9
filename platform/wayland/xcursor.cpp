// Xcursor files: a table of chunks, of which the images carry their nominal size.
#include "platform/wayland/xcursor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::wayland {
namespace {

// kImageChunk is the type word of an image chunk. A table entry is 12 bytes: type, nominal size
// and position. An image has a 36-byte header before its pixels, with width, height and hotspot at
// offsets 16 to 28. Any side above kMaxSide is refused.
constexpr std::uint32_t kImageChunk = 0xfffd0002;
constexpr std::size_t kTocEntry = 12, kImageHeader = 36;
constexpr int kMaxSide = 0x7fff;

// Reads four bytes at `at` without checking; every caller first checks that they lie inside bytes.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);  // Xcursor files are little-endian, as we are
    return value;
}

// A file that cannot be opened yields an empty string, which ParseXcursor rejects as too short.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A non-empty XCURSOR_PATH replaces the usual folders entirely. Empty parts, as in "a::b", are
// dropped. With HOME unset, the home folders start at the root.
std::vector<std::string> SearchPath() {
    const char* configured = std::getenv("XCURSOR_PATH");
    std::string path;
    if (configured && *configured) {
        path = configured;
    } else {
        const char* home = std::getenv("HOME");
        const std::string h = home ? home : "";
        path = h + "/.local/share/icons:" + h + "/.icons:/usr/share/icons:/usr/share/pixmaps";
    }
    std::vector<std::string> folders;
    std::stringstream parts(path);
    for (std::string folder; std::getline(parts, folder, ':');)
        if (!folder.empty()) folders.push_back(folder);
    return folders;
}

// The themes named on the Inherits line of a theme's index.theme.
std::vector<std::string> Inherited(const std::vector<std::string>& folders,
                                   const std::string& theme) {
    std::vector<std::string> names;
    // The first folder whose index.theme has an Inherits line decides, and later folders are not
    // read.
    for (const std::string& folder : folders) {
        std::ifstream index(folder + "/" + theme + "/index.theme");
        for (std::string line; std::getline(index, line);) {
            // rfind at position 0 tests whether the line starts with the word.
            if (line.rfind("Inherits", 0) != 0) continue;
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            std::stringstream list(line.substr(equals + 1));
            for (std::string name; std::getline(list, name, ',');) {
                // Each comma-separated name is trimmed of spaces, tabs and semicolons, plus a
                // trailing carriage return, so "Inherits= a, b;" gives a and b. A part made only
                // of those characters is skipped.
                const auto first = name.find_first_not_of(" \t;");
                const auto last = name.find_last_not_of(" \t;\r");
                if (first != std::string::npos)
                    names.push_back(name.substr(first, last - first + 1));
            }
            return names;
        }
    }
    return names;
}

}  // namespace

std::optional<CursorImage> ParseXcursor(const std::string& bytes, int size) {
    if (bytes.size() < 16 || bytes.compare(0, 4, "Xcur") != 0) return std::nullopt;
    // The word at 4 is taken as the table's offset and the word at 12 as its entry count. The scan
    // stops at the first entry that runs past the end.
    const std::size_t tocStart = Word(bytes, 4);
    const std::uint32_t entries = Word(bytes, 12);
    std::optional<std::size_t> best;
    long bestDistance = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = tocStart + i * kTocEntry;
        if (at + kTocEntry > bytes.size()) break;
        if (Word(bytes, at) != kImageChunk) continue;
        // The nominal size is cast to long before subtracting, so a size below the one asked for
        // does not wrap. Ties keep the earlier entry: with sizes 24, 32 and 48 and an ask of 40,
        // 32 wins.
        const long distance = std::labs(static_cast<long>(Word(bytes, at + 4)) - size);
        if (!best || distance < bestDistance) {
            best = Word(bytes, at + 8);
            bestDistance = distance;
        }
    }
    // The chosen position must hold a whole header whose type is an image chunk.
    if (!best || *best + kImageHeader > bytes.size() || Word(bytes, *best + 4) != kImageChunk)
        return std::nullopt;
    CursorImage image;
    image.width = static_cast<int>(Word(bytes, *best + 16));
    image.height = static_cast<int>(Word(bytes, *best + 20));
    image.hotX = static_cast<int>(Word(bytes, *best + 24));
    image.hotY = static_cast<int>(Word(bytes, *best + 28));
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // All width times height pixels must follow the header, and they are copied as they are.
    if (*best + kImageHeader + count * 4 > bytes.size()) return std::nullopt;
    image.pixels.resize(count);
    std::memcpy(image.pixels.data(), bytes.data() + *best + kImageHeader, count * 4);
    return image;
}

// The theme list grows while it is indexed, and at most 16 themes are visited. The first theme
// holding any of the names wins, and within that theme the earliest name wins. Parents are added
// only when not yet listed, so a cycle of inheritance ends.
std::optional<CursorImage> LoadCursor(const std::vector<std::string>& names, int size) {
    const std::vector<std::string> folders = SearchPath();
    const char* chosen = std::getenv("XCURSOR_THEME");
    std::vector<std::string> themes{chosen && *chosen ? chosen : "default"};
    // Breadth first through the inherited themes, each once, with "default" as the last resort.
    for (std::size_t t = 0; t < themes.size() && t < 16; ++t) {
        for (const std::string& name : names)
            for (const std::string& folder : folders)
                if (auto image =
                        ParseXcursor(ReadAll(folder + "/" + themes[t] + "/cursors/" + name), size))
                    return image;
        for (std::string& parent : Inherited(folders, themes[t]))
            if (std::find(themes.begin(), themes.end(), parent) == themes.end())
                themes.push_back(std::move(parent));
    }
    return std::nullopt;
}

}  // namespace platform::wayland
