// Waiting for something another process or thread brings about on its own.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Polls `condition` every `everyMs` until it holds; the bound of `seconds` only keeps a broken
// build from hanging the suite.
template <typename Condition>
bool Eventually(Condition condition, int seconds = 30, int everyMs = 10) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    return condition();
}

}  // namespace test_support
