// A picture held by a control: decoded once, shared by copies (tiles show copies of swatches).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "media/image.h"
#include "ui/property.h"
#include "ui/resources.h"

namespace ui {

// The application's decoded pictures: each resource decoded once, shared by every control that
// shows it (the tiles show copies of six swatches).
// Used from the user-interface thread only.
class PictureCache {
public:
    // The picture of a resource of `table` ("JPEG", "BITMAP" or "ICON"); null when missing or
    // unreadable.
    std::shared_ptr<const media::Image> Get(std::span<const Resource> table, std::string_view type,
                                            std::string_view name);

private:
    std::map<const std::uint8_t*, std::shared_ptr<const media::Image>> byData_;
};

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
