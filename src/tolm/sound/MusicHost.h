// What the music manager asks of the application: the music interface it plays through and a message box
// for the file it cannot read. The application implements it; the music manager uses the running one.
#pragma once

#include <cstdint>
#include <string>

namespace Tolm {

class MusicInterface;

class MusicHost
{
public:
    virtual ~MusicHost() = default;

    // Null while the application has no music.
    virtual MusicInterface* GetMusicInterface() = 0;
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;
};

// The running application; null while none runs.
inline MusicHost* gMusicHost = nullptr;

} // namespace Tolm
