// Whether a media path names a regular file that can be read, asked off the GUI thread: a
// named pipe or a device would hold an open until someone writes to it, and a path on a
// share that no longer answers holds even a look at it. The looks run on a small, fixed
// set of checking threads (a new look waits for a free one); the GUI thread waits a
// bounded time and takes no answer as a file that cannot be opened. A look that a stalled
// share holds keeps its thread, never more than the set has.
//
// A readable file comes back opened: the player is given that descriptor, not the name,
// so a name given to a pipe after the look cannot hold the player's open.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class MediaFileState {
    Pending,    // no answer yet
    Readable,   // a regular file, opened for reading
    Missing,    // no such file
    NotAFile,   // a directory, pipe, device or socket
    Unreadable, // there, but it cannot be opened
    NoAnswer    // the file system did not answer in time
};

// How long the GUI thread waits for an answer.
constexpr int MediaCheckMs = 2000;
// How many looks may run at once.
constexpr int MediaCheckThreads = 2;

// A file opened by a check (read only, without blocking); closed with the object.
class CheckedMediaFile {
public:
    CheckedMediaFile() = default;
    // `device` and `inode` name the file the descriptor holds.
    CheckedMediaFile(int fd, std::uint64_t device, std::uint64_t inode) : fd_(fd), device_(device), inode_(inode) {}
    CheckedMediaFile(CheckedMediaFile &&other) noexcept
        : fd_(other.Release()), device_(other.device_), inode_(other.inode_)
    {
    }
    CheckedMediaFile &operator=(CheckedMediaFile &&other) noexcept;
    CheckedMediaFile(const CheckedMediaFile &) = delete;
    CheckedMediaFile &operator=(const CheckedMediaFile &) = delete;
    ~CheckedMediaFile();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Hands the descriptor over; the object no longer closes it.
    int Release();
    std::uint64_t Device() const { return device_; }
    std::uint64_t Inode() const { return inode_; }

private:
    int fd_ = -1;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

// Checks `path`, handling the GUI thread's events while it waits (at most `timeoutMs`).
// With `opened`, a readable file is left open there.
MediaFileState CheckMediaFile(const std::string &path, int timeoutMs = MediaCheckMs,
                              CheckedMediaFile *opened = nullptr);
// Whether `path` still names the file `opened` holds (false also when the file system
// does not answer within `timeoutMs`); asked the same way.
bool MediaFileStillNamed(const std::string &path, const CheckedMediaFile &opened, int timeoutMs = MediaCheckMs);
// The error text of a refused file (a player reports it with error number 1, the backend's
// resource error); empty for Readable.
std::string MediaFileStateText(MediaFileState state);

} // namespace platform
