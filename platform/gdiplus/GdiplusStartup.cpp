/*
 * Counts library starts as a set of live tokens behind one mutex. Each successful start adds a
 * fresh token and each shutdown removes its own. The library counts as started while any token
 * remains.
 */
#include "platform/gdiplus/GdiplusStartup.h"

#include "platform/gdiplus/LibraryState.h"

#include <mutex>
#include <set>

namespace Gdiplus {

namespace {

struct Starts {
    std::mutex mutex;
    std::set<ULONG_PTR> tokens;
    // Tokens start at 1, so 0, which NoHook writes, never names a start.
    ULONG_PTR nextToken = 1;
};

Starts& TheStarts()
{
    static Starts starts;
    return starts;
}

Status NoHook(ULONG_PTR* token)
{
    if (token != nullptr)
        *token = 0;
    return Ok;
}

void NoUnhook(ULONG_PTR) { }

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (token == nullptr || input == nullptr)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && output == nullptr)
        return InvalidParameter;
    // The hooks are filled whenever output is given; they only write token 0 and do nothing else.
    if (output != nullptr) {
        output->NotificationHook = NoHook;
        output->NotificationUnhook = NoUnhook;
    }
    Starts& starts = TheStarts();
    std::lock_guard lock(starts.mutex);
    *token = starts.nextToken++;
    starts.tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    Starts& starts = TheStarts();
    std::lock_guard lock(starts.mutex);
    starts.tokens.erase(token);
}

namespace detail {

bool IsStarted()
{
    Starts& starts = TheStarts();
    std::lock_guard lock(starts.mutex);
    return !starts.tokens.empty();
}

} // namespace detail

} // namespace Gdiplus
