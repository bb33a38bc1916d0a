// Pictures read from a path the operator or a show names: through the bounded reader, so
// a pipe, a folder or a device is refused at once instead of holding the program.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace platform {

// The largest picture file read: a bitmap of 4000 x 4000 pixels in 24 bits.
constexpr std::uint64_t PictureFileLimit = 64u << 20;

// Loads the picture in `path` into `image` (`format` as QImage::load takes it; null to
// tell the format from the bytes). False, with `image` untouched, when the file is not a
// regular file of at most PictureFileLimit bytes or holds no picture.
bool LoadImageFile(const std::string &path, QImage &image, const char *format = nullptr);

} // namespace platform
