// Pictures from the program's resources (JPEG, BMP and ICO), decoded once into a shared cache.
#include "ui/picture.h"

#include <map>
#include <optional>

#include "media/bmp.h"
#include "media/jpeg.h"
#include "ui/application.h"
#include "ui/resources.h"

namespace ui {

namespace {

// The type must match exactly. Any other type, or a decoder that returns nothing, yields null.
std::shared_ptr<const media::Image> Decode(std::string_view type,
                                           std::span<const std::uint8_t> bytes) {
    std::optional<media::Image> decoded;
    if (type == "JPEG") decoded = media::DecodeJpeg(bytes);
    if (type == "BITMAP") decoded = media::DecodeBmp(bytes);
    if (type == "ICON") decoded = media::DecodeIco(bytes);
    if (!decoded) return nullptr;
    return std::make_shared<const media::Image>(std::move(*decoded));
}

}  // namespace

// Keyed by the address of the resource's bytes, not by its type and name, so entries sharing bytes
// share one image. A failed decode is stored as null, so it is not tried again. Missing bytes
// return null without storing anything.
std::shared_ptr<const media::Image> PictureCache::Get(std::span<const Resource> table,
                                                      std::string_view type,
                                                      std::string_view name) {
    std::span<const std::uint8_t> bytes = FindIn(table, type, name);
    if (bytes.empty()) return nullptr;
    auto found = byData_.find(bytes.data());
    if (found != byData_.end()) return found->second;
    return byData_.emplace(bytes.data(), Decode(type, bytes)).first->second;
}

bool TPicture::LoadFromResource(std::string_view type, std::string_view name) {
    auto picture = Application->Pictures().Get(Application->Resources(), type, name);
    // On failure the current picture is kept and the owner is not told.
    if (!picture) return false;
    Replace(std::move(picture));
    return true;
}

void TPicture::SetImage(media::Image image) {
    Replace(std::make_shared<const media::Image>(std::move(image)));
}

// Compares pointers, so assigning the same shared image does not notify the owner. SetImage always
// makes a new pointer, so it always notifies.
void TPicture::Replace(std::shared_ptr<const media::Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    if (owner_ != nullptr) owner_->PropertyChanged();
}

}  // namespace ui
