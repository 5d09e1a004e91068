#include "tests/support/WithoutWaiting.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace testsupport {

std::optional<int> WithoutWaiting(const std::filesystem::path& fifo, const std::function<int()>& call)
{
    std::future<int> result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return result.get();
    // Both ends at once: a waiting open returns. A writer then finishes into the pipe's buffer
    // while this end is open; a reader sees the end of the file once it is closed.
    const int freeing = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    result.wait_for(std::chrono::seconds(1));
    close(freeing);
    result.wait();
    return std::nullopt;
}

} // namespace testsupport
