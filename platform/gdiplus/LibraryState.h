#pragma once
// Whether the library is started: objects made while it is not fail.

namespace Gdiplus::detail {

// [any thread]
bool IsStarted();

} // namespace Gdiplus::detail
