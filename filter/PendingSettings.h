#pragma once
// What the setters of IIPEffect store for the next frame, one group per setter. The user
// interface writes it under a small lock held only for the store; each frame takes it over at
// its start under the same lock, so a frame works with one consistent set of values and a
// setter never waits for a frame (which may itself wait minutes for the background message
// box). A group is present when its setter was called since the last frame took it.
#include "filter/BackgroundPreparation.h"
#include "filter/KeyingSettings.h"
#include "filter/MessageSettings.h"

#include <optional>

struct PendingSettings {
    std::optional<filter::BackgroundSettings> background;
    std::optional<filter::MessageSettings> message;
    std::optional<KeyingSettings> keying;
};
