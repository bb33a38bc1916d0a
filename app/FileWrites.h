// How the program writes its files and tells a write that failed: every file goes through
// FileWriter (a temporary file renamed over the old one, so a failed write keeps what was
// there), and a failure is told in one box. Where the file has its own words they are
// used as they stand ("Error writing SHOW file"); every other file gets the common form
// "Error writing <file>" with the system's reason on the next line, captioned
// "Brantoval-1024". Nothing is said to be stored that was not.
#pragma once

#include "BinaryStream.h"

#include <functional>
#include <string>

// The file's own words: the box's caption and text, the system's reason on the next line
// when `withReason`. Empty: the common form.
struct WriteFailureWords {
    std::string caption;
    std::string text;
    bool withReason = false;
};

// The common form's text for `path`, the reason being platform::LastWriteError().
std::string WriteFailureText(const std::string &path);
// Tells that `path` could not be written.
void TellWriteFailure(const std::string &path, const WriteFailureWords &words = {});

// Writes `path` through FileWriter; tells a failure. Returns whether the file was written.
bool WriteFileOrTell(const std::string &path, const std::function<bool(const std::string &tempPath)> &body,
                     const WriteFailureWords &words = {});
// The same with a file stream that `write` fills (a stream error fails the write).
bool WriteStreamFileOrTell(const std::string &path, const std::function<void(BinaryStream &)> &write,
                           const WriteFailureWords &words = {});

// Shut-down, once every window wrote its part: writes what the settings store still holds
// unwritten (the layout, the recent files, the hardware window's values, the window
// positions, each of which was written without a word when it changed). One box when the
// file cannot be written; none while it is left as it is on purpose (start-up said so).
bool WriteSettingsAtShutDown();
