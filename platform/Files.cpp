/*
 * Finds the program folder, looks names up without regard to case, reads files through a
 * size-bounded opener that takes regular files only, and replaces files by writing a temporary
 * file and renaming it. ReadFileBounded always opens through OpenFileForReading, so both refuse
 * the same paths the same way. WriteFileAtomically runs in a fixed order: it sweeps temporaries
 * left by dead writers, creates its own temporary, lets the body fill it, flushes it, copies
 * permissions, renames it, then flushes the folder. Two pieces of state are shared: the folder
 * override read by ProgramFolder, and a per-thread failure text that the writers set and
 * LastWriteError returns.
 */
#include "Files.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// Empty means no override, and ProgramFolder then asks /proc/self/exe.
std::string &FolderOverride()
{
    static std::string f;
    return f;
}

std::string WithSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}
} // namespace

std::string ProgramFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so `n` gives the length; for "/usr/bin/prog" the result
    // is "/usr/bin/", and when the link cannot be read it is "./".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SetProgramFolder(const std::string &folder)
{
    // An empty folder clears the override rather than setting "/".
    FolderOverride() = folder.empty() ? std::string() : WithSlash(folder);
}

std::optional<std::string> FindFileNoCase(const std::string &folder, const std::string &name)
{
    std::string dir = folder.empty() ? std::string("./") : WithSlash(folder);
    struct stat st;
    // The exact name is tried first, so the common case needs no folder scan; stat follows links
    // and accepts any kind of entry.
    if (::stat((dir + name).c_str(), &st) == 0)
        return name;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> found;
    // The first match in readdir's order wins, so among names differing only in case, which one is
    // returned depends on the folder's order.
    while (dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = std::string(e->d_name);
            break;
        }
    }
    closedir(d);
    return found;
}

std::string ResolveNoCase(const std::string &folder, const std::string &name)
{
    std::string dir = WithSlash(folder);
    auto found = FindFileNoCase(dir, name);
    // With no match the name is appended unchanged, so the caller's own open reports the file as
    // missing.
    return dir + (found ? *found : name);
}

bool FileExists(const std::string &path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts as a file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string &path)
{
    struct stat st;
    // lstat does not follow the last link, which is why a dangling link still counts.
    return ::lstat(path.c_str(), &st) == 0;
}

int OpenFileForReading(const std::string &path, std::uint64_t maxBytes, ReadStatus &status, std::uint64_t &size)
{
    size = 0;
    // O_NONBLOCK: opening a named pipe never waits for a writer; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Every other error, ENOENT, ELOOP and ENOTDIR among them, is reported as Missing.
        status = errno == EACCES || errno == EPERM ? ReadStatus::Unreadable
                 : errno == EISDIR || errno == ENXIO || errno == ENODEV ? ReadStatus::NotRegular
                                                                        : ReadStatus::Missing;
        return -1;
    }
    // Callers that name the system's reason find one that fits.
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        status = ReadStatus::Unreadable;
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        status = ReadStatus::NotRegular;
        // A named pipe, which opens at once because of O_NONBLOCK, is refused here with EINVAL.
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        status = ReadStatus::TooLarge;
        error = EFBIG;
    } else {
        // Reads of a regular file wait for the disk only; the flag is dropped all the same.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        status = ReadStatus::Ok;
        size = static_cast<std::uint64_t>(st.st_size);
        return fd;
    }
    ::close(fd);
    // close may change errno, so the chosen reason is put back after it.
    errno = error;
    return -1;
}

ReadStatus ReadFileBounded(const std::string &path, std::uint64_t maxBytes, std::string &out)
{
    out.clear();
    ReadStatus status;
    std::uint64_t size = 0;
    const int fd = OpenFileForReading(path, maxBytes, status, size);
    if (fd < 0)
        return status;
    // One byte past the size tells a file that grew since it was looked at.
    maxBytes = std::min<std::uint64_t>(maxBytes, out.max_size() - 1);
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, maxBytes) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > maxBytes) {
                status = ReadStatus::TooLarge;
                errno = EFBIG;
                break;
            }
            // If the file grew and filled all 101 bytes, the buffer becomes min(101 * 2 + 4096,
            // 1001) = 1001; filling that too gives got 1001 > 1000, so TooLarge, and at most one
            // byte past the bound is read.
            out.resize(std::min<std::size_t>(got * 2 + 4096, static_cast<std::size_t>(maxBytes) + 1));
        }
        const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            status = ReadStatus::Unreadable;
            break;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (status != ReadStatus::Ok) {
        errno = error;
        out.clear();
        // shrink_to_fit frees the buffer, which may be as large as the bound.
        out.shrink_to_fit();
        return status;
    }
    out.resize(got);
    return status;
}

bool DirectoryExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

namespace {
const char TempMark[] = ".tmp-";
const std::size_t TempRandomLength = 6;   // the XXXXXX of mkstemp

bool ProcessRuns(long pid)
{
    // EPERM: the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id in a temporary file name made for `path`, or 0 when `entry` (a name in
// the target's folder) is not one.
long TemporaryFileWriter(const std::string &path, const std::string &entry)
{
    auto slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + TempMark;
    // Shortest valid entry: the prefix, one digit, '-' and six characters. Example: path
    // "/a/show.txt", entry "show.txt.tmp-1234-Ab3dEf": rest "1234-Ab3dEf", dash 11 - 6 - 1 = 4, so
    // pid 1234.
    if (entry.size() < prefix.size() + 2 + TempRandomLength || entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string rest = entry.substr(prefix.size());
    const std::size_t dash = rest.size() - TempRandomLength - 1;
    // At most ten digits are taken as a process id.
    if (rest[dash] != '-' || dash == 0 || dash > 10)
        return 0;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

void RemoveStaleTemporaryFiles(const std::string &path)
{
    auto slash = path.rfind('/');
    // Temporaries sit in the target's folder, because their name is the target path plus a suffix.
    const std::string dir = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> stale;
    while (dirent *e = readdir(d)) {
        const long pid = TemporaryFileWriter(path, e->d_name);
        if (pid > 0 && !ProcessRuns(pid))
            stale.push_back(dir + e->d_name);
    }
    closedir(d);
    for (const auto &f : stale) {
        struct stat st;
        // Names are collected first and removed after the folder is closed; the lstat check skips
        // anything that is no longer a regular file, such as a link.
        if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(f.c_str());
    }
}

std::string &WriteErrorText()
{
    // thread_local: each thread's failed write keeps its own reason.
    thread_local std::string text;
    return text;
}
} // namespace

std::string LastWriteError()
{
    return WriteErrorText();
}

void NoteWriteError(int error)
{
    // EIO stands in for 0, so the text never reads as success.
    WriteErrorText() = std::strerror(error != 0 ? error : EIO);
}

void NoteWriteError(const std::string &reason)
{
    WriteErrorText() = reason;
}

bool WriteFileAtomically(const std::string &path, const std::function<bool(const std::string &tempPath)> &body)
{
    RemoveStaleTemporaryFiles(path);
    // The process id in the name lets later sweeps tell whether the writer still runs; mkstemp
    // replaces the six X's and creates the file with mode 0600.
    std::string temp = path + TempMark + std::to_string(::getpid()) + "-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        NoteWriteError(errno);
        return false;
    }
    ::close(fd);
    // The reason is the error of the call that failed: the body's last one, else ours.
    int error = 0;
    bool ok = false;
    // A body that fails without setting errno leaves 0, which NoteWriteError turns into an
    // input/output error.
    errno = 0;
    try {
        ok = body(temp);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        error = errno;
    if (ok) {
        // Flushing the data before the rename means a crash after the rename cannot leave an empty
        // file in place of the old one.
        int f = ::open(temp.c_str(), O_RDONLY);
        ok = f >= 0 && ::fsync(f) == 0;
        if (!ok)
            error = errno;
        if (f >= 0)
            ::close(f);
    }
    if (ok) {
        // Keep the permissions of the file being replaced.
        struct stat st;
        // Without this the 0600 mode from mkstemp would stay; a new file gets 0644.
        if (::stat(path.c_str(), &st) == 0)
            ::chmod(temp.c_str(), st.st_mode & 07777);
        else
            ::chmod(temp.c_str(), 0644);
        // The rename within one folder replaces the target in one step, so readers see either the
        // old file or the new one.
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok)
            error = errno;
    }
    // No rename happened, so the old file is untouched and only the temporary file goes.
    if (!ok) {
        ::unlink(temp.c_str());
        NoteWriteError(error);
        return false;
    }
    // Make the rename itself durable.
    auto slash = path.rfind('/');
    // A failure to flush the folder is ignored: the rename has already taken effect.
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

} // namespace platform
