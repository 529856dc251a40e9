// Helpers of the platform tests: the shared test tools, and a window request in one line.
#pragma once

#include <string>

#include "platform/platform.h"
#include "support/eventually.h"
#include "support/files.h"

namespace test_support {

inline platform::WindowRequest Request(const std::string& title, int width, int height) {
    platform::WindowRequest request;
    request.title = title;
    request.width = width;
    request.height = height;
    return request;
}

}  // namespace test_support
