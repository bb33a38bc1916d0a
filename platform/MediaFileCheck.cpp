#include "MediaFileCheck.h"

#include "Files.h"
#include "MediaPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

CheckedMediaFile &CheckedMediaFile::operator=(CheckedMediaFile &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        device_ = other.device_;
        inode_ = other.inode_;
        fd_ = other.Release();
    }
    return *this;
}

CheckedMediaFile::~CheckedMediaFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int CheckedMediaFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

// One look at a path: whether it is a readable regular file (left open), or whether it
// still names a given file. The asker may give up before the answer; the checking thread
// then closes what it opened.
struct Look {
    bool compare = false;   // false: open the path; true: compare it with device/inode
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    std::mutex mutex;   // guards what follows
    bool done = false;
    bool abandoned = false;
    MediaFileState state = MediaFileState::Pending;
    int fd = -1;
    bool same = false;
};

void OpenRegular(Look &look)
{
    // The program's one way of opening a file from outside: without blocking, regular
    // files only; media files have no size bound.
    ReadStatus read = ReadStatus::Ok;
    std::uint64_t size = 0;
    int fd = OpenFileForReading(look.path, UINT64_MAX, read, size);
    MediaFileState state = MediaFileState::Readable;
    struct stat st {};
    if (fd < 0) {
        state = read == ReadStatus::NotRegular ? MediaFileState::NotAFile
                : read == ReadStatus::Missing && (errno == ENOENT || errno == ENOTDIR) ? MediaFileState::Missing
                                                                                       : MediaFileState::Unreadable;
    } else if (::fstat(fd, &st) != 0) {
        ::close(fd);
        fd = -1;
        state = MediaFileState::Unreadable;
    }
    const std::lock_guard<std::mutex> lock(look.mutex);
    look.done = true;
    if (look.abandoned) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    look.state = state;
    look.fd = fd;
    if (fd >= 0) {
        look.device = static_cast<std::uint64_t>(st.st_dev);
        look.inode = static_cast<std::uint64_t>(st.st_ino);
    }
}

void CompareName(Look &look)
{
    struct stat st {};
    const bool same = ::stat(look.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      static_cast<std::uint64_t>(st.st_dev) == look.device &&
                      static_cast<std::uint64_t>(st.st_ino) == look.inode;
    const std::lock_guard<std::mutex> lock(look.mutex);
    look.done = true;
    look.same = same;
}

// The checking threads: made on demand up to MediaCheckThreads and kept for the run. A
// look waits in the queue for a free thread; one given up before a thread took it leaves
// the queue, so the queue holds no more than the looks being waited for.
class Checkers {
public:
    void Submit(const std::shared_ptr<Look> &look)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(look);
        if (idle_ == 0 && threads_ < MediaCheckThreads) {
            ++threads_;
            // Detached: a look held by a dead share ends with the share or with the program.
            std::thread([this] { Run(); }).detach();
        }
        wake_.notify_one();
    }
    void Withdraw(const std::shared_ptr<Look> &look)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), look), queue_.end());
    }

private:
    void Run()
    {
        for (;;) {
            std::shared_ptr<Look> look;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return !queue_.empty(); });
                --idle_;
                look = std::move(queue_.front());
                queue_.pop_front();
            }
            if (look->compare)
                CompareName(*look);
            else
                OpenRegular(*look);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Look>> queue_;
    int threads_ = 0;
    int idle_ = 0;
};

Checkers &TheCheckers()
{
    // Never destroyed: a thread held by a dead share may outlive the program's statics.
    static Checkers *checkers = new Checkers;
    return *checkers;
}

// Runs `look` on a checking thread and waits for it (handling events) at most `timeoutMs`;
// false when it was given up.
bool Ask(const std::shared_ptr<Look> &look, int timeoutMs)
{
    TheCheckers().Submit(look);
    WaitProcessing(
        [&look] {
            const std::lock_guard<std::mutex> lock(look->mutex);
            return look->done;
        },
        timeoutMs);
    TheCheckers().Withdraw(look);
    const std::lock_guard<std::mutex> lock(look->mutex);
    if (!look->done)
        look->abandoned = true;
    return look->done;
}

} // namespace

MediaFileState CheckMediaFile(const std::string &path, int timeoutMs, CheckedMediaFile *opened)
{
    auto look = std::make_shared<Look>();
    look->path = path;
    if (!Ask(look, timeoutMs))
        return MediaFileState::NoAnswer;
    CheckedMediaFile file(look->fd, look->device, look->inode);
    look->fd = -1;
    if (opened)
        *opened = std::move(file);
    return look->state;
}

bool MediaFileStillNamed(const std::string &path, const CheckedMediaFile &opened, int timeoutMs)
{
    if (!opened.IsOpen())
        return false;
    auto look = std::make_shared<Look>();
    look->compare = true;
    look->path = path;
    look->device = opened.Device();
    look->inode = opened.Inode();
    return Ask(look, timeoutMs) && look->same;
}

std::string MediaFileStateText(MediaFileState state)
{
    switch (state) {
    case MediaFileState::Missing:
        return "Resource not found.";
    case MediaFileState::NotAFile:
        return "Not a regular file.";
    case MediaFileState::Unreadable:
        return "The file cannot be read.";
    case MediaFileState::NoAnswer:
        return "The file system does not answer.";
    default:
        return {};
    }
}

} // namespace platform
