// Pictures from the program's resources (JPEG, BMP and ICO), decoded once into a shared cache.
#include "ui/picture.h"

#include <map>
#include <mutex>
#include <optional>

#include "media/bmp.h"
#include "media/jpeg.h"
#include "ui/resources.h"

namespace ui {

namespace {

std::shared_ptr<const media::Image> Decode(std::string_view type, std::span<const std::uint8_t> bytes) {
    std::optional<media::Image> decoded;
    if (type == "JPEG") decoded = media::DecodeJpeg(bytes);
    if (type == "BITMAP") decoded = media::DecodeBmp(bytes);
    if (type == "ICON") decoded = media::DecodeIco(bytes);
    if (!decoded) return nullptr;
    return std::make_shared<const media::Image>(std::move(*decoded));
}

struct PictureCache {
    std::mutex lock;
    std::map<const std::uint8_t*, std::shared_ptr<const media::Image>> byData;
};

PictureCache& Cache() {
    static PictureCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const media::Image> DecodedPicture(std::string_view type, std::string_view name) {
    std::span<const std::uint8_t> bytes = FindResource(type, name);
    if (bytes.empty()) return nullptr;
    PictureCache& cache = Cache();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        auto found = cache.byData.find(bytes.data());
        if (found != cache.byData.end()) return found->second;
    }
    auto picture = Decode(type, bytes);
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.byData.emplace(bytes.data(), std::move(picture)).first->second;
}

void PreloadPictures() {
    for (const Resource& r : InstalledResources())
        if (r.type == "JPEG" || r.type == "BITMAP" || r.type == "ICON") DecodedPicture(r.type, r.name);
}

bool TPicture::LoadFromResource(std::string_view type, std::string_view name) {
    auto picture = DecodedPicture(type, name);
    if (!picture) return false;
    Replace(std::move(picture));
    return true;
}

void TPicture::SetImage(media::Image image) {
    Replace(std::make_shared<const media::Image>(std::move(image)));
}

void TPicture::Replace(std::shared_ptr<const media::Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    if (owner_ != nullptr) owner_->PropertyChanged();
}

}  // namespace ui
