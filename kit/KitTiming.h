#pragma once
// The kit thread's pace and how it reaches the loopback node; tests shorten the one and fake
// the other.
#include "kit/LoopbackDevice.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kit {

using Clock = std::chrono::steady_clock;

struct KitTiming {
    // Running without frames this long shows the idle picture.
    Clock::duration idleAfter = std::chrono::seconds(1);
    // The idle picture is published again this often, so readers see the writer alive.
    Clock::duration idleRepeat = std::chrono::milliseconds(500);
    // Readers are counted this often; the notify event is set on a change.
    Clock::duration readerCheck = std::chrono::milliseconds(200);
    // A missing loopback node is looked for again this often.
    Clock::duration loopbackSearch = std::chrono::seconds(5);
};

// Finds and opens the loopback node labelled card; null when there is none or it cannot be
// opened (error then says why; empty when there is none). busInfo names the node found.
using LoopbackOpener
    = std::function<std::unique_ptr<LoopbackDevice>(const std::string& card, std::string& busInfo, std::string& error)>;

// The real node under /dev.
std::unique_ptr<LoopbackDevice> OpenSystemLoopback(const std::string& card, std::string& busInfo, std::string& error);

} // namespace kit
