// Writing the stand-in opener's script.
#include "support/stand_in_opener.h"

#include <fstream>

namespace test_support {

namespace fs = std::filesystem;

// Creates the folder and its parents at once, so Install can write into it straight away.
StandInOpener::StandInOpener(const fs::path& home)
    : folder_(home / "bin"), record_(home / "opener.log") {
    fs::create_directories(folder_);
}

void StandInOpener::Install(int status) const {
    const fs::path temp = folder_ / "xdg-open.new";
    {
        std::ofstream script(temp);
        // The record path is written inside single quotes, so it must not itself contain a single
        // quote.
        script << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '"
               << record_.string() << "'\nexit " << status << "\n";
    }
    // The file is made executable before the rename, so xdg-open never appears without its execute
    // bit.
    fs::permissions(temp, fs::perms::owner_all);
    fs::rename(temp, folder_ / "xdg-open");
}

void StandInOpener::Remove() const { fs::remove(folder_ / "xdg-open"); }

}  // namespace test_support
