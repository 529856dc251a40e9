// What a stand-in opener was handed for the help link: the file its file:// address names, and
// whether that is the help page the build ships.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"

namespace e2e {

// The local file a file:// address names, its %XX escapes undone; empty for any other address.
inline std::filesystem::path FileOfAddress(const std::string& address) {
    const std::string scheme = "file://";
    if (address.rfind(scheme, 0) != 0) return {};
    std::string path;
    for (std::size_t i = scheme.size(); i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size()) {
            path += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += address[i];
        }
    }
    return path;
}

// The address names a file that is there and is the game's help page.
inline ::testing::AssertionResult NamesTheHelpPage(const std::string& address) {
    const std::filesystem::path file = FileOfAddress(address);
    if (file.empty()) return ::testing::AssertionFailure() << address << " is no file:// address";
    if (!std::filesystem::is_regular_file(file))
        return ::testing::AssertionFailure() << address << " names no file: " << file;
    if (test_support::ReadFile(file).find("<title>Tavra help</title>") == std::string::npos)
        return ::testing::AssertionFailure() << file << " is not the help page";
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
