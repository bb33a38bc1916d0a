/*
 * Tests of the platform file helpers: case-insensitive name lookup, the program folder setting,
 * the atomic writer with its cleanup of leftover temporary files, and the bounded reader. Each
 * test works in its own folder under the system temp directory, named with the process id, and
 * removes that folder at the end. The atomic-writer tests pass the writer a callback that fills
 * the temporary path it is handed. The writer's return value and the target's bytes afterwards
 * show whether the target was replaced.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "common/TestFiles.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Makes an empty folder for one test. The pid keeps concurrent runs apart, and removing first
// clears anything an earlier run left under the same name.
fs::path TempFolder(const char *name)
{
    fs::path p = fs::temp_directory_path() / ("brtv-files-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

using testfiles::Read;

// Binary mode writes the bytes unchanged. The temporary stream closes at the end of the statement,
// so the file is complete before the next line reads it.
void Write(const fs::path &p, const std::string &s)
{
    std::ofstream(p, std::ios::binary) << s;
}
} // namespace

TEST(Files, NamesAreFoundWithoutRegardToCase)
{
    fs::path dir = TempFolder("case");
    Write(dir / "BRANTOVAL.CFG", "x");
    // FindFileNoCase returns the name as it is on disk, and ResolveNoCase joins it to the folder.
    // When nothing matches, ResolveNoCase falls back to the asked spelling, so the caller still
    // gets a path it can create.
    EXPECT_EQ(platform::FindFileNoCase(dir.string(), "brantoval.cfg").value_or(""), "BRANTOVAL.CFG");
    EXPECT_EQ(platform::ResolveNoCase(dir.string(), "Brantoval.cfg"), dir.string() + "/BRANTOVAL.CFG");
    EXPECT_FALSE(platform::FindFileNoCase(dir.string(), "PlanImg.bmp"));
    EXPECT_EQ(platform::ResolveNoCase(dir.string(), "PlanImg.bmp"), dir.string() + "/PlanImg.bmp");
    // The exact name wins over another spelling.
    Write(dir / "brantoval.cfg", "y");
    EXPECT_EQ(platform::FindFileNoCase(dir.string(), "brantoval.cfg").value_or(""), "brantoval.cfg");
    fs::remove_all(dir);
}

TEST(Files, ProgramFolderEndsWithASlashAndCanBeSet)
{
    // The real folder is kept so the reset at the end can be compared against it.
    std::string real = platform::ProgramFolder();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.back(), '/');
    // A folder that is set gains a trailing slash. Setting the empty string goes back to the
    // folder found at start.
    platform::SetProgramFolder("/tmp/somewhere");
    EXPECT_EQ(platform::ProgramFolder(), "/tmp/somewhere/");
    platform::SetProgramFolder("");
    EXPECT_EQ(platform::ProgramFolder(), real);
}

TEST(Files, AtomicWriterReplacesOnlyOnSuccess)
{
    fs::path dir = TempFolder("atomic");
    fs::path target = dir / "Brantoval.cfg";
    Write(target, "old bytes");

    // A callback that returns false and one that throws both make the writer return false and
    // leave "old bytes" in place. The throw is absorbed by the writer, not by the test.
    EXPECT_FALSE(platform::WriteFileAtomically(target.string(), [](const std::string &temp) {
        Write(temp, "half");
        return false;
    }));
    EXPECT_EQ(Read(target), "old bytes");
    EXPECT_FALSE(platform::WriteFileAtomically(target.string(), [](const std::string &temp) -> bool {
        Write(temp, "half");
        throw std::runtime_error("disk gone");
    }));
    EXPECT_EQ(Read(target), "old bytes");

    EXPECT_TRUE(platform::WriteFileAtomically(target.string(), [](const std::string &temp) {
        Write(temp, "new bytes");
        return true;
    }));
    EXPECT_EQ(Read(target), "new bytes");
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A folder that does not exist fails without a file.
    EXPECT_FALSE(platform::WriteFileAtomically((dir / "no/such.cfg").string(), [](const std::string &) { return true; }));
    fs::remove_all(dir);
}

TEST(Files, AtomicWriterRemovesLeftoversOfEndedWritersOnly)
{
    fs::path dir = TempFolder("leftovers");
    fs::path target = dir / "show.d1k";
    // A process that has ended: its id names no running process any more.
    pid_t child = ::fork();
    // The child exits at once and is reaped, so its id names no running process and files carrying
    // it count as left by an ended writer.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child), running = std::to_string(::getpid());
    // Four leftovers of the form "<target>.tmp-<pid>-<suffix>". Only crashed has this target, an
    // ended pid and a six-character suffix. busy carries this process's id, otherTarget names
    // another target, and notOurs has a suffix of another form.
    const fs::path crashed = dir / ("show.d1k.tmp-" + ended + "-a1B2c3");
    const fs::path busy = dir / ("show.d1k.tmp-" + running + "-x9Y8z7");
    const fs::path otherTarget = dir / ("other.d1k.tmp-" + ended + "-a1B2c3");
    const fs::path notOurs = dir / ("show.d1k.tmp-" + ended + "-long-name");
    for (const auto &p : {crashed, busy, otherTarget, notOurs})
        Write(p, "105 MB of an earlier save");

    std::string seenTemp;
    EXPECT_TRUE(platform::WriteFileAtomically(target.string(), [&](const std::string &temp) {
        seenTemp = fs::path(temp).filename().string();
        // The crashed writer's file is gone before this write starts.
        EXPECT_FALSE(fs::exists(crashed));
        Write(temp, "new show");
        return true;
    }));
    // The temporary name is the target's, with this process's id.
    EXPECT_EQ(seenTemp.rfind("show.d1k.tmp-" + running + "-", 0), 0u) << seenTemp;
    EXPECT_EQ(Read(target), "new show");
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::exists(notOurs));
    // The target plus the three leftovers that must be kept; the writer's own temporary file is
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
    fs::remove_all(dir);
}

// The one reader: bytes come back exactly up to the bound; anything but a regular file
// within it is refused without waiting, with its kind and a system reason that fits.
TEST(Files, BoundedReaderTakesOnlyRegularFilesWithinTheBound)
{
    const fs::path dir = TempFolder("bounded");
    // Nine bytes including a zero byte, so the reader must count bytes and not stop at a
    // terminator.
    const std::string bytes("\0\x01\xff\r\nDSL0", 9);
    Write(dir / "exact", bytes);
    std::string out = "old";
    // A bound equal to the size is accepted. The "old" placed in out first shows that the reader
    // replaces the contents rather than appending.
    EXPECT_EQ(platform::ReadFileBounded((dir / "exact").string(), bytes.size(), out), platform::ReadStatus::Ok);
    EXPECT_EQ(out, bytes);
    Write(dir / "empty", "");
    EXPECT_EQ(platform::ReadFileBounded((dir / "empty").string(), 0, out), platform::ReadStatus::Ok);
    EXPECT_EQ(out, "");

    // None of these is a regular file: a fifo, a folder, a link to itself and a link to a device.
    // Opening the fifo for reading would block, so the reader has to refuse it without opening it
    // that way.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("/dev/zero", dir / "zero");
    const struct {
        const char *name;
        platform::ReadStatus status;
        int error;
    } refused[] = {{"exact", platform::ReadStatus::TooLarge, EFBIG},   // one byte over
                   {"pipe", platform::ReadStatus::NotRegular, EINVAL},
                   {"folder", platform::ReadStatus::NotRegular, EISDIR},
                   {"zero", platform::ReadStatus::NotRegular, EINVAL},
                   {"loop", platform::ReadStatus::Missing, ELOOP},
                   {"none", platform::ReadStatus::Missing, ENOENT}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        out = "old";
        errno = 0;
        // The bound here is 8, one below the nine-byte file, so "exact" is TooLarge. Each refusal
        // sets errno as listed and leaves out empty.
        EXPECT_EQ(platform::ReadFileBounded((dir / r.name).string(), bytes.size() - 1, out), r.status);
        EXPECT_EQ(errno, r.error);
        EXPECT_EQ(out, "");
        platform::ReadStatus status;
        std::uint64_t size = 1;
        // The lower-level open reports the same status, returns -1 and sets size to 0.
        EXPECT_EQ(platform::OpenFileForReading((dir / r.name).string(), bytes.size() - 1, status, size), -1);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(size, 0u);
    }
    // The self-referencing link exists as a directory entry but leads to no file, so PathExists
    // and FileExists disagree.
    EXPECT_TRUE(platform::PathExists((dir / "loop").string()));
    EXPECT_FALSE(platform::FileExists((dir / "loop").string()));
    EXPECT_FALSE(platform::PathExists((dir / "none").string()));
    fs::remove_all(dir);
}
