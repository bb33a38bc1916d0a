/*
 * Writes a DMX-input recording as a start state followed by timed changes and a stop time, and
 * reads it back as (state, end time) pairs. The writer puts the start state first, then a clock
 * and a state for each change, then a final clock. Regrouped from the start, the file therefore
 * falls into state-then-time pairs of RecordPairSize bytes, each time being when that state ended.
 * SplitRecordingFile reads those pairs, breaks long holds with SplitLongHolds and rewrites the
 * file. FillRecordedScene turns one pair into a scene, and RecordClockText formats a clock.
 */
#include "DmxRecording.h"

#include "app/BinaryStream.h"
#include "app/PatchLoader.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

DmxRecordWriter::DmxRecordWriter(const std::string &path, const std::uint8_t *start)
    : file_(std::make_unique<FileStream>(path, FileStream::CreateWrite))
{
    // The start state has no time before it, which is what lets the reader pair every state with
    // the time written after it.
    file_->Write(start, MaxInputChannels);
}

DmxRecordWriter::~DmxRecordWriter() = default;

void DmxRecordWriter::Change(std::int32_t clock, const std::uint8_t *state)
{
    // This time is read back as the end time of the state written before it.
    file_->WriteU32(static_cast<std::uint32_t>(clock));
    file_->Write(state, MaxInputChannels);
}

void DmxRecordWriter::Finish(std::int32_t clock)
{
    // The last time closes the last state; without it the reader's final pair would be short and
    // left out.
    file_->WriteU32(static_cast<std::uint32_t>(clock));
    file_->Flush();
    // After Finish the writer holds no stream, so Change and Finish must not be called on it
    // again.
    file_.reset();
}

// A recording stops at 16384 changes of 516 bytes.
constexpr std::uint64_t RecordFileLimit = 16u << 20;

std::vector<RecordedPair> ReadRecordedPairs(const std::string &path)
{
    std::vector<RecordedPair> pairs;
    if (!platform::FileExists(path))
        return pairs;
    try {
        FileStream in(path, FileStream::ReadOnly, RecordFileLimit);
        // Only whole pairs are read, so a tail cut off mid-pair, as in a recording never finished,
        // is dropped.
        while (in.Remaining() >= RecordPairSize) {
            RecordedPair p;
            in.Read(p.state.data(), p.state.size());
            p.end = in.ReadU32();
            pairs.push_back(p);
        }
    } catch (const StreamError &) {
        // What was read whole stays.
    }
    return pairs;
}

std::vector<RecordedPair> SplitLongHolds(const std::vector<RecordedPair> &pairs)
{
    std::vector<RecordedPair> out;
    out.reserve(pairs.size());
    std::uint32_t previous = 0;
    for (const RecordedPair &p : pairs) {
        // Example: previous 0 and end 70000 push pieces ending at 30000 and 60000, then the pair
        // itself ends at 70000. The first test keeps an end earlier than previous from wrapping
        // the unsigned difference.
        while (p.end > previous && p.end - previous > MaxRecordedHoldMs) {
            previous += MaxRecordedHoldMs;
            out.push_back(RecordedPair{p.state, previous});
        }
        out.push_back(p);
        previous = p.end;
    }
    return out;
}

void WriteRecordedPairs(BinaryStream &out, const std::vector<RecordedPair> &pairs)
{
    for (const RecordedPair &p : pairs) {
        out.Write(p.state.data(), p.state.size());
        out.WriteU32(p.end);
    }
}

std::vector<RecordedPair> SplitRecordingFile(const std::string &folder)
{
    const std::string record = folder + RecordFileName;
    const std::vector<RecordedPair> pairs = SplitLongHolds(ReadRecordedPairs(record));
    // Through the program's file writer: the recording stays whole when this fails.
    if (!WriteStreamFile(record, [&pairs](BinaryStream &s) { WriteRecordedPairs(s, pairs); }))
        throw StreamError("cannot replace " + record);
    return pairs;
}

void FillRecordedScene(SceneRecord &scene, const RecordedPair &pair, std::uint32_t previousEnd, bool low)
{
    std::memset(scene.levels, 0, sizeof scene.levels);
    // With low the state fills levels 0 to MaxInputChannels-1, otherwise the half above.
    std::memcpy(scene.levels + (low ? 0 : MaxInputChannels), pair.state.data(), MaxInputChannels);
    // Example: previous end 1000 and end 1800 give an 800 ms scene.
    const std::uint32_t time = pair.end - previousEnd;
    scene.sceneTime = time == 0 ? MinRecordedSceneMs : time;
    scene.fadeTime = MinRecordedSceneMs;
    scene.positionRef = 0;
    scene.reserved = 0;
    scene.levelCount = MaxChannels;
}

std::string RecordClockText(std::int32_t ms)
{
    // A negative clock shows as zero. Example: 3723456 ms gives 01:02:03:4.
    const std::int64_t t = ms < 0 ? 0 : ms;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%01d", int((t / 3600000) % 24), int((t / 60000) % 60),
                  int((t / 1000) % 60), int((t / 100) % 10));
    return text;
}
