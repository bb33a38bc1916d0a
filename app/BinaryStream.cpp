/*
 * Implements the exact little-endian field reads and writes of BinaryStream on top of each
 * stream's ReadSome, WriteSome and Seek, and two streams: one over a growing byte vector and one
 * over a file descriptor. Typed reads go through Read, which checks Remaining before moving any
 * byte, so a short stream throws StreamError instead of giving partial data. The file stream keeps
 * pos_ and size_ itself and uses one buffer both for read-ahead and for bytes waiting to be
 * written. Waiting bytes reach the file through WritePending, which ReadSome, a write that does
 * not follow them, a Seek away from their end, Flush and the destructor call.
 */
#include "BinaryStream.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void BinaryStream::Read(void *buf, std::size_t n)
{
    // A zero-length read succeeds even at the end of the stream, before Remaining is asked.
    if (n == 0)
        return;
    // The size check comes first, so a short stream throws without moving the position: e.g. 3
    // bytes left and n = 4 throws at once. A ReadSome that gives fewer bytes than Remaining
    // promised also throws.
    if (Remaining() < static_cast<std::int64_t>(n) || ReadSome(buf, n) != n)
        throw StreamError("read past the end of the stream");
}

void BinaryStream::Write(const void *buf, std::size_t n)
{
    // For FileStream a buffered write counts as taken here, so a disk failure shows only later, at
    // Flush.
    if (n != 0 && WriteSome(buf, n) != n)
        throw StreamError("stream write failed");
}

void BinaryStream::Skip(std::int64_t n)
{
    // Skipping exactly to the end is allowed; negative skips and skips past the end throw.
    if (n < 0 || Remaining() < n)
        throw StreamError("seek past the end of the stream");
    Seek(Position() + n);
}

std::uint8_t BinaryStream::ReadU8()
{
    std::uint8_t v;
    Read(&v, 1);
    return v;
}

std::uint16_t BinaryStream::ReadU16()
{
    std::uint8_t b[2];
    Read(b, 2);
    // Bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t BinaryStream::ReadU32()
{
    std::uint8_t b[4];
    Read(b, 4);
    // Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more does not
    // shift into an int's sign bit.
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

float BinaryStream::ReadF32()
{
    std::uint32_t bits = ReadU32();
    float f;
    // The four bytes are the float's bit pattern, copied and not converted.
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string BinaryStream::ReadShortString()
{
    // The length byte allows 0 to 255 characters; ReadChars throws if fewer remain.
    std::size_t n = ReadU8();
    return ReadChars(n);
}

std::string BinaryStream::ReadChars(std::size_t n)
{
    std::string s(n, '\0');
    Read(s.data(), n);
    return s;
}

void BinaryStream::WriteU16(std::uint16_t v)
{
    std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Write(b, 2);
}

void BinaryStream::WriteU32(std::uint32_t v)
{
    std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Write(b, 4);
}

void BinaryStream::WriteF32(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteU32(bits);
}

void BinaryStream::WriteShortString(const std::string &s, std::size_t maxLen)
{
    // The stored length is the smallest of size, maxLen and 255, so a longer string is cut: e.g.
    // 300 characters with maxLen 20 write the byte 20 and the first 20 characters.
    std::size_t n = std::min({s.size(), maxLen, std::size_t(255)});
    WriteU8(static_cast<std::uint8_t>(n));
    Write(s.data(), n);
}

std::size_t MemoryStream::ReadSome(void *buf, std::size_t n)
{
    // After a Seek past the end, left is negative and nothing is read.
    std::int64_t left = Size() - pos_;
    if (left <= 0)
        return 0;
    if (static_cast<std::int64_t>(n) > left)
        n = static_cast<std::size_t>(left);
    std::memcpy(buf, data_.data() + pos_, n);
    pos_ += static_cast<std::int64_t>(n);
    return n;
}

std::size_t MemoryStream::WriteSome(const void *buf, std::size_t n)
{
    std::size_t end = static_cast<std::size_t>(pos_) + n;
    // A write after a seek past the end grows the vector; the gap is filled with zeros by resize.
    if (end > data_.size())
        data_.resize(end);
    std::memcpy(data_.data() + pos_, buf, n);
    pos_ = static_cast<std::int64_t>(end);
    return n;
}

void MemoryStream::Seek(std::int64_t pos)
{
    // Positions past the end are accepted; only negative ones throw.
    if (pos < 0)
        throw StreamError("seek before the start of the stream");
    pos_ = pos;
}

FileStream::FileStream(const std::string &path, Mode mode, std::uint64_t readLimit)
{
    if (mode == ReadOnly) {
        platform::ReadStatus status;
        std::uint64_t size = 0;
        // The size is fixed here, so later Remaining checks cost no system call.
        fd_ = platform::OpenFileForReading(path, readLimit, status, size);
        if (fd_ < 0)
            throw StreamError((status == platform::ReadStatus::TooLarge     ? "too large: "
                               : status == platform::ReadStatus::NotRegular ? "not a file: "
                                                                            : "cannot open ") +
                              path);
        size_ = static_cast<std::int64_t>(size);
        // A small file gets a buffer of its size plus one byte: e.g. a 100-byte file gets 101
        // bytes instead of BufferSize.
        bufCap_ = std::min<std::size_t>(BufferSize, static_cast<std::size_t>(size_) + 1);
    } else {
        // O_TRUNC empties an existing file, so size_ starts at 0 and grows only through writes.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw StreamError("cannot open " + path);
        bufCap_ = BufferSize;
    }
    buf_.reset(new std::uint8_t[bufCap_]);
}

FileStream::~FileStream()
{
    WritePending();
    ::close(fd_);
}

bool FileStream::WritePending()
{
    if (!pending_)
        return true;
    std::size_t done = 0;
    while (done < bufLen_) {
        // pwrite at bufStart_ writes at the buffer's own offset, whatever pos_ is now.
        ssize_t w = ::pwrite(fd_, buf_.get() + done, bufLen_ - done, static_cast<off_t>(bufStart_ + done));
        // An interrupted call is retried; zero or another error ends the loop with a shortfall.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<std::size_t>(w);
    }
    const bool ok = done == bufLen_;
    // The buffer is emptied whether or not every byte was written, so one failure is reported
    // once.
    pending_ = false;
    bufLen_ = 0;
    return ok;
}

std::size_t FileStream::ReadSome(void *buf, std::size_t n)
{
    // Waiting bytes are written first so the buffer can be reused for read-ahead.
    if (pending_ && !WritePending())
        return 0;
    auto *out = static_cast<std::uint8_t *>(buf);
    std::size_t got = 0;
    while (got < n && pos_ < size_) {
        // Bytes already in the buffer, read ahead or just written, are served without a system
        // call.
        if (pos_ >= bufStart_ && pos_ < bufStart_ + static_cast<std::int64_t>(bufLen_)) {
            const std::size_t at = static_cast<std::size_t>(pos_ - bufStart_);
            const std::size_t k = std::min(n - got, bufLen_ - at);
            std::memcpy(out + got, buf_.get() + at, k);
            got += k;
            pos_ += static_cast<std::int64_t>(k);
            continue;
        }
        // Large reads go straight into the caller's memory; small ones refill the buffer.
        const bool direct = n - got >= bufCap_;
        std::uint8_t *into = direct ? out + got : buf_.get();
        // A refill reads a whole buffer at pos_: e.g. a 4-byte field at offset 0 of a 3 MiB file
        // reads the first MiB, and the next fields come from memory.
        const std::size_t want = direct ? n - got : bufCap_;
        ssize_t r = ::pread(fd_, into, want, static_cast<off_t>(pos_));
        if (r < 0 && errno == EINTR)
            continue;
        // End of file or an error returns a short count, which Read turns into StreamError.
        if (r <= 0)
            break;
        if (direct) {
            got += static_cast<std::size_t>(r);
            pos_ += r;
        } else {
            // The loop goes round again and the first branch copies from the refilled buffer.
            bufStart_ = pos_;
            bufLen_ = static_cast<std::size_t>(r);
        }
    }
    return got;
}

std::size_t FileStream::WriteSome(const void *buf, std::size_t n)
{
    const auto *in = static_cast<const std::uint8_t *>(buf);
    // Bytes read ahead are dropped; pending bytes are joined when this write follows them.
    if (!pending_ || pos_ != bufStart_ + static_cast<std::int64_t>(bufLen_) || bufLen_ + n > bufCap_) {
        // Earlier bytes could not be written, so nothing of this write is taken.
        if (!WritePending())
            return 0;
        bufLen_ = 0;
        // The buffer now starts at the write position; read-ahead bytes are dropped.
        bufStart_ = pos_;
    }
    // A write at least as large as the buffer goes straight to the file, the buffer having been
    // emptied above.
    if (n >= bufCap_) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(pos_));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += static_cast<std::size_t>(w);
            pos_ += w;
        }
        // size_ follows the furthest byte written, so Remaining stays right.
        size_ = std::max(size_, pos_);
        return done;
    }
    // A small write only fills the buffer and moves pos_; the file sees it at a later flush point.
    std::memcpy(buf_.get() + bufLen_, in, n);
    bufLen_ += n;
    pending_ = true;
    pos_ += static_cast<std::int64_t>(n);
    size_ = std::max(size_, pos_);
    return n;
}

void FileStream::Seek(std::int64_t pos)
{
    // Positions past size_ are accepted; reads there return nothing.
    if (pos < 0)
        throw StreamError("seek failed");
    // A seek away from the end of pending bytes writes them first.
    if (pending_ && pos != bufStart_ + static_cast<std::int64_t>(bufLen_) && !WritePending())
        throw StreamError("write failed");
    pos_ = pos;
}

void FileStream::Flush()
{
    // Unlike the destructor, Flush turns a failed write into StreamError.
    if (!WritePending())
        throw StreamError("flush failed");
}
