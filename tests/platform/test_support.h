// Helpers of the platform tests: the shared test tools, and a window spec in one line.
#pragma once

#include <string>

#include "platform/platform.h"
#include "support/eventually.h"
#include "support/files.h"

namespace test_support {

inline platform::WindowSpec Spec(const std::string& title, int width, int height) {
    platform::WindowSpec spec;
    spec.title = title;
    spec.width = width;
    spec.height = height;
    return spec;
}

}  // namespace test_support
