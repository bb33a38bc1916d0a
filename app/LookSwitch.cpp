#include "LookSwitch.h"

#include "LevelPipeline.h"

#include <cstring>

namespace {

int depth = 0;
std::uint8_t keptLevels[MaxChannels];

} // namespace

LookSwitch::LookSwitch()
{
    if (depth++ > 0)
        return;
    hold_.emplace();
    std::memcpy(keptLevels, DmxOutLevels, MaxChannels);
}

LookSwitch::~LookSwitch()
{
    if (--depth > 0)
        return;
    // Every channel, those the players write included: the engine may be paused next (a
    // play-list line waiting for its media), and the frames it sends meanwhile must show
    // the look the switch ended on, not the one it left. A running player or cross-fade
    // writes its own channels again before its next frame is built.
    std::memcpy(DmxOutLevels, keptLevels, MaxChannels);
    // hold_ goes last: the engine runs again with the levels in place.
}

bool LookSwitchOpen()
{
    return depth > 0;
}

std::uint8_t *WindowLevels()
{
    return depth > 0 ? keptLevels : DmxOutLevels;
}
