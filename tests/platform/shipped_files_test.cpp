// The Linux game's addresses of its shipped files: file:// addresses of absolute paths.
#include <gtest/gtest.h>

#include <string>

#include "platform/shipped_files.h"

namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* address;
};

const PathCase kPaths[] = {
    {"PlainPath", "/usr/share/tavra/help.html", "file:///usr/share/tavra/help.html"},
    {"UnreservedMarksStay", "/opt/tavra-1.0_x~/help.html", "file:///opt/tavra-1.0_x~/help.html"},
    {"SpaceAndUtf8AreEscaped", "/home/zo\xC3\xAB/My Games/help.html",
     "file:///home/zo%C3%AB/My%20Games/help.html"},
    // Characters that end or change an address's path would send the browser elsewhere.
    {"MarksOfAnAddressAreEscaped", "/tmp/100%#a?b;c=d&e/help.html",
     "file:///tmp/100%25%23a%3Fb%3Bc%3Dd%26e/help.html"},
    {"ColonsAndBackslashesAreEscaped", "/srv/a:b\\c/help.html", "file:///srv/a%3Ab%5Cc/help.html"},
};

class FileAddressTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FileAddressTest, EscapesAllButUnreservedCharactersAndSlashes) {
    EXPECT_EQ(platform::FileAddress(GetParam().path), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileAddressTest, ::testing::ValuesIn(kPaths),
                         [](const auto& test) { return std::string(test.param.name); });

// From this program's own place: absolute, with no "." or ".." left for a browser to show.
TEST(ShippedFileAddressTest, IsAnAbsoluteFileAddressWithoutDotSegments) {
    const std::string address = platform::ShippedFileAddress("help.html");
    EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
    EXPECT_EQ(address.find("/../"), std::string::npos) << address;
    EXPECT_EQ(address.find("/./"), std::string::npos) << address;
    EXPECT_EQ(address.substr(address.size() - 10), "/help.html") << address;
}

}  // namespace
