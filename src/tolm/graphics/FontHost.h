// What fonts ask of the application that loads them: its shared images and copies of images, and where
// their errors go. The application implements it; fonts made without one take the running application's.
#pragma once

#include "graphics/SharedImage.h"

#include <memory>
#include <string>

namespace Tolm {

class Image;
class MemoryImage;

class FontHost
{
public:
    virtual ~FontHost() = default;

    virtual void ShowErrorPopup(const std::string& text) = 0;
    virtual void WriteErrorLog(const std::string& text) = 0;
    virtual SharedImageHandle GetSharedImage(const std::string& file, const std::string& variant, bool* isNew) = 0;
    virtual std::unique_ptr<MemoryImage> CopyImage(Image* image) = 0;
};

// The running application; null while none runs.
inline FontHost* gFontHost = nullptr;

} // namespace Tolm
