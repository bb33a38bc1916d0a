// The media player's waits and texts that need no widgets: the show core's play-list
// runner and the media file check use them; the player itself is in MediaPlayer.cpp.
#include "MediaPlayer.h"

#include "EventPump.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <thread>

namespace platform {

namespace {
int waitsUnderWay = 0;
}

bool WaitProcessing(const std::function<bool()> &done, int timeoutMs)
{
    struct Count {
        Count() { ++waitsUnderWay; }
        ~Count() { --waitsUnderWay; }
    } count;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ProcessPendingEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DeleteAfterWaits(QObject *object)
{
    if (waitsUnderWay == 0) {
        delete object;
        return;
    }
    // Looked at again from the event loop, unless someone else deletes it first.
    QTimer::singleShot(10, QCoreApplication::instance(), [later = QPointer<QObject>(object)] {
        if (later)
            DeleteAfterWaits(later.data());
    });
}

bool WaitUntilOpen(MediaPlayer &player, int timeoutMs)
{
    WaitProcessing(
        [&player] {
            const MediaStatus s = player.Status();
            return s == MediaStatus::Loaded || s == MediaStatus::EndOfMedia || s == MediaStatus::Invalid ||
                   player.ErrorNumber() != 0;
        },
        timeoutMs);
    return player.Status() == MediaStatus::Loaded || player.Status() == MediaStatus::EndOfMedia;
}

bool OpenAndWait(MediaPlayer &player, const std::string &pathOrUrl, int timeoutMs)
{
    player.Open(pathOrUrl);
    return WaitUntilOpen(player, timeoutMs);
}

std::string MediaErrorText(const MediaPlayer &player)
{
    return "Error " + std::to_string(player.ErrorNumber()) + ": " + player.ErrorText();
}

} // namespace platform
