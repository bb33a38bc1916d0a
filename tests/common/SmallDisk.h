// A small file system that tests fill up: a tmpfs mounted on a folder of the test's own
// (where the test may mount one, as root), a filler file that takes all its space, and
// the space given back on request. Unmounted when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testfiles {

class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path &at, const char *size = "1m") : at_(at)
    {
        std::filesystem::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        if (!mounted_)
            why_ = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return mounted_; }
    // Why the mount failed (for the skip message).
    std::string Why() const { return "cannot mount a small tmpfs on " + at_.string() + ": " + why_; }

    // Writes the filler until no byte is left.
    void Fill()
    {
        const int fd = ::open((at_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        std::vector<char> block(4096, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }
    // Gives the space back.
    void Free() { ::unlink((at_ / ".filler").c_str()); }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace testfiles
