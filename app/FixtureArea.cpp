/*
 * Holds the fixture area's globals and its operations on the Fixtures table: setting one channel
 * of the selected fixture, switching channel states (2 marks a linked channel), solo, removing a
 * fixture, the per-fixture scene and sequence clipboards and position memory. Setting a channel
 * chooses by the channel's state and the play mode whether it writes the output, the current scene
 * or the linked fixtures of the same device type. Windows are reached through hook tables rather
 * than directly. Every operation that changes fixture states ends with RefreshMasterLinkActive, so
 * MasterLinkActive stays in step with the table.
 */
#include "FixtureArea.h"

#include "EngineHold.h"
#include "LevelPipeline.h"
#include "OutputEngine.h"
#include "PatchLoader.h"
#include "PlayControl.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "SequenceEditing.h"
#include "ShowFile.h"
#include "StartupState.h"
#include "WindowSeams.h"

#include "platform/Boxes.h"

#include <algorithm>
#include <cstring>
#include <new>

std::int32_t SelectedChannel = 0;
// 1 while any channel of any fixture is in state 2; it also bars the clipboards.
std::uint8_t MasterLinkActive = 0;
std::uint8_t SelectingFixture = 0;
// Set while SetFixtureChannel runs, so a hook that calls back into it does nothing.
std::uint8_t SettingChannel = 0;
// 1 between SoloSwitchOn and SoloSwitchOff; other fixtures then have channelCount 0.
std::uint8_t SoloOn = 0;
// One fixture's channel states as edited by ToggleUserMasterState before ApplyUserMasterStates
// copies them back.
std::uint8_t UserMasterStates[MaxFixtureChannels] = {};
std::int32_t FixtureAreaPage = 0;
// Chooses which channels a link click (kind 1) puts into state 2.
std::int32_t LinkMode = LinkFull;

// The sequence clipboard: device type (-1 while empty), scene count, and values stored channel by
// channel.
std::int32_t DeviceSequenceType = -1;
std::int32_t DeviceSequenceSceneCount = 0;
std::vector<std::uint8_t> DeviceSequenceValues;
SceneRange DeviceSequenceRange;
FixtureSceneClip FixtureSceneClipboard;

namespace {

const char *const AppCaption = "Brantoval-1024";

int ChannelsOf(const FixtureRecord &f)
{
    // Capped at MaxFixtureChannels, so indexes below it are in range for states, values and used.
    return std::min<int>(f.channelCount, MaxFixtureChannels);
}

FixtureRecord &FixtureAt(int i)
{
    // No bounds check: callers pass an index tested by FixtureIndexValid or below FixtureCount.
    return Fixtures[static_cast<std::size_t>(i)];
}

void Repaint(int fixture, int channel)
{
    if (WindowSeams().repaintFixtureChannel)
        WindowSeams().repaintFixtureChannel(fixture, channel);
}

void PanelFollows(int channel, int value)
{
    if (FixtureAreaEvents().panelFollows)
        FixtureAreaEvents().panelFollows(channel, value);
}

bool Ask(const std::string &text)
{
    return platform::MessageBox(AppCaption, text, platform::Buttons::YesNo) == platform::Answer::Yes;
}

// Channel counts taken away by solo, restored when the device type is unknown.
std::vector<std::uint8_t> &SoloSavedCounts()
{
    // Sized to FixtureCount by SoloSwitchOn; SoloSwitchOff reads only indexes within it.
    static std::vector<std::uint8_t> counts;
    return counts;
}

// Sets the flag for its lifetime and clears it on leaving, also by exception; its one user tests
// the flag first, so it never nests.
struct ReentryGuard {
    explicit ReentryGuard(std::uint8_t &flag) : flag_(flag) { flag_ = 1; }
    ~ReentryGuard() { flag_ = 0; }
    std::uint8_t &flag_;
};

// The link rule: every other fixture of F's type whose channel j is linked follows v;
// position channels keep their offset to F. Then F's own value.
void ApplyLinkRule(int fi, int j, std::uint8_t v, bool background)
{
    FixtureRecord &F = FixtureAt(fi);
    for (int gi = 0; gi < FixtureCount; ++gi) {
        if (gi == fi)
            continue;
        FixtureRecord &G = FixtureAt(gi);
        // Only fixtures of the same device type whose channel j exists and is itself in state 2
        // follow.
        if (G.deviceType != F.deviceType || j >= ChannelsOf(G) || G.states[j] != 2)
            continue;
        int w = v;
        const int slot = RolesOf(G).PositionSlot(j);
        // Pan and tilt keep the difference of the two offsets: e.g. v 100, G's offset 30 and F's
        // 10 give 120, clamped to 0..255.
        if (slot >= 0)
            w = std::clamp(v + PositionOffset(G, slot) - PositionOffset(F, slot), 0, 255);
        // An unchanged value sends no repaint and no output.
        if (G.values[j] == w)
            continue;
        G.values[j] = static_cast<std::uint8_t>(w);
        Repaint(gi, j);
        const int gc = G.start + j;
        // In background play only the fixture value changes; the output is left alone.
        if (!background && gc >= 0 && gc < MaxChannels)
            SetChannelLevel(gc, static_cast<std::uint8_t>(w));
    }
}

// F's own channel: value, repaint, output (stored into the scene in background play),
// panel follows.
void OwnChange(int fi, int j, std::uint8_t v, bool background, bool output)
{
    FixtureRecord &F = FixtureAt(fi);
    // An unchanged value stops here: no repaint, scene store, output or panel update.
    if (F.values[j] == v)
        return;
    F.values[j] = v;
    Repaint(fi, j);
    if (background)
        FixturesToScene();
    if (output)
        SetChannelLevel(F.start + j, v);
    PanelFollows(j, v);
}

} // namespace

FixtureAreaHooks &FixtureAreaEvents()
{
    static FixtureAreaHooks hooks;
    return hooks;
}

int ChannelRoles::PositionSlot(int channel) const
{
    // A negative channel gives -1 before any comparison with the roles.
    if (channel < 0)
        return -1;
    if (channel == pan)
        return 0;
    if (channel == tilt)
        return 1;
    if (channel == panFine)
        return 2;
    if (channel == tiltFine)
        return 3;
    return -1;
}

int FunctionOf(const FixtureRecord &f, int j)
{
    // 0 for an unknown device type or an out-of-range channel, which matches no function.
    if (f.deviceType < 0 || f.deviceType >= DeviceTypeCount || j < 0 || j >= MaxFixtureChannels)
        return 0;
    return DeviceTypes[static_cast<std::size_t>(f.deviceType)].functions[j];
}

ChannelRoles RolesOf(const FixtureRecord &f)
{
    ChannelRoles r;
    for (int j = 0; j < ChannelsOf(f); ++j) {
        // Only channels with used == 1 count; a function found on two channels takes the later
        // one.
        if (f.used[j] != 1)
            continue;
        switch (FunctionOf(f, j)) {
        case FunctionPan: r.pan = j; break;
        case FunctionTilt: r.tilt = j; break;
        case FunctionPanFine: r.panFine = j; break;
        case FunctionTiltFine: r.tiltFine = j; break;
        default: break;
        }
    }
    return r;
}

std::uint8_t &PositionOffset(FixtureRecord &f, int slot)
{
    switch (slot) {
    case 0: return f.groupPan;
    case 1: return f.groupTilt;
    case 2: return f.groupPanFine;
    // Slot 3 and any value outside 0..2 give the tilt-fine offset.
    default: return f.groupTiltFine;
    }
}

bool FixtureIndexValid(int fixture)
{
    // Both FixtureCount and the vector size are checked, as they are kept apart.
    return fixture >= 0 && fixture < FixtureCount && fixture < static_cast<int>(Fixtures.size());
}

std::string FixtureName(const FixtureRecord &f)
{
    // The user's header wins when set; with neither header nor device name the empty header is
    // returned.
    if (!f.userHeader.empty() || !f.deviceName)
        return f.userHeader;
    return *f.deviceName;
}

std::string FixtureHeaderText(int fixture)
{
    if (!FixtureIndexValid(fixture))
        return {};
    const FixtureRecord &f = FixtureAt(fixture);
    // The start is shown one-based: start 9 and name Spot give #10 "Spot".
    std::string text = "#";
    text += std::to_string(f.start + 1);
    text += " \"";
    text += FixtureName(f);
    text += '"';
    return text;
}

std::uint32_t StateColour(std::uint8_t state)
{
    switch (state) {
    case 0: return 0x008000;   // green
    case 1: return 0xFF0000;   // blue
    case 2: return 0x000080;   // maroon
    case 3: return 0x00FFFF;   // yellow
    default: return 0xC0C0C0;  // silver
    }
}

std::uint32_t FixtureColour(int fixture)
{
    if (!FixtureIndexValid(fixture))
        return 0x008000;
    const FixtureRecord &f = FixtureAt(fixture);
    const bool selected = fixture == SelectedFixture;
    // Later tests override earlier ones: any linked channel replaces the base colour, and state 1
    // on channel 0 replaces both.
    std::uint32_t colour = selected ? 0x00FF00 : 0x008000;   // lime / green
    for (int j = 0; j < ChannelsOf(f); ++j)
        if (f.states[j] == 2)
            colour = selected ? 0x0000FF : 0x000080;           // red / maroon
    if (f.states[0] == 1)
        colour = selected ? 0xFFFF00 : 0xFF0000;               // aqua / blue
    return colour;
}

int FirstState(const FixtureRecord &f)
{
    // The first non-zero state stands for the whole fixture; 0 when all are 0.
    for (int j = 0; j < ChannelsOf(f); ++j)
        if (f.states[j] != 0)
            return f.states[j];
    return 0;
}

bool AnyChannelInState(std::uint8_t state)
{
    for (int i = 0; i < FixtureCount && i < static_cast<int>(Fixtures.size()); ++i) {
        const FixtureRecord &f = FixtureAt(i);
        for (int j = 0; j < ChannelsOf(f); ++j)
            if (f.states[j] == state)
                return true;
    }
    return false;
}

void RefreshMasterLinkActive()
{
    MasterLinkActive = AnyChannelInState(2) ? 1 : 0;
}

// ---- one channel of the selected fixture ---------------------------------------------------

void SetFixtureChannel(int j, int value)
{
    if (SettingChannel || !FixtureIndexValid(SelectedFixture))
        return;
    const int fi = SelectedFixture;
    FixtureRecord &F = FixtureAt(fi);
    if (j < 0 || j >= ChannelsOf(F) || F.start + j < 0 || F.start + j >= MaxChannels)
        return;
    ReentryGuard guard(SettingChannel);
    const std::uint8_t v = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    // Background play keeps the player off the output; playing means foreground play or a running
    // multi-sequence.
    const bool background = PlayInBackground.load() != 0;
    const bool playing = !background && (Playing.load() || MultiSeqRunning.load());
    const int c = F.start + j;
    const std::uint8_t state = F.states[j];

    // State 0: during foreground play the player owns it; in background play it goes into the
    // current scene's level for channel c without output; otherwise the output follows.
    if (state == 0) {
        if (playing)
            return;   // the player owns the channel
        if (background) {
            F.values[j] = v;
            Repaint(fi, j);
            if (SceneRecord *scene = CurrentSceneRecord())
                scene->levels[c] = v;
            PanelFollows(j, v);
            ShowModified = 1;
            return;
        }
        if (F.values[j] == v)
            return;
        F.values[j] = v;
        Repaint(fi, j);
        SetChannelLevel(c, v);
        PanelFollows(j, v);
        ShowModified = 1;
        return;
    }
    // Linked: followers move first, then the fixture itself, with output only outside background
    // play. While soloed and not playing, a linked channel falls to the manual branch and nobody
    // follows.
    if (state == 2 && (playing || !SoloOn)) {
        // Changes made while playing do not mark the show modified.
        if (!playing)
            ShowModified = 1;
        ApplyLinkRule(fi, j, v, background);
        OwnChange(fi, j, v, background, !background);
        return;
    }
    // Manual and held channels (and linked ones while soloed): the operator's own level.
    // The player never writes them, so they reach the output in background play too.
    OwnChange(fi, j, v, background, true);
}

// ---- channel states ------------------------------------------------------------------------

void ClickFixtureStates(int fixture, int kind)
{
    if (!FixtureIndexValid(fixture))
        return;
    FixtureRecord &f = FixtureAt(fixture);
    const int n = ChannelsOf(f);
    const int e = FirstState(f);
    // Kind 2: a fixture whose first state is 1 goes to 0 on every channel; otherwise every used
    // channel goes to 1 and unused ones keep theirs.
    if (kind == 2) {
        for (int j = 0; j < n; ++j)
            f.states[j] = e == 1 ? 0 : (f.used[j] ? 1 : f.states[j]);
    } else if (kind == 1) {
        // Kind 1 on a fixture already linked unlinks all its channels; otherwise LinkMode picks
        // the channels set to 2.
        if (e == 2) {
            for (int j = 0; j < n; ++j)
                f.states[j] = 0;
        } else {
            const ChannelRoles roles = RolesOf(f);
            const bool position[] = {roles.HasPanTilt(), roles.HasPanTilt(), roles.HasFine(), roles.HasFine()};
            const int channelOf[] = {roles.pan, roles.tilt, roles.panFine, roles.tiltFine};
            switch (LinkMode) {
            case LinkFull:
                for (int j = 0; j < n; ++j)
                    if (f.used[j])
                        f.states[j] = 2;
                // A full link resets this fixture's position offsets to 0.
                for (int s = 0; s < 4; ++s)
                    if (position[s])
                        PositionOffset(f, s) = 0;
                break;
            case LinkColorOnly:
                for (int j = 0; j < n; ++j)
                    if (f.used[j] && FunctionOf(f, j) == FunctionColor)
                        f.states[j] = 2;
                break;
            case LinkExPanTilt:
                for (int j = 0; j < n; ++j)
                    if (f.used[j] && roles.PositionSlot(j) < 0)
                        f.states[j] = 2;
                break;
            case LinkPanTiltOnly:
                for (int s = 0; s < 4; ++s)
                    if (position[s]) {
                        // The current position becomes the offset, so followers keep their
                        // distance: F linked at pan 40 and G at 70, then F moved to 50, sets G to
                        // 50 + 70 - 40 = 80.
                        PositionOffset(f, s) = f.values[channelOf[s]];
                        f.states[channelOf[s]] = 2;
                    }
                break;
            default:
                break;   // User Red Master edits the states in its own frame
            }
        }
    }
    RefreshMasterLinkActive();
}

void AllStatesOff(std::uint8_t state)
{
    // Every channel in the given state, on every fixture, returns to 0.
    for (int i = 0; i < FixtureCount && i < static_cast<int>(Fixtures.size()); ++i) {
        FixtureRecord &f = FixtureAt(i);
        for (int j = 0; j < ChannelsOf(f); ++j)
            if (f.states[j] == state)
                f.states[j] = 0;
    }
    RefreshMasterLinkActive();
}

void MasterGroupOff(int fixture)
{
    if (!FixtureIndexValid(fixture))
        return;
    const int type = FixtureAt(fixture).deviceType;
    // Unlinks every fixture sharing the clicked one's device type, not only the clicked fixture.
    for (int i = 0; i < FixtureCount; ++i) {
        FixtureRecord &f = FixtureAt(i);
        if (f.deviceType != type)
            continue;
        for (int j = 0; j < ChannelsOf(f); ++j)
            if (f.states[j] == 2)
                f.states[j] = 0;
    }
    RefreshMasterLinkActive();
}

void LoadUserMasterStates(int fixture)
{
    std::memset(UserMasterStates, 0, sizeof UserMasterStates);
    if (FixtureIndexValid(fixture))
        std::memcpy(UserMasterStates, FixtureAt(fixture).states, MaxFixtureChannels);
}

void ToggleUserMasterState(int channel)
{
    if (channel < 0 || channel >= MaxFixtureChannels)
        return;
    std::uint8_t &s = UserMasterStates[channel];
    // 2 goes to 0; 0, 1 and 4 go to 2; any other value stays.
    if (s == 2)
        s = 0;
    else if (s == 0 || s == 1 || s == 4)
        s = 2;
}

void ApplyUserMasterStates(int fixture)
{
    if (!FixtureIndexValid(fixture))
        return;
    FixtureRecord &f = FixtureAt(fixture);
    // Only the fixture's own channel count is copied; later entries keep their states.
    std::memcpy(f.states, UserMasterStates, static_cast<std::size_t>(ChannelsOf(f)));
    RefreshMasterLinkActive();
}

// ---- solo ----------------------------------------------------------------------------------

void SoloSwitchOn(int fixture)
{
    // A second call while on is ignored, so the saved counts are not replaced by the zeros.
    if (SoloOn || !FixtureIndexValid(fixture))
        return;
    SoloOn = 1;
    ApplyBlackOutLevels(false);
    EngineBusyGuard busy;
    auto &saved = SoloSavedCounts();
    saved.assign(static_cast<std::size_t>(FixtureCount), 0);
    for (int i = 0; i < FixtureCount; ++i) {
        saved[static_cast<std::size_t>(i)] = FixtureAt(i).channelCount;
        // A fixture is hidden by a channelCount of 0, which ChannelsOf and every loop here see as
        // no channels.
        if (i != fixture)
            FixtureAt(i).channelCount = 0;
    }
}

void SoloSwitchOff()
{
    if (!SoloOn)
        return;
    EngineBusyGuard busy;
    const auto &saved = SoloSavedCounts();
    for (int i = 0; i < FixtureCount; ++i) {
        FixtureRecord &f = FixtureAt(i);
        // A known device type takes its table count, clamped to 1..MaxFixtureChannels, not the
        // saved one.
        if (f.deviceType >= 0 && f.deviceType < DeviceTypeCount)
            f.channelCount = static_cast<std::uint8_t>(
                std::clamp<int>(DeviceTypes[static_cast<std::size_t>(f.deviceType)].channelCount, 1, MaxFixtureChannels));
        else if (i < static_cast<int>(saved.size()))
            f.channelCount = saved[static_cast<std::size_t>(i)];
    }
    SoloOn = 0;
}

void EndSolo()
{
    if (!SoloOn)
        return;
    SoloSwitchOff();
    // Unlike SoloSwitchOff, also tells the windows through soloEnded.
    if (FixtureAreaEvents().soloEnded)
        FixtureAreaEvents().soloEnded();
}

// ---- removal -------------------------------------------------------------------------------

bool RemoveFixture(int fixture)
{
    // Only access level 0 may remove a fixture.
    if (AccessLevel != 0 || !FixtureIndexValid(fixture))
        return false;
    if (!Ask("Remove this fixture,\r\nAre you sure?"))
        return false;
    // Solo ends first so channelCount is whole again and every channel of the fixture is freed
    // below.
    EndSolo();
    // The values editor's undo block names fixtures by index.
    UndoBlockValid = 0;
    // The fixture table and the channel maps the tick reads close up.
    HoldEngine hold;
    FixtureWindowHooks &windows = FixtureWindows();
    FixtureRecord &f = FixtureAt(fixture);
    if (windows.freePlanWidgets)
        windows.freePlanWidgets(fixture);
    f.planIcon = nullptr;
    f.planLabel = nullptr;
    for (int l = 0; l < ChannelsOf(f); ++l) {
        const int c = f.start + l;
        if (c < 0 || c >= MaxChannels)
            continue;
        // A channel with an off value other than -1 is set to it before being freed.
        if (ChannelOffValues[c] != -1)
            SetChannelLevel(c, static_cast<std::uint8_t>(std::clamp<int>(ChannelOffValues[c], 0, 255)));
        PhysMasterMap[c] = 255;
        // Groups forget the freed channel, so the next fixture placed there joins none.
        for (int g = 0; g < GroupCount && g < static_cast<int>(Groups.size()); ++g)
            Groups[static_cast<std::size_t>(g)].layers[0][c] = 0;
        FadeKind[c] = FadeJump;
        // The channel no longer belongs to a fixture: black-out leaves it alone.
        ChannelOffValues[c] = -1;
    }
    std::memset(f.states, 0, sizeof f.states);
    f.channelCount = 0;
    TDesign *panel = f.panel;
    bool shared = false;
    // A panel shared with another fixture is kept; only its last user frees it.
    for (int i = 0; i < FixtureCount; ++i)
        if (i != fixture && FixtureAt(i).panel == panel)
            shared = true;
    if (panel && !shared && windows.freePanel)
        windows.freePanel(panel);
    // Every later fixture moves down one index.
    Fixtures.erase(Fixtures.begin() + fixture);
    FixtureCount -= 1;

    // The maps still named the removed fixture and every later index was one off.
    BuildChannelMaps();
    // Plan widgets from the removed position on are tagged again with their new index.
    if (auto &setTag = FixtureAreaEvents().setPlanTag)
        for (int i = fixture; i < FixtureCount; ++i) {
            if (FixtureAt(i).planIcon)
                setTag(FixtureAt(i).planIcon, i);
            if (FixtureAt(i).planLabel)
                setTag(FixtureAt(i).planLabel, i);
        }
    if (ShowFileEvents().rebuildMasterChannelLists)
        ShowFileEvents().rebuildMasterChannelLists();
    // A selection now past the end moves to the first fixture, or to -1 when none is left.
    if (SelectedFixture >= FixtureCount)
        SelectedFixture = FixtureCount > 0 ? 0 : -1;
    RefreshMasterLinkActive();
    ShowModified = 1;
    return true;
}

// ---- clipboards ----------------------------------------------------------------------------

bool FixtureClipboardAllowed()
{
    // Needs access level 0 or 1, Playing clear and no linked channel.
    return AccessLevel <= 1 && !Playing.load() && !MasterLinkActive;
}

namespace {
// The common start of the clipboard commands: the fixtures go into the scene first.
bool ClipboardStart(int fixture)
{
    if (!FixtureClipboardAllowed())
        return false;
    FixturesToScene();
    // After the store, fails on a bad fixture index or when there is no current scene.
    return FixtureIndexValid(fixture) && CurrentSceneRecord() != nullptr;
}

// Clamps to the sequence's scenes: 0..5 in a 4-scene sequence becomes 0..3; an empty result has
// last < first.
SceneRange ClampedRange(SceneRange r, const SequenceRecord &seq)
{
    r.first = std::max(r.first, 0);
    r.last = std::min<int>(r.last, seq.sceneCount - 1);
    return r;
}
} // namespace

bool CopyFixtureScene(int fixture)
{
    if (!ClipboardStart(fixture))
        return false;
    const FixtureRecord &f = FixtureAt(fixture);
    // Type and count let Paste warn on another device and copy no more channels than both have.
    FixtureSceneClipboard.type = f.deviceType;
    FixtureSceneClipboard.count = ChannelsOf(f);
    std::memcpy(FixtureSceneClipboard.values, f.values, MaxFixtureChannels);
    return true;
}

bool PasteFixtureScene(int fixture)
{
    if (!ClipboardStart(fixture) || FixtureSceneClipboard.type < 0)
        return false;
    FixtureRecord &f = FixtureAt(fixture);
    if (FixtureSceneClipboard.type != f.deviceType && !Ask("Inserting SCENE from another device,\r\nAre You sure ?"))
        return false;
    // 12 copied channels onto an 8-channel fixture paste 8; only the fixture's values change.
    const int n = std::min(FixtureSceneClipboard.count, ChannelsOf(f));
    std::memcpy(f.values, FixtureSceneClipboard.values, static_cast<std::size_t>(n));
    ShowModified = 1;
    return true;
}

bool CopyFixtureSequence(int fixture, SceneRange range)
{
    if (!ClipboardStart(fixture))
        return false;
    const SequenceRecord &seq = *CurrentSequenceRecord();
    range = ClampedRange(range, seq);
    if (range.last < range.first)
        return false;
    const FixtureRecord &f = FixtureAt(fixture);
    // Stored channel by channel: with 4 scenes, channel 1 scene 2 is at index 1*4 + 2 = 6.
    const int scenes = range.last - range.first + 1;
    const int n = ChannelsOf(f);
    try {
        DeviceSequenceValues.assign(static_cast<std::size_t>(scenes) * static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc &) {
        // Nothing of the old clipboard's type or count changes when allocation fails.
        ShowFileEvents().memoryAllocationError();
        return false;
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < scenes; ++k) {
            const int c = f.start + i;
            // A missing scene or a channel past MaxChannels stores 0.
            const SceneRecord *scene = seq.scenes[range.first + k];
            DeviceSequenceValues[static_cast<std::size_t>(i * scenes + k)] =
                scene && c < MaxChannels ? scene->levels[c] : 0;
        }
    DeviceSequenceType = f.deviceType;
    DeviceSequenceSceneCount = scenes;
    DeviceSequenceRange = range;
    return true;
}

bool PasteFixtureSequence(int fixture, SceneRange range)
{
    if (!ClipboardStart(fixture) || DeviceSequenceType < 0 || DeviceSequenceSceneCount <= 0)
        return false;
    FixtureRecord &f = FixtureAt(fixture);
    if (DeviceSequenceType != f.deviceType && !Ask("Inserting SEQUENCE from another device,\r\nAre You sure ?"))
        return false;
    SequenceRecord &seq = *CurrentSequenceRecord();
    const int stored = DeviceSequenceSceneCount;
    // The channel count comes back from the vector size: 12 values over 4 scenes are 3 channels.
    const int sourceChannels = static_cast<int>(DeviceSequenceValues.size()) / stored;
    const int n = std::min(sourceChannels, ChannelsOf(f));
    for (int i = 0; i < n; ++i) {
        const int c = f.start + i;
        if (c >= MaxChannels)
            break;
        // Each channel reads its own run of stored values; a run that ends stops the channel.
        for (int j = std::max(range.first, 0), k = 0; j <= range.last && j < seq.sceneCount && k < stored; ++j, ++k) {
            SceneRecord *scene = seq.scenes[j];
            if (!scene)
                continue;
            scene->levels[c] = DeviceSequenceValues[static_cast<std::size_t>(i * stored + k)];
            // The fixture's own value follows only for the scene now shown.
            if (j == CurScene)
                f.values[i] = scene->levels[c];
        }
    }
    DeviceSequenceRange = range;
    ShowModified = 1;
    return true;
}

// ---- joystick ------------------------------------------------------------------------------

bool JoystickAxisValue(int pos, int min, int max, int &value)
{
    const long long range = static_cast<long long>(max) - min;
    // A range under 256 steps cannot map onto 0..255, so value is left unchanged and false
    // returned.
    if (range < 256)
        return false;
    // Integer steps of range / 256: min 0 and max 65535 give a step of 255, so pos 32768 gives
    // 128.
    value = static_cast<int>(std::clamp<long long>((static_cast<long long>(pos) - min) / (range / 256), 0, 255));
    return true;
}

// ---- position memory -----------------------------------------------------------------------

bool HasPanTiltFixture()
{
    for (int i = 0; i < FixtureCount && i < static_cast<int>(Fixtures.size()); ++i)
        if (RolesOf(FixtureAt(i)).HasPanTilt())
            return true;
    return false;
}

bool CreatePositionMemory()
{
    // Only one position memory exists; a second create is refused without a message.
    if (PositionMemoryPresent)
        return false;
    if (!HasPanTiltFixture()) {
        platform::ShowMessage(AppCaption, "You have no one Device with Pan/Tilt control");
        return false;
    }
    // It starts with one empty position scene.
    PositionScenes.assign(1, PositionScene{});
    PositionSceneCount = 1;
    PositionMemoryPresent = 1;
    ShowModified = 1;
    return true;
}

bool RemovePositionMemory()
{
    if (!Ask("Clear all Position Memory Assignment\r\nAre you sure ?"))
        return false;
    for (int s = 0; s < SequenceCount && s < MaxSequences; ++s) {
        SequenceRecord *seq = Sequences[static_cast<std::size_t>(s)];
        if (!seq)
            continue;
        for (int k = 0; k < seq->sceneCount && k < MaxScenes; ++k)
            if (seq->scenes[k])
                seq->scenes[k]->positionRef = 0;
    }
    PositionScenes.clear();
    PositionSceneCount = 0;
    PositionMemoryPresent = 0;
    ShowModified = 1;
    return true;
}

bool SetPositionReference(int number)
{
    SceneRecord *scene = CurrentSceneRecord();
    // The number must fit a byte, 0 to 255.
    if (!scene || number < 0 || number > 255)
        return false;
    scene->positionRef = static_cast<std::uint8_t>(number);
    ShowModified = 1;
    return true;
}
