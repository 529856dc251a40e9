// Picture loading through the JPEG decoder.
#include "ui/picture.h"

#include "media/bmp.h"
#include "media/jpeg.h"
#include "ui/resources.h"

namespace ui {

bool TPicture::LoadJpeg(std::span<const std::uint8_t> bytes) {
    auto decoded = media::DecodeJpeg(bytes);
    if (!decoded) return false;
    image_ = std::make_shared<const media::Image>(std::move(*decoded));
    return true;
}

bool TPicture::LoadFromResource(std::string_view type, std::string_view name) {
    std::span<const std::uint8_t> bytes = FindResource(type, name);
    std::optional<media::Image> decoded;
    if (type == "JPEG") decoded = media::DecodeJpeg(bytes);
    if (type == "BITMAP") decoded = media::DecodeBmp(bytes);
    if (type == "ICON") decoded = media::DecodeIco(bytes);
    if (!decoded) return false;
    image_ = std::make_shared<const media::Image>(std::move(*decoded));
    return true;
}

void TPicture::SetImage(media::Image image) {
    image_ = std::make_shared<const media::Image>(std::move(image));
}

}  // namespace ui
