// Reading WAVE lengths through the game's own parser, and the disk audio driver's output.
#include "audio.h"

#include <cstdint>
#include <span>

#include "media/wave.h"
#include "support/eventually.h"
#include "support/files.h"

namespace e2e {

using test_support::ReadFile;

double WaveSeconds(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    const auto info = media::ParseWave(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!info || info->sampleRate <= 0) return 0;
    return static_cast<double>(info->frames) / info->sampleRate;
}

std::string AudioFile::Data() const { return ReadFile(path); }

std::size_t AudioFile::Size() const {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : static_cast<std::size_t>(size) / kFrame * kFrame;
}

std::size_t AudioFile::Bytes(double seconds) {
    return static_cast<std::size_t>(seconds * platform::sdl::kAudioRate) * kFrame;
}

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
    return first ? static_cast<double>(last - *first) / kBytesPerSecond : 0;
}

std::optional<std::size_t> AudioFile::QuietSize(double seconds) const {
    std::optional<std::size_t> size;
    const std::size_t quiet = Bytes(seconds);
    test_support::Eventually([&] {
        const std::string d = Data();
        if (d.size() < quiet || Sounding(d, d.size() - quiet) != 0) return false;
        size = d.size() / kFrame * kFrame;
        return true;
    });
    return size;
}

}  // namespace e2e
