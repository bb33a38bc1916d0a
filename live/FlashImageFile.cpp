/*
 * Reads a stand-alone image file block by block. Open sizes the file with FlashImageBlocks and
 * opens a read-only stream. Next fills one ImageBlockSize block per call, and Left counts the
 * whole blocks after the current position.
 */
#include "FlashImageFile.h"

#include "FlashDownload.h"
#include "StandAloneImage.h"

#include "app/BinaryStream.h"

static_assert(std::tuple_size_v<FlashImageFile::Block> == ImageBlockSize);

// Far more records than the interface's memory takes.
constexpr std::uint64_t StandAloneImageLimit = 64u << 20;

FlashImageFile::FlashImageFile() = default;
FlashImageFile::~FlashImageFile() = default;

bool FlashImageFile::Open(const std::string &path)
{
    stream_.reset();
    blocks_ = FlashImageBlocks(path);
    if (blocks_ <= 0)
        return false;
    try {
        stream_ = std::make_unique<FileStream>(path, FileStream::ReadOnly, StandAloneImageLimit);
    } catch (const StreamError &) {
        stream_.reset();
    }
    return stream_ != nullptr;
}

bool FlashImageFile::Next(Block &block)
{
    if (!stream_)
        return false;
    block.fill(0);
    // A short last read leaves the rest of the block zero but reports failure.
    return stream_->ReadSome(block.data(), block.size()) == block.size();
}

std::int64_t FlashImageFile::Left() const
{
    return stream_ ? (stream_->Size() - stream_->Position()) / ImageBlockSize : 0;
}
