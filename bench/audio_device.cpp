// What keeping an SDL audio device costs when idle, paused against closed, and how soon a sound
// starts in each case. Runs on whatever driver SDL_AUDIODRIVER names (the bench uses "disk",
// which runs in real time like a sound card). Prints wake-ups per second of the whole process
// and the delay from a sound's request to the device taking its first buffer.
#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/audio_session.h"

namespace {

using Clock = std::chrono::steady_clock;

long Switches() {
    long n = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                n += std::atol(line.c_str() + line.find(':') + 1);
    }
    closedir(dir);
    return n;
}

double WakeupsPerSecond(double seconds) {
    const long before = Switches();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // This thread's own sleep is one switch; it is not the device's.
    return static_cast<double>(Switches() - before - 1) / seconds;
}

SDL_AudioDeviceID Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = platform::sound::kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = platform::sound::kAudioChannels;
    want.samples = platform::sound::kAudioBufferFrames;
    return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

void Close(SDL_AudioDeviceID device) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<std::uint8_t> kSound(4 * 44100 / 4, 0x10);  // a quarter of a second

// Milliseconds from queueing a sound until the device has taken its first buffer.
double StartMs(SDL_AudioDeviceID device, Clock::time_point asked) {
    SDL_ClearQueuedAudio(device);
    SDL_QueueAudio(device, kSound.data(), static_cast<Uint32>(kSound.size()));
    SDL_PauseAudioDevice(device, 0);
    while (SDL_GetQueuedAudioSize(device) >= kSound.size())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const int runs = 15;
    const double buffer =
        1000.0 * platform::sound::kAudioBufferFrames / platform::sound::kAudioRate;
    SDL_AudioDeviceID device = Open();
    if (device == 0) {
        std::fprintf(stderr, "audio_device: %s\n", SDL_GetError());
        return 1;
    }
    const std::string driver = SDL_GetCurrentAudioDriver();
    std::vector<double> running, paused, closed;
    for (int i = 0; i < runs; ++i) {
        // Running with an empty queue (the linger after a sound).
        StartMs(device, Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        running.push_back(StartMs(device, Clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SDL_PauseAudioDevice(device, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        paused.push_back(StartMs(device, Clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Close(device);
        const auto asked = Clock::now();
        device = Open();
        closed.push_back(StartMs(device, asked));
    }
    StartMs(device, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double wakeRunning = WakeupsPerSecond(2);
    SDL_PauseAudioDevice(device, 1);
    const double wakePaused = WakeupsPerSecond(2);
    Close(device);
    const double wakeClosed = WakeupsPerSecond(2);
    std::printf("Sound device on SDL's \"%s\" driver, one buffer = %.1f ms (medians of %d)\n",
                driver.c_str(), buffer, runs);
    std::printf("  %-32s %6.1f wake-ups/s   next sound starts after %5.1f ms\n",
                "left running, queue empty", wakeRunning, Median(running));
    std::printf("  %-32s %6.1f wake-ups/s   next sound starts after %5.1f ms\n", "paused",
                wakePaused, Median(paused));
    std::printf("  %-32s %6.1f wake-ups/s   next sound starts after %5.1f ms\n",
                "closed, audio subsystem off", wakeClosed, Median(closed));
    SDL_Quit();
    return 0;
}
