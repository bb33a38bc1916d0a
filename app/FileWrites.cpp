/*
 * Turns a failed file write into one message box: each writer clears the recorded write error,
 * runs the write, and on failure shows either the file's own words or the common "Error writing
 * <path>" text with the reason from platform::LastWriteError.
 */
#include "FileWrites.h"

#include "PatchLoader.h"

#include "platform/Files.h"
#include "platform/Boxes.h"
#include "platform/Settings.h"

namespace {
const char *const AppCaption = "Brantoval-1024";
}

std::string WriteFailureText(const std::string &path)
{
    return "Error writing " + path + "\r\n" + platform::LastWriteError();
}

void TellWriteFailure(const std::string &path, const WriteFailureWords &words)
{
    if (words.text.empty())
        platform::ShowMessage(AppCaption, WriteFailureText(path));
    else
        platform::ShowMessage(words.caption,
                              words.withReason ? words.text + "\r\n" + platform::LastWriteError() : words.text);
}

bool WriteFileOrTell(const std::string &path, const std::function<bool(const std::string &tempPath)> &body,
                     const WriteFailureWords &words)
{
    // Cleared first so the reason shown belongs to this write and not an earlier one.
    platform::NoteWriteError(0);
    if (FileWriter()(path, body))
        return true;
    TellWriteFailure(path, words);
    return false;
}

bool WriteStreamFileOrTell(const std::string &path, const std::function<void(BinaryStream &)> &write,
                           const WriteFailureWords &words)
{
    platform::NoteWriteError(0);
    if (WriteStreamFile(path, write))
        return true;
    TellWriteFailure(path, words);
    return false;
}

bool WriteSettingsAtShutDown()
{
    platform::Settings reg;
    if (reg.Flush())
        return true;
    // A store that holds its writes on purpose fails Flush without a box.
    if (!reg.WritesHeld())
        TellWriteFailure(platform::SettingsFilePath());
    return false;
}
