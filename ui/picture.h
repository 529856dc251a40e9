// A picture held by a control: decoded once, shared by copies (tiles show copies of swatches).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "media/image.h"
#include "ui/property.h"

namespace ui {

// The decoded picture of a resource ("JPEG", "BITMAP" or "ICON"), decoded once and shared;
// null when missing or unreadable. Safe to call from any thread.
std::shared_ptr<const media::Image> DecodedPicture(std::string_view type, std::string_view name);
// Decodes every picture resource ahead of use, so that it can overlap other start-up work.
void PreloadPictures();

// A control's picture tells its control when it changes, so the control is repainted.
class TPicture {
public:
    TPicture() = default;
    explicit TPicture(PropertyOwner* owner) : owner_(owner) {}
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // A resource of the program: "JPEG", "BITMAP" or "ICON". False when missing or unreadable.
    bool LoadFromResource(std::string_view type, std::string_view name);
    void SetImage(media::Image image);
    void Assign(const TPicture& other) { Replace(other.image_); }
    const media::Image* Graphic() const { return image_.get(); }
    bool Empty() const { return image_ == nullptr; }
    bool SameAs(const TPicture& other) const { return image_ == other.image_; }

private:
    void Replace(std::shared_ptr<const media::Image> image);

    PropertyOwner* owner_ = nullptr;
    std::shared_ptr<const media::Image> image_;
};

}  // namespace ui
