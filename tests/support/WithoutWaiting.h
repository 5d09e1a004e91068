#pragma once
// Runs a call that must not wait for a FIFO's other end, without letting a regression hang the
// test: a call still waiting after ten seconds is freed by opening the FIFO's other end.
#include <filesystem>
#include <functional>
#include <optional>

namespace testsupport {

// What call returned, or nothing when it had to be freed.
std::optional<int> WithoutWaiting(const std::filesystem::path& fifo, const std::function<int()>& call);

} // namespace testsupport
