// The demo the application records or plays back, as the code below the application keeps in step with
// it: what comes into the program from outside (an HTTP transfer's result, the 3D capability test's
// verdict) is written into the demo while one is recorded and taken from it while one plays back, so a
// replay sees what the recorded run saw. The application implements it; the events' command numbers are
// in DemoEvents.h.
#pragma once

#include <cstdint>
#include <string>

namespace Tolm {

class Buffer;

class DemoStream
{
public:
    virtual ~DemoStream() = default;

    virtual bool IsPlayingDemo() const = 0;
    virtual bool IsRecordingDemo() const = 0;
    // Recorded while recording; replaced by the recorded value while playing back.
    virtual void SyncDemoString(std::string& text) = 0;
    virtual void SyncDemoByte(uint8_t& value) = 0;
    // The event stream: an event's payload is written into it after its header, and read from it once
    // its header has been read.
    virtual Buffer& GetDemoBuffer() = 0;
    // Writes the header of a long event of the command at this update.
    virtual void RecordDemoLongEvent(int command) = 0;
    // Whether the pending event is a long event of the command due at this update, its header read; it
    // stays pending until TakeDemoEvent. False once playback takes nothing more from the demo.
    virtual bool HasPendingDemoLongEvent(int command) = 0;
    // Takes the pending event: its header is read when needed and it counts as taken.
    virtual void TakeDemoEvent() = 0;
};

// The running application; null while none runs.
inline DemoStream* gDemoStream = nullptr;

} // namespace Tolm
