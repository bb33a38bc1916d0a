/*
 * Encodes a 24-bit BGR frame buffer as JPEG bytes in memory with libjpeg, then writes those bytes
 * to disk. EncodeJpeg sets up two custom managers before calling Compress. The destination manager
 * flushes a fixed staging buffer into a MemoryStream. The error manager formats libjpeg's message
 * and longjmps back into Compress, which then returns false. Compress swaps each row from BGR to
 * RGB before handing it to the library. SaveJpegFile encodes first and passes the finished bytes
 * to FileWriter through a temporary path; WithJpegExtension gives a chosen name the .jpg ending.
 */
#include "JpegFile.h"
#include "platform/Files.h"

#include "PatchLoader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {
// Size of the destination's staging buffer; every flush of a full buffer writes exactly this many
// bytes.
constexpr std::size_t ChunkSize = 16384;

// The base member comes first so the jpeg_error_mgr pointer libjpeg holds can be cast back to the
// whole struct; back is the jump target set in Compress and message receives the error text.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's exit handler: it formats the pending error into message, then jumps back to
// the setjmp in Compress, so control never returns to the library.
void ErrorExit(j_common_ptr info)
{
    auto *e = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->back, 1);
}

// Warnings and trace messages are dropped rather than printed.
void NoOutput(j_common_ptr) {}

// Destination manager: the compressed bytes go into a memory stream, one chunk at a time.
struct Destination {
    // The base member must be first: libjpeg is handed &base as info->dest and every callback
    // casts that pointer back to Destination.
    jpeg_destination_mgr base;
    MemoryStream *stream;
    JOCTET buffer[ChunkSize];
};

// Called from jpeg_start_compress: it offers the library the whole empty buffer.
void InitDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = ChunkSize;
}

// libjpeg calls this only when the buffer is full and ignores free_in_buffer here, so all
// ChunkSize bytes are written. A short write raises JERR_FILE_WRITE through ErrorExit. Returning
// TRUE means output never suspends.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    if (d->stream->WriteSome(d->buffer, ChunkSize) != ChunkSize)
        ERREXIT(info, JERR_FILE_WRITE);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = ChunkSize;
    return TRUE;
}

// Called from jpeg_finish_compress to flush the partly filled tail. For example, with 1000 bytes
// still free, ChunkSize - 1000 = 15384 bytes are written.
void TermDestination(j_compress_ptr info)
{
    auto *d = reinterpret_cast<Destination *>(info->dest);
    const std::size_t n = ChunkSize - d->base.free_in_buffer;
    if (n > 0 && d->stream->WriteSome(d->buffer, n) != n)
        ERREXIT(info, JERR_FILE_WRITE);
}

// Runs the compression; returns false after a longjmp from the error handler. Kept apart
// so that no object with a destructor lives between setjmp and longjmp.
bool Compress(jpeg_compress_struct &info, ErrorManager &err, Destination &dest, const FrameBuffer &picture,
              int quality, JSAMPLE *row)
{
    // A nonzero result means ErrorExit jumped back here after a libjpeg error.
    if (setjmp(err.back))
        return false;
    // Creation clears every field but the error manager: the destination comes after.
    jpeg_create_compress(&info);
    info.dest = &dest.base;
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    // Three samples per pixel, matching the width*3 row buffer that EncodeJpeg allocates.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int w = picture.width();
    while (info.next_scanline < info.image_height) {
        const uchar *src = picture.constScanLine(int(info.next_scanline));
        for (int x = 0; x < w; ++x) {
            // The frame buffer stores bytes as B,G,R while libjpeg is told JCS_RGB, so the first
            // and third bytes of each pixel trade places.
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}
} // namespace

bool EncodeJpeg(const FrameBuffer &picture, int quality, MemoryStream &out, std::string &error)
{
    // Only BGR888 is accepted because Compress reads exactly three bytes per pixel in that order.
    if (picture.isNull() || picture.format() != QImage::Format_BGR888) {
        error = "no picture";
        return false;
    }
    std::vector<JSAMPLE> row(std::size_t(picture.width()) * 3);
    // Kept on the heap because the struct holds the whole 16 KiB staging buffer.
    auto dest = std::make_unique<Destination>();
    dest->base.init_destination = InitDestination;
    dest->base.empty_output_buffer = EmptyOutputBuffer;
    dest->base.term_destination = TermDestination;
    dest->stream = &out;
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    // Set after jpeg_std_error, which would otherwise install the library's default exit and
    // output handlers.
    err.base.error_exit = ErrorExit;
    err.base.output_message = NoOutput;
    const bool ok = Compress(info, err, *dest, picture, quality, row.data());
    // ErrorExit has already filled message before its jump.
    if (!ok)
        error = err.message;
    info.dest = nullptr;
    // Runs on both the success and the error path and releases the library's working memory; the
    // Destination is freed by its unique_ptr.
    jpeg_destroy_compress(&info);
    return ok;
}

bool SaveJpegFile(const std::string &path, const FrameBuffer &picture, std::string &error)
{
    MemoryStream compressed;
    // Encoding completes before any file is touched, so a failed encode writes nothing.
    if (!EncodeJpeg(picture, VisualiserJpegQuality, compressed, error))
        return false;
    platform::NoteWriteError(0);
    // FileWriter hands the callback a temporary path. The callback fails if the file cannot be
    // opened, the write is short, or the close fails; fclose runs even after a short write.
    const bool written = FileWriter()(path, [&](const std::string &temp) {
        std::FILE *f = std::fopen(temp.c_str(), "wb");
        if (!f)
            return false;
        const auto &bytes = compressed.Data();
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return (std::fclose(f) == 0) && ok;
    });
    if (!written)
        error = platform::LastWriteError();
    return written;
}

// Replaces an extension only when the last dot comes after the last slash. For example, "a/b.png"
// becomes "a/b.jpg", "d.v/pic" becomes "d.v/pic.jpg" and "pic" becomes "pic.jpg".
std::string WithJpegExtension(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    const auto point = path.find_last_of('.');
    if (point != std::string::npos && (slash == std::string::npos || point > slash))
        return path.substr(0, point) + ".jpg";
    return path + ".jpg";
}
