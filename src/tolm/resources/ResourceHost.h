// What the resource manager and the lookups by id ask of the application: its images and sounds, its own
// resource manager, and whether it plays sound at all. The application implements it; the lookups use the
// running one.
#pragma once

#include "graphics/FontHost.h"

#include <memory>
#include <string>

namespace Tolm {

class MemoryImage;
class ResourceManager;
class SoundManager;

class ResourceHost : public FontHost
{
public:
    virtual std::unique_ptr<MemoryImage> GetImage(const std::string& file, bool commitBits) = 0;
    // Null while the application has no sound.
    virtual SoundManager* GetSoundManager() = 0;
    virtual ResourceManager* GetResourceManager() = 0;
    // Set when the player turned sound off for the whole run.
    virtual bool NoSound() const = 0;
    virtual void PlaySample(int soundId) = 0;
};

// The running application; null while none runs.
inline ResourceHost* gResourceHost = nullptr;

} // namespace Tolm
