/*
 * Decodes a picture from bytes read through the bounded reader, at most PictureFileLimit bytes.
 */
#include "ImageFile.h"
#include "Files.h"

namespace platform {

bool LoadImageFile(const std::string &path, QImage &image, const char *format)
{
    std::string bytes;
    if (ReadFileBounded(path, PictureFileLimit, bytes) != ReadStatus::Ok)
        return false;
    QImage read;
    if (!read.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), qsizetype(bytes.size()), format) || read.isNull())
        return false;
    // Assigned only after a successful decode, so on failure `image` keeps its old picture.
    image = std::move(read);
    return true;
}

} // namespace platform
