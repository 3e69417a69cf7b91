// The crash windows' process reading its hand-over from its standard input. What it reads must write
// back to bytes that read the same, so that nothing read is lost or changed on the way.
#include "diagnostics/CrashHandOver.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

class TextSink : public HandOverSink
{
public:
    void Write(const char* data, size_t length) override { text.append(data, length); }
    std::string text;
};

std::string WriteAgain(const CrashHandOver& read)
{
    std::string extraFields = WriteCrashExtraFields(read.extraFields);
    CrashHandOverHead head;
    head.hasApplication = read.hasApplication;
    head.allowSubmit = read.allowSubmit;
    head.submitHost = read.submitHost;
    head.crashTitle = read.crashTitle;
    head.crashText = read.crashText;
    head.clipboardText = read.clipboardText;
    head.productName = read.productName;
    head.productVersion = read.productVersion;
    head.extraFields = extraFields;
    TextSink sink;
    WriteCrashHandOverHead(head, sink);
    WriteCrashHandOverAttachment(read.attachFile, read.attachmentPath, sink);
    return sink.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CrashHandOver read = ReadCrashHandOver(std::string_view(reinterpret_cast<const char*>(data), size));
    CrashHandOver again = ReadCrashHandOver(WriteAgain(read));
    bool same = again.hasApplication == read.hasApplication && again.allowSubmit == read.allowSubmit &&
                again.submitHost == read.submitHost && again.crashTitle == read.crashTitle &&
                again.crashText == read.crashText && again.attachFile == read.attachFile &&
                again.attachmentPath == read.attachmentPath && again.clipboardText == read.clipboardText &&
                again.productName == read.productName && again.productVersion == read.productVersion &&
                again.extraFields == read.extraFields;
    if (!same) {
        __builtin_trap();
    }
    return 0;
}
