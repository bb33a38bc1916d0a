/*
 * Provides mono PCM capture from either a system input device, through Qt Multimedia, or a WAV
 * file, behind one device list. A process-wide DeviceSource decides whether names and formats come
 * from a fake list or from the system, and whether Start reads a file. It is guarded by its mutex
 * and first filled from BRTV_WAVE_IN. WaveIn::Start builds a Worker whose QObject context lives on
 * a thread of its own; setup and teardown run there through blocking queued calls, and the bytes
 * that arrive are cut into pieces of bufferBytes for the handler. A file capture is fed either by
 * a 10 ms timer that follows elapsed time, or one buffer per StepWaveIn call.
 */
#include "WaveIn.h"
#include "Files.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// While set, fake replaces the system device list. A non-empty wavePath makes Start read that file
// instead of opening a device, and paced chooses timer feeding. fileCapture lets StepWaveIn reach
// the running file capture; Stop clears it.
struct DeviceSource {
    std::mutex mutex;
    std::optional<std::vector<FakeWaveInDevice>> fake;
    std::string wavePath;
    bool paced = false;
    WaveIn::Worker *fileCapture = nullptr;   // the capture that reads the file
};

void FromEnvironment(DeviceSource &s);

// call_once reads the environment exactly once, on first use, before any caller can take the
// mutex.
DeviceSource &Source()
{
    static DeviceSource s;
    static std::once_flag once;
    std::call_once(once, [] { FromEnvironment(s); });
    return s;
}

// The channel count is always one, and any bit depth other than 16 becomes unsigned 8-bit.
QAudioFormat ToQt(const WaveInFormat &f)
{
    QAudioFormat q;
    q.setSampleRate(f.rate);
    q.setChannelCount(1);
    q.setSampleFormat(f.bits == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return q;
}

// An index outside Qt's current input list gives nullopt rather than a device.
std::optional<QAudioDevice> SystemDevice(int device)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (device < 0 || device >= inputs.size())
        return std::nullopt;
    return inputs[device];
}

// The top byte is widened before its 24-bit shift so that a byte of 0x80 or more cannot reach the
// sign bit of int; bytes 44 AC 00 00 give 44100.
std::uint32_t Le32(const std::uint8_t *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool TableRate(int rate)
{
    return rate == 44100 || rate == 22050 || rate == 11025;
}

// BRTV_WAVE_IN: a WAV file as the only capture device, played in real time.
void FromEnvironment(DeviceSource &s)
{
    // An unset or empty variable leaves every field of the source untouched.
    const char *path = std::getenv("BRTV_WAVE_IN");
    if (!path || !*path)
        return;
    std::string error;
    const std::optional<WaveData> wave = ReadWaveFile(path, error);
    if (!wave) {
        std::fprintf(stderr, "BRTV_WAVE_IN: %s\n", error.c_str());
        return;
    }
    const std::string name = path;
    // The name is "WAV " plus the text after the last slash; without a slash, npos + 1 wraps to 0
    // and the whole path is kept ("/tmp/beat.wav" gives "WAV beat.wav"). The device offers just
    // the file's own format.
    s.fake = std::vector<FakeWaveInDevice>{{"WAV " + name.substr(name.find_last_of('/') + 1), {wave->format}}};
    s.wavePath = path;
    s.paced = true;
}

} // namespace

// Reads the variable again, under the lock; when it is unset, earlier settings stay.
void ReadWaveInEnvironment()
{
    DeviceSource &s = Source();
    std::lock_guard<std::mutex> lock(s.mutex);
    FromEnvironment(s);
}

// A fake list, even an empty one, wins over the system list; the lock is dropped before Qt is
// asked.
std::vector<std::string> WaveInDevices()
{
    {
        std::lock_guard<std::mutex> lock(Source().mutex);
        if (Source().fake) {
            std::vector<std::string> names;
            for (const FakeWaveInDevice &d : *Source().fake)
                names.push_back(d.name);
            return names;
        }
    }
    std::vector<std::string> names;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        names.push_back(d.description().toStdString());
    return names;
}

// For a fake device the format must match one of that device's entries exactly.
bool WaveInSupports(int device, const WaveInFormat &format)
{
    {
        std::lock_guard<std::mutex> lock(Source().mutex);
        if (Source().fake) {
            const auto &list = *Source().fake;
            if (device < 0 || device >= static_cast<int>(list.size()))
                return false;
            const auto &formats = list[static_cast<std::size_t>(device)].formats;
            return std::find(formats.begin(), formats.end(), format) != formats.end();
        }
    }
    const std::optional<QAudioDevice> d = SystemDevice(device);
    return d && d->isFormatSupported(ToQt(format));
}

void SetFakeWaveInDevices(std::vector<FakeWaveInDevice> devices)
{
    std::lock_guard<std::mutex> lock(Source().mutex);
    Source().fake = std::move(devices);
}

void UseSystemWaveInDevices()
{
    std::lock_guard<std::mutex> lock(Source().mutex);
    Source().fake.reset();
}

// About twelve minutes of CD sound: more than a beat test ever plays.
constexpr std::uint64_t WaveFileLimit = 128u << 20;

// Reads at most WaveFileLimit bytes, so any failed or oversized read reports "Can't open". Chunks
// are then walked from offset 12: each has an 8-byte id and length, and the walk stops at the
// first data chunk that follows a fmt chunk.
std::optional<WaveData> ReadWaveFile(const std::string &path, std::string &error)
{
    std::string all;
    if (ReadFileBounded(path, WaveFileLimit, all) != ReadStatus::Ok) {
        error = "Can't open " + path;
        return std::nullopt;
    }
    const auto *p = reinterpret_cast<const std::uint8_t *>(all.data());
    const std::size_t size = static_cast<std::size_t>(all.size());
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        error = "Not a WAV file";
        return std::nullopt;
    }
    WaveData wave;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = Le32(p + at + 4);
        const std::uint8_t *body = p + at + 8;
        const std::size_t left = size - at - 8;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            // Tag, channels, rate and bits sit at offsets 0, 2, 4 and 14 of the body, so 16 bytes
            // must be present.
            if (length < 16 || left < 16) {
                error = "Truncated WAV format";
                return std::nullopt;
            }
            const int tag = Le16(body), channels = Le16(body + 2), bits = Le16(body + 14);
            const int rate = static_cast<int>(Le32(body + 4));
            if (tag != 1 || channels != 1 || (bits != 8 && bits != 16) || !TableRate(rate)) {
                error = "Only mono 8 or 16 bit PCM at 11025, 22050 or 44100 Hz";
                return std::nullopt;
            }
            wave.format = WaveInFormat{rate, bits};
            haveFormat = true;
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            if (!haveFormat) {
                error = "WAV data before its format";
                return std::nullopt;
            }
            // A data chunk cut short by the end of the file is still taken, with the bytes that
            // are there.
            const std::size_t n = std::min<std::size_t>(length, left);
            wave.bytes.assign(body, body + n);
            return wave;
        }
        // A chunk that claims more than is left ends the walk: at 36 with a length of 100 and 50
        // bytes left, the file counts as "without data".
        if (length > left)
            break;
        // Chunks of odd length carry one pad byte, so a length of 5 advances by 14.
        at += 8 + length + (length & 1);
    }
    error = "WAV file without data";
    return std::nullopt;
}

// The worker: a thread with an object living on it that owns the audio source or the
// file reader, and cuts what they deliver into whole buffers.
struct WaveIn::Worker {
    QThread thread;
    QObject *context = nullptr;   // lives on `thread`
    WaveBufferHandler handler;
    int bufferBytes = 0;
    // Holds the bytes that arrived but do not yet make a whole buffer.
    std::vector<std::uint8_t> pending;
    // Set by Stop so that any later Feed hands nothing more to the handler.
    bool stopping = false;   // worker thread only

    // Set only for a device capture, and the next four fields only for a file capture.
    QAudioSource *source = nullptr;
    QIODevice *io = nullptr;

    std::optional<WaveData> file;
    std::size_t filePos = 0;
    QTimer *pacer = nullptr;
    QElapsedTimer clock;

    // Hands out every whole buffer in order and keeps the rest, erasing once at the end. With
    // bufferBytes 100, 30 pending and 250 arriving, the handler gets two calls and 80 bytes stay.
    void Feed(const std::uint8_t *data, std::size_t n)
    {
        pending.insert(pending.end(), data, data + n);
        std::size_t at = 0;
        while (!stopping && pending.size() - at >= static_cast<std::size_t>(bufferBytes)) {
            handler(pending.data() + at, bufferBytes);
            at += static_cast<std::size_t>(bufferBytes);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void FeedFile(std::size_t n)
    {
        // Clamps to what is left of the file, so once the file is used up zero bytes are fed.
        n = std::min(n, file->bytes.size() - filePos);
        const std::size_t from = filePos;
        filePos += n;
        Feed(file->bytes.data() + from, n);
    }

    // On the worker thread.
    template <typename F>
    void Run(F f)
    {
        // The caller waits until f has finished on the worker thread; as with any blocking queued
        // call, calling this from that thread itself would deadlock.
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
    }
};

WaveIn::WaveIn() = default;

WaveIn::~WaveIn()
{
    Stop();
}

bool WaveIn::Start(int device, const WaveInFormat &format, int bufferBytes, WaveBufferHandler handler,
                   std::string &error)
{
    // Stopping first keeps at most one worker per WaveIn.
    Stop();
    std::string path;
    bool paced = false;
    {
        std::lock_guard<std::mutex> lock(Source().mutex);
        path = Source().wavePath;
        paced = Source().paced;
    }
    auto w = std::make_unique<Worker>();
    w->handler = std::move(handler);
    // A size of 0 would keep the loop in Feed from ever ending.
    w->bufferBytes = std::max(bufferBytes, 1);
    if (!path.empty()) {
        // The file is read again on each Start and must have exactly the requested format.
        w->file = ReadWaveFile(path, error);
        if (!w->file)
            return false;
        if (!(w->file->format == format)) {
            error = "The file's format differs from the capture format";
            return false;
        }
    }
    w->context = new QObject;
    // Moved onto the worker thread so that the children created in Run live there; the finished
    // connection deletes the context, and those children with it, on that thread.
    w->context->moveToThread(&w->thread);
    QObject::connect(&w->thread, &QThread::finished, w->context, &QObject::deleteLater);
    w->thread.start();

    bool ok = true;
    Worker *raw = w.get();
    // ok and error can be captured by reference because Run blocks until the lambda returns.
    w->Run([raw, device, format, paced, &ok, &error] {
        if (raw->file) {
            // An unpaced file capture sets up nothing; its data comes only through StepWaveIn.
            if (paced) {
                raw->pacer = new QTimer(raw->context);
                raw->pacer->setInterval(10);
                raw->clock.start();
                const std::size_t bytesPerMs = static_cast<std::size_t>(format.rate) * (format.bits / 8);
                QObject::connect(raw->pacer, &QTimer::timeout, raw->context, [raw, bytesPerMs] {
                    // Due bytes are elapsed ms times the bytes per second, over 1000. At 22050 Hz
                    // and 16 bits that is 44100 per second, so after 250 ms 11025 bytes are due;
                    // late ticks catch up in one feed.
                    const std::size_t due = static_cast<std::size_t>(raw->clock.elapsed()) * bytesPerMs / 1000;
                    if (due > raw->filePos)
                        raw->FeedFile(due - raw->filePos);
                });
                raw->pacer->start();
            }
            return;
        }
        const std::optional<QAudioDevice> d = SystemDevice(device);
        if (!d) {
            error = "No such capture device";
            ok = false;
            return;
        }
        raw->source = new QAudioSource(*d, ToQt(format), raw->context);
        // Gives Qt's buffer twice the size of one handler buffer.
        raw->source->setBufferSize(raw->bufferBytes * 2);
        raw->io = raw->source->start();
        if (!raw->io) {
            error = "The capture device can't be opened (error " + std::to_string(int(raw->source->error())) + ")";
            delete raw->source;
            raw->source = nullptr;
            ok = false;
            return;
        }
        // readyRead delivers any amount; Feed regroups it into whole buffers.
        QObject::connect(raw->io, &QIODevice::readyRead, raw->context, [raw] {
            const QByteArray data = raw->io->readAll();
            raw->Feed(reinterpret_cast<const std::uint8_t *>(data.constData()), static_cast<std::size_t>(data.size()));
        });
    });
    // Held before ok is checked so that Stop can end the thread on failure as well.
    worker_ = std::move(w);
    if (!ok) {
        Stop();
        return false;
    }
    // Only file captures are registered, so StepWaveIn reaches the last one started.
    if (worker_->file) {
        std::lock_guard<std::mutex> lock(Source().mutex);
        Source().fileCapture = worker_.get();
    }
    return true;
}

void WaveIn::Stop()
{
    if (!worker_)
        return;
    {
        std::lock_guard<std::mutex> lock(Source().mutex);
        // Unregistered first, so StepWaveIn no longer finds this worker while it is torn down.
        if (Source().fileCapture == worker_.get())
            Source().fileCapture = nullptr;
    }
    Worker *raw = worker_.get();
    raw->Run([raw] {
        raw->stopping = true;
        if (raw->pacer)
            raw->pacer->stop();
        if (raw->source) {
            raw->source->stop();
            delete raw->source;
            raw->source = nullptr;
            raw->io = nullptr;
        }
    });
    // The thread must have finished before the worker, and its QThread, can be destroyed.
    raw->thread.quit();
    raw->thread.wait();
    worker_.reset();
}

bool WaveIn::Running() const
{
    return worker_ != nullptr;
}

// Only the next Start sees the change; a running capture and the fake list are left as they are.
void SetWaveInFile(const std::string &path, bool paced)
{
    std::lock_guard<std::mutex> lock(Source().mutex);
    Source().wavePath = path;
    Source().paced = paced;
}

bool StepWaveIn()
{
    // The GUI thread starts and stops captures, so the capture cannot go away meanwhile.
    WaveIn::Worker *w;
    {
        std::lock_guard<std::mutex> lock(Source().mutex);
        w = Source().fileCapture;
    }
    // False when no file capture runs or its file is used up.
    if (!w || !w->file || w->filePos >= w->file->bytes.size())
        return false;
    const std::size_t n = static_cast<std::size_t>(w->bufferBytes);
    // Feeds one buffer and returns only after the handler has run; a short tail at the end of the
    // file stays pending.
    w->Run([w, n] { w->FeedFile(n); });
    return true;
}

} // namespace platform
