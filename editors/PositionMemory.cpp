/*
 * Keeps the table of position scenes, each holding stored levels, together with the one-based
 * references to it that scenes of the sequences hold in positionRef, where 0 means no position.
 * Adding or removing a table entry renumbers the references through ForEachReference, so each one
 * keeps naming the same entry. UpdatePositionReferences copies a position's levels into the pan,
 * tilt, fine and focus channels of every pan/tilt fixture in the scenes that refer to it.
 * PositionSceneCount and the PositionScenes vector are kept the same length, and each successful
 * change sets ShowModified.
 */
#include "PositionMemory.h"

#include "FixtureArea.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "ShowFile.h"

#include "platform/Boxes.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const char *const AppCaption = "Brantoval-1024";

// Calls f on the positionRef of every non-null scene in every non-null sequence, so one lambda can
// rewrite all references in place.
void ForEachReference(const std::function<void(std::uint8_t &ref)> &f)
{
    for (int s = 0; s < SequenceCount; ++s) {
        SequenceRecord *seq = Sequences[static_cast<std::size_t>(s)];
        if (!seq)
            continue;
        for (int k = 0; k < seq->sceneCount; ++k)
            if (SceneRecord *scene = seq->scenes[k])
                f(scene->positionRef);
    }
}

// Copies a single channel level from the position into the scene. Channel numbers of -1 (role
// absent) and numbers at or past MaxChannels are skipped, so callers can pass unchecked numbers.
void CopyChannel(SceneRecord &scene, const PositionScene &pos, int c)
{
    if (c >= 0 && c < MaxChannels)
        scene.levels[c] = pos.levels[c];
}

} // namespace

PositionChannels PositionChannelsOf(const FixtureRecord &f)
{
    PositionChannels pc;
    const ChannelRoles roles = RolesOf(f);
    // Turns a role's index within the fixture into an absolute channel number; a negative index
    // (role absent) stays -1. For example, start 10 and pan role 0 give channel 10.
    const auto at = [&f](int j) { return j < 0 ? -1 : f.start + j; };
    if (roles.HasPanTilt()) {
        pc.pan = at(roles.pan);
        pc.tilt = at(roles.tilt);
        if (roles.HasFine()) {
            pc.panFine = at(roles.panFine);
            pc.tiltFine = at(roles.tiltFine);
        }
    }
    // Every focus channel is collected, not just the first, and only when its absolute number lies
    // below MaxChannels.
    for (int j = 0; j < f.channelCount && j < MaxFixtureChannels; ++j)
        if (FunctionOf(f, j) == FunctionFocus && f.start + j < MaxChannels)
            pc.focus.push_back(f.start + j);
    return pc;
}

PositionScene *PositionSceneAt(int number)
{
    // Numbers are one-based. The entry must lie within both the counter and the vector, so a
    // number past either gives null.
    if (number < 1 || number > PositionSceneCount || number > static_cast<int>(PositionScenes.size()))
        return nullptr;
    return &PositionScenes[static_cast<std::size_t>(number - 1)];
}

int AddPositionScene(int after)
{
    if (PositionSceneCount >= MaxPositionScenes) {
        platform::ShowMessage(AppCaption, "Can't create more than 255 positions");
        return 0;
    }
    // after is the number of the entry the new one follows, and 0 means at the front. For example,
    // after=2 inserts at index 2, so the new entry is number 3, and references 1, 2, 3 become 1,
    // 2, 4.
    after = std::clamp(after, 0, PositionSceneCount);
    // Growing may throw std::bad_alloc: the program's own handler ends it with its message.
    PositionScenes.insert(PositionScenes.begin() + after, PositionScene{});
    // Trims the vector back to the counter plus one, so the two stay the same length after the
    // insert.
    PositionScenes.resize(static_cast<std::size_t>(PositionSceneCount + 1));
    ++PositionSceneCount;
    ForEachReference([after](std::uint8_t &ref) {
        if (ref > after)
            ++ref;
    });
    ShowModified = 1;
    return after + 1;
}

int RemovePositionScene(int number)
{
    if (PositionSceneCount <= 1) {
        platform::ShowMessage(AppCaption, "This is the last position\r\nUse \"Position Memory\" -> \"Remove\"");
        return 0;
    }
    if (!PositionSceneAt(number))
        return 0;
    PositionScenes.erase(PositionScenes.begin() + (number - 1));
    --PositionSceneCount;
    PositionScenes.resize(static_cast<std::size_t>(PositionSceneCount));
    // Removing number 3 turns references 2, 3, 5 into 2, 0, 4: references to the removed entry are
    // cleared and later ones shift down.
    ForEachReference([number](std::uint8_t &ref) {
        if (ref == number)
            ref = 0;
        else if (ref > number)
            --ref;
    });
    ShowModified = 1;
    // Returns the number of the entry now in front of the removed one. Removing the first entry
    // gives 1.
    return std::max(1, number - 1);
}

int UpdatePositionReferences(int number)
{
    std::vector<PositionChannels> fixtures;
    for (int i = 0; i < FixtureCount && i < static_cast<int>(Fixtures.size()); ++i) {
        PositionChannels pc = PositionChannelsOf(Fixtures[static_cast<std::size_t>(i)]);
        if (pc.HasPanTilt())
            fixtures.push_back(std::move(pc));
    }
    int changed = 0;
    for (int s = 0; s < SequenceCount; ++s) {
        SequenceRecord *seq = Sequences[static_cast<std::size_t>(s)];
        if (!seq)
            continue;
        for (int k = 0; k < seq->sceneCount; ++k) {
            SceneRecord *scene = seq->scenes[k];
            // A number of 0 updates every scene that has a reference; otherwise only scenes
            // referring to that number are updated.
            if (!scene || scene->positionRef == 0 || (number != 0 && scene->positionRef != number))
                continue;
            const PositionScene *pos = PositionSceneAt(scene->positionRef);
            if (!pos)
                continue;   // a reference the table does not hold
            for (const PositionChannels &pc : fixtures) {
                CopyChannel(*scene, *pos, pc.pan);
                CopyChannel(*scene, *pos, pc.tilt);
                for (int c : pc.focus)
                    CopyChannel(*scene, *pos, c);
                if (pc.HasFine()) {
                    CopyChannel(*scene, *pos, pc.panFine);
                    CopyChannel(*scene, *pos, pc.tiltFine);
                }
            }
            // Counts referencing scenes, not channels. ShowModified is set below even when the
            // count is 0.
            ++changed;
        }
    }
    ShowModified = 1;
    return changed;
}

bool TakePositionsFromCurrentScene(int number)
{
    PositionScene *pos = PositionSceneAt(number);
    const SceneRecord *scene = CurrentSceneRecord();
    if (!pos || !scene)
        return false;
    // Copies the first MaxChannels bytes of the current scene's levels over the stored position.
    std::memcpy(pos->levels, scene->levels, MaxChannels);
    ShowModified = 1;
    return true;
}
