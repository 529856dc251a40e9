// Reading WAVE lengths through the game's own parser, and keeping the disk audio driver's output.
#include "audio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <span>

#include "media/wave.h"
#include "support/eventually.h"
#include "screen.h"
#include "support/files.h"

namespace e2e {

using test_support::ReadFile;

// The length is frames divided by sample rate: 22050 frames at 44100 Hz give 0.5 seconds. A file
// that does not parse, or has a non-positive rate, gives 0 rather than a division by zero.
double WaveSeconds(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    const auto info = media::ParseWave(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!info || info->sampleRate <= 0) return 0;
    return static_cast<double>(info->frames) / info->sampleRate;
}

// The thread runs only after a successful Start. Setting stopping_ lets the reader's loop see it
// within one 50 ms poll, close both ends of the pipe and return, so join does not hang.
AudioFile::~AudioFile() {
    if (!reader_.joinable()) return;
    stopping_ = true;
    reader_.join();
}

bool AudioFile::Start(const std::filesystem::path& at) {
    path_ = at;
    // mkfifo fails when `at` already exists, so each recording needs a fresh path.
    if (mkfifo(path_.c_str(), 0600) != 0) return false;
    // The read end is opened first. A non-blocking open for writing on a FIFO fails when no reader
    // has it open, so the keep open below depends on this order.
    const int in = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    // Our own write end keeps the pipe from ending between two of the game's opens.
    const int keep = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (in < 0 || keep < 0) {
        if (in >= 0) close(in);
        return false;
    }
    reader_ = std::thread([this, in, keep] {
        char buffer[16384];
        while (!stopping_) {
            pollfd ready{in, POLLIN, 0};
            // The poll times out after 50 ms, so stopping_ is checked at least that often even
            // when the game writes nothing.
            if (poll(&ready, 1, 50) <= 0) continue;
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            data_.append(buffer, static_cast<std::size_t>(n));
        }
        close(in);
        close(keep);
    });
    return true;
}

std::string AudioFile::Data() const {
    std::lock_guard lock(mutex_);
    // The trailing partial frame is dropped. With a 4-byte frame and 10 bytes kept, 8 are
    // returned.
    return data_.substr(0, data_.size() / kFrame * kFrame);
}

std::size_t AudioFile::Size() const {
    std::lock_guard lock(mutex_);
    return data_.size() / kFrame * kFrame;
}

// Seconds are turned into whole frames before scaling, so the result is always a multiple of
// kFrame.
std::size_t AudioFile::Bytes(double seconds) {
    return static_cast<std::size_t>(seconds * platform::sound::kAudioRate) * kFrame;
}

// Bytes are counted in pairs as 16-bit samples, so `from` should be even to stay on sample
// boundaries. A lone trailing byte is never read.
std::size_t AudioFile::Sounding(const std::string& data, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i + 1 < data.size(); i += 2) n += data[i] != 0 || data[i + 1] != 0;
    return n;
}

double AudioFile::SoundingSpan(const std::string& data, std::size_t from) {
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = from; i + 1 < data.size(); i += 2)
        if (data[i] != 0 || data[i + 1] != 0) {
            if (!first) first = i;
            last = i;
        }
    // The span runs between the byte offsets of the first and last sounding samples, so a single
    // sounding sample gives 0.
    return first ? static_cast<double>(last - *first) / kBytesPerSecond : 0;
}

std::optional<std::size_t> AudioFile::QuietSize(double seconds) const {
    std::optional<std::size_t> size;
    const std::size_t quiet = Bytes(seconds);
    test_support::Eventually(
        [&] {
            const std::string d = Data();
            // The size is checked before subtracting, so d.size() - quiet cannot wrap around. Size
            // stays nullopt if the tail never turns silent while Eventually retries.
            if (d.size() < quiet || Sounding(d, d.size() - quiet) != 0) return false;
            size = d.size();
            return true;
        },
        30, kPollMs);
    return size;
}

}  // namespace e2e
