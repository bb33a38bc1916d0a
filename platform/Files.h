// The program folder, case-insensitive name lookup, bounded file reading and atomic file
// writing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The folder of the running program with a trailing '/'. Tests may set another one.
std::string ProgramFolder();
void SetProgramFolder(const std::string &folder);

// The name of an entry of `folder` that equals `name` without regard to case (the exact
// name first), or nothing when there is none.
std::optional<std::string> FindFileNoCase(const std::string &folder, const std::string &name);
// Folder + the found name, or folder + `name` itself when there is none.
std::string ResolveNoCase(const std::string &folder, const std::string &name);

bool FileExists(const std::string &path);
// True when `path` names an entry of any kind (a dangling or looping link too).
bool PathExists(const std::string &path);
bool DirectoryExists(const std::string &path);
bool RemoveFile(const std::string &path);

// The one way in for every file the program reads from a path it was given. The file is
// opened without waiting (a named pipe with no writer opens at once), only a regular file
// is taken, and one larger than `maxBytes` is refused before anything is read, so no path
// can hold the caller or make it read without end.
enum class ReadStatus {
    Ok,
    Missing,      // no such file, or the path cannot be followed (a link loop, a file in the way)
    NotRegular,   // a folder, a named pipe, a device, a socket
    TooLarge,     // more than the reader's bound
    Unreadable,   // no permission, or a read failed
};

// Opens `path` for reading as above. On Ok the result is the open descriptor (the
// caller closes it) and `size` the file's size; otherwise the result is -1.
int OpenFileForReading(const std::string &path, std::uint64_t maxBytes, ReadStatus &status, std::uint64_t &size);
// Reads the whole file into `out` (left empty on failure). A file that grows past
// `maxBytes` while it is read is TooLarge.
ReadStatus ReadFileBounded(const std::string &path, std::uint64_t maxBytes, std::string &out);

// Writes a file atomically: `body` writes into a temporary file in the same folder,
// which is flushed to disk and renamed over `path`. When `body` returns false or throws,
// or any step fails, the temporary file is removed, the old file stays as it was and
// the result is false.
// The temporary file is named after the target and the writing process,
// "<name>.tmp-<pid>-XXXXXX". Before writing, temporary files of earlier writes of the
// same target whose process no longer runs (left by a crash) are removed; those of a
// running process are left alone.
// A failed write notes its reason for LastWriteError.
bool WriteFileAtomically(const std::string &path, const std::function<bool(const std::string &tempPath)> &body);

// Why the last write of this thread that failed did so, in the system's words (the text
// of the error code of the call that failed, e.g. "No space left on device").
std::string LastWriteError();
// Notes the reason of a failed write: the text of `error` (an errno value; 0 counts as an
// input/output error), or `reason` as it stands.
void NoteWriteError(int error);
void NoteWriteError(const std::string &reason);

} // namespace platform
