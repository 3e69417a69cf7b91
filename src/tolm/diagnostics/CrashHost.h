// What the crash report asks of the application it reports on. The upload, and the crash windows'
// process it is handed over to, need only what the report says of the product (CrashReportHost); the
// crash path needs the crashed application itself (CrashHost), which the application implements. The
// crash path calls it while the heap's lock may be held: what it asks before the crash windows are
// started reads what is settled before the crash, or writes into room made before it; the demo and the
// extra file, asked for after, may take the heap.
#pragma once

#include <map>
#include <string>

class SignalSafeText;

namespace Platform {
class Window;
}

namespace Tolm {

class CrashReportHost
{
public:
    virtual ~CrashReportHost() = default;

    virtual const std::string& ProductName() const = 0;
    virtual const std::string& ProductVersion() const = 0;
    // Extra form fields of the report's upload, one per entry (name, value).
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) = 0;
};

class CrashHost : public CrashReportHost
{
public:
    // Null before the application has made it. Only its desktop id is read, which never changes.
    virtual Platform::Window* GetMainWindow() = 0;
    virtual bool IsMainThread() const = 0;
    // The application's own lines of the report, written without the heap.
    virtual void AppendProgramInfo(SignalSafeText& text) = 0;

    virtual bool IsPlayingDemo() const = 0;
    virtual bool IsRecordingDemo() const = 0;
    // For a crash beside a main loop that did not stop: takes the demo being recorded. True when nothing
    // was recorded since the loop's current step began, so that no record is half written; from then on
    // a thread other than the crashing one that starts to record stops for good instead.
    virtual bool TakeDemoForCrash() = 0;
    // The crash's filler event, so that the demo plays to the moment of the crash, then the demo file.
    // Needs the heap.
    virtual void WriteDemoForCrash() = 0;
    virtual const std::string& GetDemoFileName() const = 0;
    // From then on nothing records or plays a demo.
    virtual void EndDemo() = 0;
    // A file to attach in place of the demo; empty for none.
    virtual std::string GetExtraCrashInfo() = 0;
};

} // namespace Tolm
