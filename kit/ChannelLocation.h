#pragma once
// Where a device's channel (FrameChannel.h) lives, so that no other user can create, replace or
// predict its objects:
//   - in $XDG_RUNTIME_DIR, the user's own runtime folder, when it is a directory of the user's
//     own (or root's) that no one else can write: files tw-<state>-<device> (the control
//     block) and tw-<state>-<device>-<generation> (the frame segments);
//   - otherwise in /dev/shm, the same objects under tw-<random>-<device> and
//     tw-<random>-<device>-<generation>, each created exclusively; the control block's name is
//     announced to readers in the file channel-<device> of the state directory, which is
//     trusted only as the registry is.
// <state> is a hash of the state directory's path, <device> the device's name reduced to
// letters and digits plus its own hash. Readers and writers find the channel by the same rule.
// [one thread at a time]
#include "kit/FrameChannel.h"
#include "kit/SharedMemory.h"
#include "platform/com/FileDescriptor.h"

#include <filesystem>
#include <string>

namespace kit {

class ChannelLocation {
public:
    // Finds where name's channel lives now; a writer makes a missing state directory. 0 or
    // errno.
    int Find(const ChannelName& name, bool writer);
    // Finds name's channel as a reader and opens its control block into control; 0 or errno
    // (ENOENT while none is announced).
    int OpenControl(const ChannelName& name, SharedMemory& control);

    // The folder the objects are in, opened.
    int Folder() const { return m_folder.Get(); }
    const std::filesystem::path& FolderPath() const { return m_folderPath; }
    // Whether the control block's name has a random part and is announced (/dev/shm).
    bool Announced() const { return m_announced; }
    // The control block's name: the fixed one, or the announced one (empty when none is).
    const std::string& ControlName() const { return m_controlName; }

    // [/dev/shm] Keeps other processes of the user from claiming, announcing or removing a
    // channel of this state directory until the location goes or Unlock.
    void Lock();
    void Unlock();
    // [/dev/shm] A fresh control block name with a random part.
    std::string NewControlName() const;
    // [/dev/shm] Makes name the announced control block (and ControlName); 0 or errno.
    int Announce(const std::string& name);
    // [/dev/shm] Removes the announcement while it names name.
    void Withdraw(const std::string& name);
    // Unlinks the control block and withdraws its announcement.
    void RemoveChannel();

private:
    std::string AnnouncementName() const;
    std::string ReadAnnouncement() const;

    platform::FileDescriptor m_folder;
    std::filesystem::path m_folderPath;
    platform::FileDescriptor m_stateDirectory; // [/dev/shm] where the announcement is
    bool m_announced = false;
    std::string m_device; // the device's part of every name
    std::string m_controlName;
};

// Whether a live reader (one whose entry lock another open description holds) is in control's
// block.
bool HasLiveReaders(const SharedMemory& control);
// Empties a reader entry its holder has left.
void ClearReader(ChannelReader& reader);
// The name of a control block's frame segment of a generation.
std::string FramesName(const std::string& controlName, uint32_t generation);
// Removes the segments a writer killed midway may have left in folder: the newest generation
// handed out and the one it was replacing. Readers that map them keep them.
void RemoveLeftFrames(int folder, const std::string& controlName, uint32_t newest);

} // namespace kit
