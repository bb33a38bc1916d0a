// Files for tests: reading a whole file and a fresh folder of the running test's own.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace testfiles {

inline std::string Read(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An empty folder in the temporary folder, named after `prefix`, the process and the
// running test, so that tests running side by side never share one.
inline std::filesystem::path FreshFolder(const std::string &prefix)
{
    namespace fs = std::filesystem;
    fs::path p = fs::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// While it lives, lets a reader held in open() on the named pipe `path` go once `after`
// has passed (the pipe is opened for writing and closed, so the reader sees an empty
// file): a test of a reader that must never wait on a pipe ends even when it does.
class PipeReleaser {
public:
    PipeReleaser(std::string path, std::chrono::milliseconds after)
        : thread_([this, path = std::move(path), after] {
              const auto from = std::chrono::steady_clock::now();
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (std::chrono::steady_clock::now() - from < after)
                      continue;
                  if (const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                      ::close(fd);
              }
          })
    {
    }
    ~PipeReleaser()
    {
        done_ = true;
        thread_.join();
    }
    PipeReleaser(const PipeReleaser &) = delete;
    PipeReleaser &operator=(const PipeReleaser &) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace testfiles
