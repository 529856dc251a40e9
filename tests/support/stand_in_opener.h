// A stand-in for the desktop's opener: an xdg-open in a folder of its own that records each call
// and exits with a chosen status, for the tests that follow the help's link out of the game.
#pragma once

#include <filesystem>

namespace test_support {

class StandInOpener {
public:
    // The folder, to be put first on the game's PATH, and the record file inside `home`.
    explicit StandInOpener(const std::filesystem::path& home);

    // (Re)writes xdg-open at once, so a game that runs it meanwhile finds the old or the new
    // one whole. Each call appends its argument count, then each argument, a line each.
    void Install(int status) const;
    // Takes xdg-open away, so the opener is missing where PATH holds only this folder.
    void Remove() const;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& record() const { return record_; }

private:
    std::filesystem::path folder_, record_;
};

}  // namespace test_support
