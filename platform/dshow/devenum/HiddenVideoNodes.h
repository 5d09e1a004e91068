#pragma once
// V4L2 nodes that are some program's output rather than a camera (a loopback device fed by
// that program): their owner records them, and the video-input category leaves them out.
// A node is named by its bus information, which stays with the device when node numbers
// change. Kept in the registry:
//   HKEY_LOCAL_MACHINE\Software\Tarnwick\HiddenVideoNodes\<bus info>   default value: owner
// [any thread]
#include "platform/com/ComTypes.h"

#include <string>

namespace platform {

HRESULT RecordHiddenVideoNode(const std::string& busInfo, const std::wstring& owner);
bool IsHiddenVideoNode(const std::string& busInfo);

} // namespace platform
