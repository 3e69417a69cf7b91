// What the crashed process hands the crash windows' process on its standard input: the windows'
// settings, the report, the text for the clipboard, what the upload says of the application when there
// was one, and last the attachment. Texts and flags one after another, each text with its length in four
// bytes, low byte first; a flag is the text "1" or "0". With an application its product, its version and
// its extra fields follow the clipboard's text, each field name then value, up to an empty name. The
// attachment comes last because it is handed over once the demo it may name is written: a crashed
// process that ends before then hands over no attachment, and everything else.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

struct CrashHandOver
{
    bool hasApplication = false;
    bool allowSubmit = false;
    std::string submitHost;
    std::string crashTitle;
    std::string crashText;
    // Empty when the clipboard is to be left alone.
    std::string clipboardText;
    std::string productName;
    std::string productVersion;
    std::map<std::string, std::string> extraFields;
    bool attachFile = false;
    std::string attachmentPath;

    bool operator==(const CrashHandOver&) const = default;
};

// Where the bytes go: the crashed process writes them to the pipe as they come, with no heap.
class HandOverSink
{
public:
    virtual ~HandOverSink() = default;
    virtual void Write(const char* data, size_t length) = 0;
};

// Everything up to the attachment, from texts the crashed process already has.
struct CrashHandOverHead
{
    bool hasApplication = false;
    bool allowSubmit = false;
    std::string_view submitHost;
    std::string_view crashTitle;
    std::string_view crashText;
    std::string_view clipboardText;
    std::string_view productName;
    std::string_view productVersion;
    // As WriteCrashExtraFields wrote them.
    std::string_view extraFields;
};

void WriteCrashHandOverHead(const CrashHandOverHead& head, HandOverSink& sink);
void WriteCrashHandOverAttachment(bool attachFile, std::string_view attachmentPath, HandOverSink& sink);
// The application's extra fields as the head carries them, worked out before a crash needs them.
std::string WriteCrashExtraFields(const std::map<std::string, std::string>& fields);
// The record in one piece, as the crashed process writes it part by part: whole, or up to the attachment
// as from a process that ended before its demo was written.
std::string WriteCrashHandOver(const CrashHandOver& handOver);
std::string WriteCrashHandOverUpToAttachment(const CrashHandOver& handOver);
// Whatever the bytes: what runs short reads as empty texts and clear flags, and a length past the end
// takes the rest.
CrashHandOver ReadCrashHandOver(std::string_view bytes);
