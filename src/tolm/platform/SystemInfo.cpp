/*
 * Fills caller buffers with the kernel and SDL versions through snprintf, and keeps SDL's video
 * and audio driver names in fixed static arrays. NoteDriverNames must run beforehand so that the
 * getters have something to return.
 */
#include "platform/SystemInfo.h"

#include <SDL.h>
#include <cstdio>
#include <sys/utsname.h>

namespace Platform {

namespace {

// As NoteDriverNames found them.
char videoDriver[64];
char audioDriver[64];

// Writes an empty string when the subsystem is not initialised, and cuts a name to 63 characters.
void NoteDriverName(char (&to)[64], Uint32 subsystem, const char* (*currentDriver)())
{
    const char* name = SDL_WasInit(subsystem) ? currentDriver() : nullptr;
    std::snprintf(to, sizeof to, "%s", name ? name : "");
}

} // namespace

void KernelVersionText(char* text, size_t length)
{
    utsname names = {};
    // With no room even for the terminator, nothing is written; if uname fails the text stays
    // empty.
    if (length == 0) {
        return;
    }
    text[0] = '\0';
    if (uname(&names) == 0) {
        std::snprintf(text, length, "%s %s %s %s", names.sysname, names.release, names.version, names.machine);
    }
}

void SdlVersionText(char* text, size_t length)
{
    SDL_version version;
    SDL_GetVersion(&version);
    std::snprintf(text, length, "%d.%d.%d", version.major, version.minor, version.patch);
}

void NoteDriverNames()
{
    NoteDriverName(videoDriver, SDL_INIT_VIDEO, SDL_GetCurrentVideoDriver);
    NoteDriverName(audioDriver, SDL_INIT_AUDIO, SDL_GetCurrentAudioDriver);
}

const char* VideoDriverName()
{
    return videoDriver;
}

const char* AudioDriverName()
{
    return audioDriver;
}

} // namespace Platform
