// The game's embedded pictures and sounds, generated at build time.
#pragma once

#include <span>

#include "ui/resources.h"

namespace assets {

// Every embedded file under its resource type and name, e.g. {"JPEG", "redBlk"} or {"WAVE",
// "MOVE"}.
std::span<const ui::Resource> ModuleResources();

}  // namespace assets
