/*
 * Saves and loads the show: a setup header written by SaveSetup and read by LoadSetup, then a
 * "SHOW" chunk of sequences and scenes, then optional chunks for favourite levels, position
 * scenes, physical masters, cues, groups, placement, room, play list, input functions, cross-fade
 * times, the 3D scene and the plan. A load holds the engine, moves the current show into a
 * ShowSnapshot, reads straight into the global tables, and on any failure restores the snapshot;
 * on success it frees the old sequences instead. BusyGuard keeps ShowFileBusy at 1 for the length
 * of every read, write and new show. Window-side work goes through the ShowFileEvents hooks, most
 * of which are checked for emptiness before each call.
 */
#include "ShowFile.h"
#include "FileWrites.h"

#include "Chunk.h"
#include "EngineHold.h"
#include "LevelPipeline.h"
#include "PatchLoader.h"
#include "PhysicalMasters.h"
#include "PlayListFile.h"
#include "PlayState.h"
#include "InterfaceBinding.h"
#include "SceneRecordIO.h"
#include "SetupFile.h"
#include "ShowModel.h"
#include "platform/Files.h"
#include "platform/Boxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

// Set from a "CR3D" chunk and written back only when not empty.
std::string Scene3DName;
// Kept only when the named file exists at read time, so a missing plan is not written into the
// next save.
std::string PlanPath;
// "POS2" is written only while this is non-zero and at least one position scene exists.
std::uint8_t PositionMemoryPresent = 0;
// Read and written atomically; BusyGuard sets it to 1 and restores the earlier value.
std::atomic<std::uint8_t> ShowFileBusy{0};

namespace {

// The "FADE" chunk of the show being read.
std::optional<CrossFadeSettings> CrossFadeRead;

const char *const AppCaption = "Brantoval-1024";
// Passed to the favourite button hook once a show body is read and no "FAVR" chunk has been seen
// yet.
constexpr std::uint32_t SilverColour = 0xC0C0C0;
// Passed to the favourite button hook when a "FAVR" chunk assigns favourite levels.
constexpr std::uint32_t GreenColour = 0x00FF00;

// Thrown by Allocate; LoadShowFromStream restores the kept show and calls memoryAllocationError
// rather than reporting a read error.
struct AllocationFailed {};
// A chunk or count that does not fit the file.
struct FormatError {};

// Saves the previous flag and puts it back, so nested guards (WriteShowFile calling WriteShow)
// leave the flag at 1 until the outermost guard ends.
class BusyGuard {
public:
    BusyGuard() : saved_(ShowFileBusy.load()) { ShowFileBusy.store(1); }
    ~BusyGuard() { ShowFileBusy.store(saved_); }

private:
    std::uint8_t saved_;
};

// Turns a bound check into a FormatError, which LoadShowFromStream treats as an unreadable show.
void Require(bool ok)
{
    if (!ok)
        throw FormatError{};
}

// Names of cues, groups and position scenes: a length byte and that many characters,
// of which at most 254 are kept (the record's terminator sits at offset 255).
std::string ReadRecordName(BinaryStream &s)
{
    std::string name = s.ReadShortString();
    // A length byte allows up to 255 characters; a 255-character name comes back as its first 254.
    if (name.size() > 254)
        name.resize(254);
    return name;
}

template <class T> T *Allocate()
{
    // Allocation failure becomes AllocationFailed instead of std::bad_alloc so the loader can tell
    // it from a format fault.
    T *p = new (std::nothrow) T();
    if (!p)
        throw AllocationFailed{};
    return p;
}

// ---- writing -----------------------------------------------------------------------

bool PhysicalMastersInUse()
{
    // True when a used fixture channel is in state 3 or the map names one of masters 0..15; this
    // decides whether "PHM3" is written.
    for (const auto &f : Fixtures)
        for (int j = 0; j < f.channelCount && j < MaxFixtureChannels; ++j)
            if (f.used[j] == 1 && f.states[j] == 3)
                return true;
    for (std::uint8_t m : PhysMasterMap)
        if (m < 16)
            return true;
    return false;
}

// Clamps a stored count to the table size, and a negative count to 0: a table of 10 with count 12
// gives 10, with count -1 gives 0.
template <class V> std::size_t CountOf(const V &table, std::int32_t count)
{
    return std::min<std::size_t>(table.size(), count > 0 ? static_cast<std::size_t>(count) : 0);
}

// Writes the show name bytes, the sequence count and, for each sequence, its fields and scenes in
// the layout ReadShowBody reads as current.
void WriteShowChunk(BinaryStream &s)
{
    ChunkWriter chunk(s, "SHOW");
    s.Write(ShowName.data(), ShowName.size());
    int count = std::clamp<int>(SequenceCount, 0, MaxSequences);
    s.WriteI32(count);
    for (int i = 0; i < count; ++i) {
        const SequenceRecord *seq = Sequences[static_cast<std::size_t>(i)];
        static const SequenceRecord empty{};
        // A null slot is written as an empty record, so the file always holds exactly `count`
        // sequences.
        if (!seq)
            seq = &empty;
        s.WriteShortString(seq->name);
        s.WriteU32(seq->tempo);
        s.WriteU32(seq->commonFade);
        s.WriteU8(seq->flags);
        s.WriteU8(seq->modes);
        // The scene count is clamped so the written count and the number of scene records below
        // agree.
        int scenes = std::clamp<int>(seq->sceneCount, 0, MaxScenes);
        s.WriteI16(static_cast<std::int16_t>(scenes));
        s.WriteI16(seq->jumpTiming);
        static const SceneRecord zeroScene{};
        for (int j = 0; j < scenes; ++j)
            WriteSceneRecord(s, seq->scenes[j] ? *seq->scenes[j] : zeroScene);
    }
    chunk.Finish();
}

// "SHOW", "SPP1", "ROOM" and "FADE" are always written; every other chunk only when it holds data.
void WriteChunks(BinaryStream &s)
{
    WriteShowChunk(s);

    if (FavouriteAssigned) {
        ChunkWriter c(s, "FAVR");
        s.Write(FavouriteLevels, MaxChannels);
        c.Finish();
    }
    std::size_t positions = CountOf(PositionScenes, PositionSceneCount);
    if (PositionMemoryPresent && positions > 0) {
        ChunkWriter c(s, "POS2");
        s.WriteI32(static_cast<std::int32_t>(positions));
        for (std::size_t i = 0; i < positions; ++i) {
            // Names are capped at 254 characters, the most ReadRecordName keeps.
            s.WriteShortString(PositionScenes[i].name, 254);
            s.Write(PositionScenes[i].levels, MaxChannels);
        }
        c.Finish();
    }
    if (PhysicalMastersInUse()) {
        ChunkWriter c(s, "PHM3");
        s.Write(PhysMasterMap, MaxChannels);
        for (const auto &m : PhysicalMasters)
            s.WriteU8(m.flags);
        for (const auto &m : PhysicalMasters)
            s.WriteU8(m.level);
        c.Finish();
    }
    std::size_t cues = CountOf(Cues, CueCount);
    if (cues > 0) {
        ChunkWriter c(s, "ECUL");
        s.WriteI32(static_cast<std::int32_t>(cues));
        for (std::size_t i = 0; i < cues; ++i) {
            const CueRecord &cue = Cues[i];
            s.WriteShortString(cue.name, 254);
            for (std::int16_t v : cue.sequence)
                s.WriteI16(v);
            // "ECUL" carries PlayerSlotCount sequence numbers and on-bytes per cue, the slot count
            // the reader uses for that tag.
            s.Write(cue.on, PlayerSlotCount);
        }
        c.Finish();
    }
    std::size_t groups = CountOf(Groups, GroupCount);
    if (groups > 0) {
        ChunkWriter c(s, "GRP2");
        s.WriteI32(static_cast<std::int32_t>(groups));
        for (std::size_t i = 0; i < groups; ++i) {
            s.WriteShortString(Groups[i].name, 254);
            for (const auto &layer : Groups[i].layers)
                s.Write(layer, MaxChannels);
        }
        c.Finish();
    }
    {
        ChunkWriter c(s, "SPP1");
        WritePlacementBody(s);
        c.Finish();
    }
    {
        ChunkWriter c(s, "ROOM");
        for (std::int32_t v : RoomSize)
            s.WriteI32(v);
        c.Finish();
    }
    if (CountOf(PlayListEntries, PlayListCount) > 0) {
        ChunkWriter c(s, "PLS2");
        WritePlayList(s);
        c.Finish();
    }
    // Written when any entry has a non-zero kind; then every entry is written, including the empty
    // ones.
    if (std::any_of(InputFunctions.begin(), InputFunctions.end(), [](const InputFunctionEntry &e) { return e.kind; })) {
        ChunkWriter c(s, "INFN");
        for (const auto &e : InputFunctions) {
            s.WriteU8(e.index);
            s.WriteU8(e.kind);
        }
        c.Finish();
    }
    {
        ChunkWriter c(s, "FADE");
        // Low 31 bits hold the time and the top bit the disabled flag: time 2000 disabled gives
        // 0x800007D0, which the "FADE" reader splits back the same way.
        auto word = [](std::int32_t time, bool disabled) {
            return (std::uint32_t(time) & 0x7FFFFFFFu) | (disabled ? 0x80000000u : 0u);
        };
        const auto &source = ShowFileEvents().crossFadeSettings;
        // With no settings hook the chunk still carries default settings.
        const CrossFadeSettings fade = source ? source() : CrossFadeSettings{};
        s.WriteU32(word(fade.favouriteTime, fade.favouriteDisabled));
        s.WriteU32(word(fade.sequenceTime, fade.sequenceDisabled));
        c.Finish();
    }
    if (!Scene3DName.empty()) {
        ChunkWriter c(s, "CR3D");
        s.WriteShortString(Scene3DName);
        c.Finish();
    }
    if (!PlanPath.empty()) {
        ChunkWriter c(s, "PLAN");
        s.WriteShortString(PlanPath);
        c.Finish();
    }
}

// ---- reading -----------------------------------------------------------------------

void ReadShowBody(BinaryStream &s, bool currentLayout)
{
    s.Read(ShowName.data(), ShowName.size());
    std::int32_t count = s.ReadI32();
    // Each current-layout sequence needs at least 15 bytes (a name length byte, 4+4+1+1+2+2), so a
    // count the remaining bytes cannot hold is rejected before anything is allocated.
    Require(count >= 0 && count <= MaxSequences && count <= s.Remaining() / 15);
    for (int i = 0; i < count; ++i) {
        SequenceRecord *seq = Allocate<SequenceRecord>();
        // The slot and SequenceCount are set as each sequence is made, so the count covers every
        // sequence stored so far even when a later read throws.
        Sequences[static_cast<std::size_t>(i)] = seq;
        SequenceCount = i + 1;
        int scenes;
        if (currentLayout) {
            seq->name = s.ReadShortString();
            seq->tempo = s.ReadU32();
            // A tempo of 0 becomes 120 before it reaches the engine.
            if (seq->tempo == 0)
                seq->tempo = 120;   // the engine divides by the tempo
            seq->commonFade = s.ReadU32();
            seq->flags = s.ReadU8();
            seq->modes = s.ReadU8();
            scenes = s.ReadI16();
            seq->jumpTiming = s.ReadI16();
        } else {
            // Older layout: a 16-byte name, terminated early or filling all 16, then skipped bytes
            // around the scene count; timing and flags take fixed defaults.
            char name[16];
            s.Read(name, 16);
            seq->name.assign(name, strnlen(name, 16));
            s.Skip(4);
            scenes = s.ReadI16();
            s.Skip(2);
            seq->tempo = 120;
            seq->commonFade = 50;
            seq->flags = SeqFlagCycle;
        }
        // A scene count the remaining bytes cannot hold at 28 bytes each is rejected before any
        // scene is allocated.
        Require(scenes >= 0 && scenes <= MaxScenes && scenes <= s.Remaining() / 28);
        for (int j = 0; j < scenes; ++j) {
            SceneRecord *scene = Allocate<SceneRecord>();
            // The scene is attached before it is read, so a throw inside ReadSceneRecord leaves it
            // reachable from the sequence.
            seq->scenes[j] = scene;
            ReadSceneRecord(s, scene);
            // Replacing 0 also keeps the older-layout division below from dividing by zero: a
            // stored tempo of 120 becomes 60000 / 120 = 500.
            if (scene->sceneTime == 0)
                scene->sceneTime = 500;
            if (!currentLayout)
                scene->sceneTime = 60000 / scene->sceneTime;   // the older files store a tempo
        }
        // Set only after every scene was read.
        seq->sceneCount = static_cast<std::int16_t>(scenes);
    }
}

enum class MasterChunk { PHMS, PHM2, PHM3 };

// First clears map entries of inactive channels and entries above 15. Then, for every fixture
// channel not in state 3, "PHMS" and "PHM2" clear the entry, while "PHM3" keeps it only when
// master flags bit 2 is set; a channel on master 4 whose flags are 2 stays, with flags 1 it
// becomes 255.
void ApplyMasterMapRules(MasterChunk kind)
{
    for (int c = 0; c < MaxChannels; ++c) {
        // Only masters 0..15 exist; any other value would index past the master tables.
        if (PhysMasterMap[c] != 255 && (!ChannelActive[c] || PhysMasterMap[c] > 15))
            PhysMasterMap[c] = 255;
    }
    for (const auto &f : Fixtures)
        for (int j = 0; j < f.channelCount && j < MaxFixtureChannels && f.start + j < MaxChannels; ++j) {
            if (f.states[j] == 3)
                continue;
            std::uint8_t &m = PhysMasterMap[f.start + j];
            if (kind != MasterChunk::PHM3)
                m = 255;
            else if (m > 15 || !(PhysicalMasters[m].flags & 2))
                m = 255;
        }
}

// Reads at most `capacity` bytes and skips the rest of the body: a body of 600 into a capacity of
// 512 reads 512 and skips 88. A shorter body leaves the table's tail as the caller set it.
void ReadBytesCapped(BinaryStream &s, std::uint8_t *table, std::int64_t body, std::int64_t capacity)
{
    std::int64_t n = std::min(body, capacity);
    s.Read(table, static_cast<std::size_t>(n));
    s.Skip(body - n);
}

void ReadChunk(BinaryStream &s, const ChunkHeader &h)
{
    // Bytes left in the chunk after its header; each branch must consume exactly these, as
    // ReadShowData checks the position afterwards.
    const std::int64_t body = h.end - s.Position();
    if (h.Is("FAVR")) {
        // Zeroed first so a short chunk leaves the remaining channels at 0.
        std::memset(FavouriteLevels, 0, MaxChannels);
        ReadBytesCapped(s, FavouriteLevels, body, MaxChannels);
        FavouriteAssigned = 1;
        if (ShowFileEvents().favouriteButtonColour)
            ShowFileEvents().favouriteButtonColour(GreenColour);
    } else if (h.Is("POSM")) {
        // 32 scenes share the body equally: a body of 3200 gives 100 bytes each, capped to the
        // level table; the Seek consumes any remainder of the division.
        std::int64_t each = body / 32;
        PositionScenes.assign(32, PositionScene{});
        for (auto &p : PositionScenes)
            ReadBytesCapped(s, p.levels, each, MaxChannels);
        s.Seek(h.end);
        PositionSceneCount = 32;
        PositionMemoryPresent = 1;
    } else if (h.Is("PMNW") || h.Is("POS2")) {
        int count = 32;
        if (h.Is("POS2")) {
            count = s.ReadI32();
            Require(count >= 0 && count <= MaxPositionScenes && count <= body / (1 + MaxChannels));
        }
        PositionScenes.assign(static_cast<std::size_t>(count), PositionScene{});
        for (auto &p : PositionScenes) {
            p.name = ReadRecordName(s);
            s.Read(p.levels, MaxChannels);
        }
        PositionSceneCount = count;
        PositionMemoryPresent = count > 0;
    } else if (h.Is("PHMS")) {
        // Unmapped is 255, so channels beyond a short chunk stay without a master.
        std::memset(PhysMasterMap, 255, MaxChannels);
        ReadBytesCapped(s, PhysMasterMap, body, MaxChannels);
        ApplyMasterMapRules(MasterChunk::PHMS);
    } else if (h.Is("PHM2") || h.Is("PHM3")) {
        // The map fills the body except the last 2 * PhysicalMasterCount bytes, which hold one
        // flags byte and then one level byte per master.
        Require(body >= 2 * PhysicalMasterCount);
        bool phm3 = h.Is("PHM3");
        std::memset(PhysMasterMap, 255, MaxChannels);
        ReadBytesCapped(s, PhysMasterMap, body - 2 * PhysicalMasterCount, MaxChannels);
        for (auto &m : PhysicalMasters) {
            std::uint8_t v = s.ReadU8();
            // "PHM2" stores a truthy byte, reduced to flag value 1; "PHM3" stores the flags as
            // they are.
            m.flags = phm3 ? v : (v ? 1 : 0);
        }
        for (auto &m : PhysicalMasters)
            m.level = s.ReadU8();
        ApplyMasterMapRules(phm3 ? MasterChunk::PHM3 : MasterChunk::PHM2);
    } else if (h.Is("CUEL") || h.Is("ECUL")) {
        // "CUEL" has 16 slots per cue, "ECUL" PlayerSlotCount; each cue needs at least a name byte
        // plus 3 bytes per slot (a 2-byte sequence and an on-byte), which bounds the count.
        int slotCount = h.Is("ECUL") ? PlayerSlotCount : 16;
        std::int32_t count = s.ReadI32();
        Require(count >= 0 && count <= body / (1 + 3 * slotCount));
        Cues.assign(static_cast<std::size_t>(count), CueRecord{});
        for (auto &cue : Cues) {
            cue.name = ReadRecordName(s);
            for (int k = 0; k < slotCount; ++k)
                cue.sequence[k] = s.ReadI16();
            s.Read(cue.on, static_cast<std::size_t>(slotCount));
        }
        CueCount = count;
    } else if (h.Is("GRPL") || h.Is("GRP2")) {
        // "GRPL" holds one level layer per group, "GRP2" five; the count bound uses one name byte
        // plus the layers.
        int layers = h.Is("GRP2") ? 5 : 1;
        std::int32_t count = s.ReadI32();
        Require(count >= 0 && count <= body / (1 + layers * MaxChannels));
        Groups.assign(static_cast<std::size_t>(count), GroupRecord{});
        for (auto &g : Groups) {
            g.name = ReadRecordName(s);
            for (int l = 0; l < layers; ++l)
                s.Read(g.layers[l], MaxChannels);
        }
        GroupCount = count;
    } else if (h.Is("SPPL") || h.Is("SPP1")) {
        ReadPlacementChunk(s, h);
    } else if (h.Is("ROOM")) {
        for (auto &v : RoomSize)
            v = s.ReadI32();
    } else if (h.Is("PLST") || h.Is("PLS2")) {
        // ReadPlayList shows its own message on a bad tag; a list that stops short of h.end fails
        // the position check in ReadShowData.
        ReadPlayList(s, h.end);
    } else if (h.Is("INFN")) {
        // The count ends one past the last entry with a non-zero kind: kinds set at entries 0 and
        // 3 give 4.
        InputFunctionCount = 0;
        for (int i = 0; i < MaxInputFunctions; ++i) {
            InputFunctions[static_cast<std::size_t>(i)].index = s.ReadU8();
            InputFunctions[static_cast<std::size_t>(i)].kind = s.ReadU8();
            if (InputFunctions[static_cast<std::size_t>(i)].kind)
                InputFunctionCount = static_cast<std::int16_t>(i + 1);
        }
    } else if (h.Is("FADE")) {
        std::uint32_t fav = s.ReadU32();
        std::uint32_t seq = s.ReadU32();
        // Handed to the transport once the whole show has been read.
        CrossFadeRead = CrossFadeSettings{static_cast<std::int32_t>(fav & 0x7FFFFFFFu), (fav >> 31) != 0,
                                          static_cast<std::int32_t>(seq & 0x7FFFFFFFu), (seq >> 31) != 0};
    } else if (h.Is("CR3D")) {
        Scene3DName = s.ReadShortString();
    } else if (h.Is("PLAN")) {
        PlanPath = s.ReadShortString();
        // A loaded plan is kept only when its file exists; otherwise the path is cleared so it is
        // not saved again.
        if (!PlanPath.empty() && platform::FileExists(PlanPath)) {
            if (ShowFileEvents().loadPlanBitmap)
                ShowFileEvents().loadPlanBitmap(PlanPath);
        } else {
            PlanPath.clear();
        }
    } else {
        // Unknown tags are skipped whole, so newer chunks do not stop an older reader.
        s.Seek(h.end);
    }
}

// The show after the patch. False (or a StreamError) for a file that does not hold one.
// Before a show's masters are read, and for a new show: no scaling, every master physical,
// not following, at 0.
void ResetMasterLevels()
{
    for (auto &v : DmxScale)
        v = 255;
    for (auto &m : PhysicalMasters)
        m.flags = m.level = 0;
}

bool ReadShowData(BinaryStream &s)
{
    // Show mode of LoadSetup replaces the patch and sets LoadedSetupVersion, which decides the
    // layout below.
    if (LoadSetup(s, LoadSetupShow) != 0)
        return false;
    const int version = LoadedSetupVersion;
    // Versions 36 and below have no chunks: the show body follows the header directly and ends the
    // file.
    const bool chunked = version > 36;
    std::int64_t showEnd = 0;
    if (chunked) {
        ChunkHeader h = ReadChunkHeader(s);
        if (!h.Is("SHOW") || !ChunkEndValid(h, s))
            return false;
        showEnd = h.end;
    }
    // Only the exact current version uses the current sequence layout; every other version reads
    // the older one.
    ReadShowBody(s, version == static_cast<int>(SetupFormatVersion));
    // The body must end exactly at the "SHOW" chunk end, or the sizes disagree.
    if (chunked && s.Position() != showEnd)
        return false;

    // Defaults are set before the chunks, so a chunk absent from the file leaves them in place.
    ResetMasterLevels();
    PositionScenes.clear();
    PositionSceneCount = 0;
    PositionMemoryPresent = 0;
    FavouriteAssigned = 0;
    // ReadShowBody sets Sequences[0] whenever SequenceCount is above 0, so the first scene's
    // levels are the unassigned favourite levels.
    if (SequenceCount > 0 && Sequences[0]->sceneCount > 0)
        std::memcpy(FavouriteLevels, Sequences[0]->scenes[0]->levels, MaxChannels);
    if (ShowFileEvents().favouriteButtonColour)
        ShowFileEvents().favouriteButtonColour(SilverColour);

    if (!chunked)
        return true;   // the older files end with the show body
    // Every chunk must have a valid end and be consumed exactly to that end, or the whole read
    // fails.
    while (s.Remaining() > 0) {
        ChunkHeader h = ReadChunkHeader(s);
        if (!ChunkEndValid(h, s))
            return false;
        ReadChunk(s, h);
        if (s.Position() != h.end)
            return false;
    }
    return true;
}

// Everything a show read replaces, kept aside so that a failed read can put it back.
struct ShowSnapshot {
    std::vector<FixtureRecord> fixtures;
    std::int32_t selectedFixture = -1;
    std::uint8_t setupVersion = 0;
    std::uint8_t channelActive[MaxChannels], channelUsed[MaxChannels], fixtureStart[MaxChannels];
    ChannelOwnerEntry channelOwner[MaxChannels];
    std::uint8_t dmxInvert[MaxChannels];
    std::int16_t dmxPatch[MaxChannels];
    // Owns the old sequences between Take and either Restore or Drop.
    std::array<SequenceRecord *, MaxSequences> sequences{};
    std::int32_t sequenceCount = 0, curSequence = -1, curScene = -1;
    Name16 showName{};
    std::uint8_t dmxScale[MaxChannels];
    std::array<PhysicalMasterRecord, PhysicalMasterCount> masters{};
    std::uint8_t physMasterMap[MaxChannels];
    std::vector<PositionScene> positionScenes;
    std::int32_t positionSceneCount = 0;
    std::uint8_t positionMemoryPresent = 0;
    std::uint8_t favouriteAssigned = 0;
    std::uint8_t favouriteLevels[MaxChannels];
    std::vector<CueRecord> cues;
    std::int32_t cueCount = 0;
    std::vector<GroupRecord> groups;
    std::int32_t groupCount = 0;
    std::vector<PlayListEntry> playList;
    std::int32_t playListCount = 0;
    std::array<InputFunctionEntry, MaxInputFunctions> inputFunctions{};
    std::int16_t inputFunctionCount = 0;
    std::int32_t roomSize[3] = {};
    std::string scene3D, plan;

    // Moves the current show in; the sequence and cue tables are left empty.
    void Take()
    {
        // The fixtures are copied and left in place; LoadSetup replaces them during the read.
        fixtures = Fixtures;
        selectedFixture = SelectedFixture;
        setupVersion = LoadedSetupVersion;
        std::memcpy(channelActive, ChannelActive, sizeof channelActive);
        std::memcpy(channelUsed, ChannelUsed, sizeof channelUsed);
        std::memcpy(fixtureStart, FixtureStart, sizeof fixtureStart);
        for (std::size_t c = 0; c < MaxChannels; ++c)
            channelOwner[c] = ChannelOwner[c];
        std::memcpy(dmxInvert, DmxInvert, sizeof dmxInvert);
        std::memcpy(dmxPatch, DmxPatch, sizeof dmxPatch);
        // Ownership of the sequence pointers moves here and the global slots are nulled, so
        // freeing the read's tables never frees the kept sequences.
        sequences = Sequences;
        Sequences.fill(nullptr);
        sequenceCount = SequenceCount;
        curSequence = CurSequence;
        curScene = CurScene;
        SequenceCount = 0;
        CurSequence = CurScene = -1;
        showName = ShowName;
        std::memcpy(dmxScale, DmxScale, sizeof dmxScale);
        masters = PhysicalMasters;
        std::memcpy(physMasterMap, PhysMasterMap, sizeof physMasterMap);
        positionScenes = std::move(PositionScenes);
        PositionScenes.clear();
        positionSceneCount = PositionSceneCount;
        positionMemoryPresent = PositionMemoryPresent;
        favouriteAssigned = FavouriteAssigned;
        std::memcpy(favouriteLevels, FavouriteLevels, sizeof favouriteLevels);
        cues = std::move(Cues);
        Cues.clear();
        cueCount = CueCount;
        groups = std::move(Groups);
        Groups.clear();
        groupCount = GroupCount;
        playList = std::move(PlayListEntries);
        PlayListEntries.clear();
        playListCount = PlayListCount;
        // The tables moved out were cleared, so their counts are zeroed to match.
        CueCount = GroupCount = PlayListCount = 0;
        inputFunctions = InputFunctions;
        inputFunctionCount = InputFunctionCount;
        std::memcpy(roomSize, RoomSize, sizeof roomSize);
        scene3D = Scene3DName;
        plan = PlanPath;
    }

    // Frees what a read left in the tables and puts the kept show back.
    void Restore()
    {
        // Frees whatever the failed read allocated before the kept show is moved back over it.
        FreeShowTables();
        Fixtures = std::move(fixtures);
        // Recomputed from the restored list rather than kept separately.
        FixtureCount = static_cast<std::int32_t>(Fixtures.size());
        SelectedFixture = selectedFixture;
        LoadedSetupVersion = setupVersion;
        std::memcpy(ChannelActive, channelActive, sizeof channelActive);
        std::memcpy(ChannelUsed, channelUsed, sizeof channelUsed);
        std::memcpy(FixtureStart, fixtureStart, sizeof fixtureStart);
        std::copy(std::begin(channelOwner), std::end(channelOwner), ChannelOwner);
        std::memcpy(DmxInvert, dmxInvert, sizeof dmxInvert);
        std::memcpy(DmxPatch, dmxPatch, sizeof dmxPatch);
        Sequences = sequences;
        // Nulled after handing back, so a later Drop frees nothing the tables now own.
        sequences.fill(nullptr);
        SequenceCount = sequenceCount;
        CurSequence = curSequence;
        CurScene = curScene;
        ShowName = showName;
        std::memcpy(DmxScale, dmxScale, sizeof dmxScale);
        PhysicalMasters = masters;
        std::memcpy(PhysMasterMap, physMasterMap, sizeof physMasterMap);
        PositionScenes = std::move(positionScenes);
        PositionSceneCount = positionSceneCount;
        PositionMemoryPresent = positionMemoryPresent;
        FavouriteAssigned = favouriteAssigned;
        std::memcpy(FavouriteLevels, favouriteLevels, sizeof favouriteLevels);
        Cues = std::move(cues);
        CueCount = cueCount;
        Groups = std::move(groups);
        GroupCount = groupCount;
        PlayListEntries = std::move(playList);
        PlayListCount = playListCount;
        InputFunctions = inputFunctions;
        InputFunctionCount = inputFunctionCount;
        std::memcpy(RoomSize, roomSize, sizeof roomSize);
        Scene3DName = scene3D;
        PlanPath = plan;
    }

    // The read succeeded: the kept show is no longer needed.
    void Drop()
    {
        // After a successful read these are the old show's sequences, no longer reachable from the
        // tables.
        for (auto &seq : sequences) {
            FreeSequence(seq);
            seq = nullptr;
        }
    }
};

void DefaultFirstSequence()
{
    // Builds "SEQUENCE 1" with one scene "SCENE 1"; when either allocation fails the sequence is
    // not installed and memoryAllocationError is called.
    SequenceRecord *seq = NewSequenceRecord(0);
    if (!seq) {
        ShowFileEvents().memoryAllocationError();
        return;
    }
    seq->name = "SEQUENCE 1";
    seq->tempo = 120;
    seq->commonFade = 50;
    seq->flags = SeqFlagCycle | SeqFlagFade;
    seq->modes = 0;
    SceneRecord *scene = new (std::nothrow) SceneRecord();
    if (!scene) {
        delete seq;
        ShowFileEvents().memoryAllocationError();
        return;
    }
    scene->sceneTime = 500;
    scene->fadeTime = 50;
    // Seven characters without a terminator; the rest of the name is whatever the new SceneRecord
    // holds.
    std::memcpy(scene->name.data(), "SCENE 1", 7);
    seq->scenes[0] = scene;
    seq->sceneCount = 1;
    Sequences[0] = seq;
    SequenceCount = 1;
    CurSequence = 0;
    CurScene = 0;
}

// Everything up to and including the last '/': "a/b/c.d1k" gives "a/b/", a path without '/' gives
// "".
std::string FolderPart(const std::string &path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Everything after the last '/': "a/b/c.d1k" gives "c.d1k".
std::string FilePart(const std::string &path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ShowFileHooks &ShowFileEvents()
{
    // Built once on first use; only createFirstSequence and memoryAllocationError get defaults,
    // and the latter shows a message, closes the interface and ends the process with status 1.
    static ShowFileHooks hooks = [] {
        ShowFileHooks h;
        h.createFirstSequence = DefaultFirstSequence;
        h.memoryAllocationError = [] {
            platform::ShowMessage(AppCaption, "Memory allocation error");
            CloseInterface();
            std::exit(1);
        };
        return h;
    }();
    return hooks;
}

// Header first, then chunks; a StreamError from either makes the write return false.
bool WriteShow(BinaryStream &stream)
{
    BusyGuard busy;
    try {
        SaveSetup(stream, SetupShowHeader);
        WriteChunks(stream);
        return true;
    } catch (const StreamError &) {
        return false;
    }
}

namespace {
// The masters' channel lists follow the show's patch and map. The masters' window
// rebuilds and repaints them; before it exists (the first show of a start) the lists are
// rebuilt all the same, or a loaded master would hold no channels.
void RebuildMastersForShow()
{
    if (ShowFileEvents().rebuildMasterChannelLists)
        ShowFileEvents().rebuildMasterChannelLists();
    else
        RebuildMasterChannelLists();
}
} // namespace

// Order matters: the engine is held, panels released, the old show taken aside, and only then is
// the stream read into the global tables; every outcome rebuilds the fixture panels.
bool LoadShowFromStream(BinaryStream &stream)
{
    BusyGuard busy;
    // The old show is freed and the new one read into the tables the tick reads; the
    // engine is let go again before any message is shown.
    auto hold = std::make_unique<HoldEngine>();
    ReleaseFixtureWindows();
    auto kept = std::make_unique<ShowSnapshot>();
    kept->Take();
    // A show without a "CR3D" chunk names no 3D scene (a failed read restores the name).
    Scene3DName.clear();
    // Cleared so cross-fade settings are handed on only when this show has a "FADE" chunk.
    CrossFadeRead.reset();
    bool ok = false;
    try {
        ok = ReadShowData(stream);
    } catch (const StreamError &) {
        ok = false;
    } catch (const FormatError &) {
        ok = false;
    } catch (const AllocationFailed &) {
        // The allocation-failure path restores and rebuilds the panels, then calls the hook, whose
        // default ends the process.
        kept->Restore();
        BuildFixturePanels();
        ShowFileEvents().memoryAllocationError();
        return false;
    }
    if (!ok) {
        kept->Restore();
        BuildFixturePanels();
        // The engine is released before the message box so the show keeps running while it is
        // open.
        hold.reset();
        platform::ShowMessage(AppCaption, "Error reading SHOW file");
        return false;
    }
    kept->Drop();
    // The old show's 3D objects go only once the new show was read.
    if (ShowFileEvents().deleteAll3DObjects)
        ShowFileEvents().deleteAll3DObjects();
    // Handed on only after the whole read succeeded, so a failed read never changes the transport.
    if (CrossFadeRead && ShowFileEvents().crossFadeSettingsRead)
        ShowFileEvents().crossFadeSettingsRead(*CrossFadeRead);
    RebuildMastersForShow();
    BuildFixturePanels();
    // The first sequence and its first scene become current, or -1 when there are none.
    CurSequence = SequenceCount > 0 ? 0 : -1;
    CurScene = SequenceCount > 0 && Sequences[0]->sceneCount > 0 ? 0 : -1;
    return true;
}

// A show's largest part is its scenes (1052 bytes each); shows run to tens of megabytes.
constexpr std::uint64_t ShowFileLimit = std::uint64_t(1) << 30;

bool ReadShowFile(const std::string &path)
{
    std::error_code ec;
    // Falls back to the path as given when it cannot be made absolute.
    std::string full = std::filesystem::absolute(path, ec).string();
    if (ec)
        full = path;
    std::unique_ptr<FileStream> file;
    try {
        file = std::make_unique<FileStream>(full, FileStream::ReadOnly, ShowFileLimit);
    } catch (const StreamError &) {
        platform::ShowMessage(path, "Can't open SHOW file");
        return false;
    }
    if (!LoadShowFromStream(*file))
        return false;
    // Name, state and modified flag change only after a successful load; state 2 marks a named
    // file that SaveShow writes without asking.
    ShowFileName = full;
    ShowFileState = 2;
    ShowModified = 0;
    if (ShowFileEvents().addRecentFile)
        ShowFileEvents().addRecentFile(ShowFileName);
    return true;
}

// Frees the show under the engine hold, resets masters and the 3D scene, opens the patch window,
// names the show "SHOW 1" and creates its first sequence.
void NewShow()
{
    // The patch window runs a modal loop while the tables are half built.
    BusyGuard busy;
    {
        // The whole show is freed under the tick.
        HoldEngine hold;
        PositionScenes.clear();
        PositionSceneCount = 0;
        PositionMemoryPresent = 0;
        // State 1 marks a show without a file, which makes SaveShow ask for a name.
        ShowFileState = 1;
        FreeShowTables();
    }
    // The old show's masters do not limit or drive the new one.
    ResetMasterLevels();
    RebuildMastersForShow();
    if (ShowFileEvents().deleteAll3DObjects)
        ShowFileEvents().deleteAll3DObjects();
    Scene3DName.clear();
    ShowFileName = NewShowFileName;
    if (ShowFileEvents().showPatchWindow)
        ShowFileEvents().showPatchWindow();
    ShowName.fill('\0');
    char name[16];
    // "SHOW 1" is copied without its terminator over the zero-filled name.
    std::snprintf(name, sizeof name, "%s%d", "SHOW ", 1);
    std::memcpy(ShowName.data(), name, std::strlen(name));
    if (ShowFileEvents().createFirstSequence) {
        HoldEngine hold;
        ShowFileEvents().createFirstSequence();
    }
}

bool WriteShowFile(const std::string &path)
{
    BusyGuard busy;
    // The body writes a temporary file; flushing before returning true lets a late write error
    // surface before the rename replaces the old file.
    return FileWriter()(path, [](const std::string &temp) {
        FileStream s(temp, FileStream::CreateWrite);
        if (!WriteShow(s))
            return false;
        s.Flush();
        return true;
    });
}

bool SaveShowTo(const std::string &path)
{
    platform::NoteWriteError(0);
    const bool ok = WriteShowFile(path);
    if (!ok)
        TellWriteFailure(path, {AppCaption, "Error writing SHOW file"});
    return ok;
}

// Cuts the file name at its first point and adds `extension`: "a/show.v2.bak" gives "a/show.d1k",
// and "show" without a point gives "show.d1k".
std::string NameCutAtFirstPoint(const std::string &path, const std::string &extension)
{
    std::string file = FilePart(path);
    auto point = file.find('.');
    return FolderPart(path) + file.substr(0, point) + extension;
}

std::string ShowNameCutAtFirstPoint(const std::string &path)
{
    return NameCutAtFirstPoint(path, ".d1k");
}

// Cuts at the last point instead: "show.v2.bak" gives "show.v2.d1k".
std::string ShowNameCutAtLastPoint(const std::string &path)
{
    std::string file = FilePart(path);
    auto point = file.rfind('.');
    return FolderPart(path) + file.substr(0, point) + ".d1k";
}

bool SaveShow()
{
    if (ShowFileState == 1)
        return SaveShowAs();
    // The stored name always ends in ".d1k" before it is written.
    ShowFileName = ShowNameCutAtLastPoint(ShowFileName);
    if (!SaveShowTo(ShowFileName))
        return false;
    ShowModified = 0;
    return true;
}

bool SaveShowAs()
{
    std::string target;
    for (;;) {
        // Loops until the user cancels, picks a name that does not exist yet, or agrees to replace
        // one.
        auto chosen = platform::SaveFileDialog(ShowSaveTitle, ShowSaveFilter, ShowFileName);
        if (!chosen)
            return false;
        // Cut at the first point, so "a.b.c" becomes "a.d1k"; the existence check is made on this
        // final name.
        target = ShowNameCutAtFirstPoint(*chosen);
        if (!platform::FileExists(target))
            break;
        if (platform::MessageBox(AppCaption, "File exists, replace?", platform::Buttons::YesNo) ==
            platform::Answer::Yes)
            break;
    }
    ShowFileName = target;
    ShowFileState = 2;
    // State 2 is set first so SaveShow writes to the chosen name instead of asking again.
    if (!SaveShow())
        return false;
    if (ShowFileEvents().addRecentFile)
        ShowFileEvents().addRecentFile(ShowFileName);
    ShowModified = 0;
    return true;
}

bool SaveModifiedShowOnRequest(int accessLevel)
{
    // Access level 2 and above never prompts; true means the caller may go on, false comes from
    // Cancel or a failed save.
    if (accessLevel < 2 && ShowModified) {
        auto answer = platform::MessageBox(AppCaption, "The Show was modified. Save file ?", platform::Buttons::YesNoCancel);
        if (answer == platform::Answer::Cancel)
            return false;
        if (answer == platform::Answer::Yes) {
            bool saved = ShowFileState == 1 ? SaveShowAs() : SaveShow();
            if (!saved)
                return false;
        }
    }
    // Cleared on every true result, including when the user chose not to save.
    ShowModified = 0;
    return true;
}
