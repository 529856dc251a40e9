// Temporary folders and saved environment variables.
#include "support/files.h"

#include <stdlib.h>

#include <cstdlib>

namespace test_support {

TempDir::TempDir() {
    // mkdtemp fills in the trailing XXXXXX in place, so it gets the string's own buffer; if it
    // fails, path_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavra-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // An empty path_ means no folder was made; errors are dropped so the destructor cannot throw.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

SavedVariable::SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
}

SavedVariable::~SavedVariable() {
    if (saved_) {
        setenv(name_, saved_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

}  // namespace test_support
