/*
 * Turns the hand-over record into a row of length-prefixed texts and reads it back. Put writes
 * each text as its length in four bytes, low byte first, then its bytes, and each flag as the text
 * "1" or "0"; HandOverReader undoes this. The head and the attachment are written by separate
 * calls, and WriteCrashHandOver joins them in the order the crashed process writes them.
 * ReadCrashHandOver must read the fields in exactly the order the writers put them, or every later
 * field shifts.
 */
#include "diagnostics/CrashHandOver.h"

#include <algorithm>
#include <cstdint>

namespace {

void Put(HandOverSink& sink, std::string_view text)
{
    // A 300-byte text (0x12C) gets the length bytes 2C 01 00 00.
    uint32_t length = uint32_t(text.size());
    char bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((length >> (8 * i)) & 0xFF);
    }
    sink.Write(bytes, sizeof bytes);
    sink.Write(text.data(), text.size());
}

void Put(HandOverSink& sink, bool flag)
{
    Put(sink, std::string_view(flag ? "1" : "0"));
}

// Gathers the bytes in a string for the functions that hand back the record in one piece.
class TextSink : public HandOverSink
{
public:
    void Write(const char* data, size_t length) override { bytes.append(data, length); }

    std::string bytes;
};

class HandOverReader
{
public:
    explicit HandOverReader(std::string_view bytes) : bytes(bytes) {}

    // Empty once the bytes run out.
    std::string Text()
    {
        // With fewer than four bytes left, position jumps to the end, so this and every later read
        // come back empty. Position never passes the size, so the subtraction cannot wrap.
        if (bytes.size() - position < 4) {
            position = bytes.size();
            return std::string();
        }
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= uint32_t(uint8_t(bytes[position++])) << (8 * i);
        }
        // A length past the end takes what remains: a length of 10 with 3 bytes left reads those
        // 3.
        size_t taken = std::min<size_t>(length, bytes.size() - position);
        std::string text(bytes.substr(position, taken));
        position += taken;
        return text;
    }
    // An empty text from exhausted bytes reads as a clear flag.
    bool Flag() { return Text() == "1"; }

private:
    std::string_view bytes;
    size_t position = 0;
};

} // namespace

void WriteCrashHandOverHead(const CrashHandOverHead& head, HandOverSink& sink)
{
    Put(sink, head.hasApplication);
    Put(sink, head.allowSubmit);
    Put(sink, head.submitHost);
    Put(sink, head.crashTitle);
    Put(sink, head.crashText);
    Put(sink, head.clipboardText);
    if (head.hasApplication) {
        Put(sink, head.productName);
        Put(sink, head.productVersion);
        sink.Write(head.extraFields.data(), head.extraFields.size());
        // The empty text ends the name/value list, which is where ReadCrashHandOver's field loop
        // stops.
        Put(sink, std::string_view());
    }
}

void WriteCrashHandOverAttachment(bool attachFile, std::string_view attachmentPath, HandOverSink& sink)
{
    Put(sink, attachFile);
    Put(sink, attachmentPath);
}

std::string WriteCrashExtraFields(const std::map<std::string, std::string>& fields)
{
    TextSink out;
    for (const auto& [name, value] : fields) {
        // An empty name ends the list; a field without a name is no field of a form.
        if (name.empty()) {
            continue;
        }
        Put(out, name);
        Put(out, value);
    }
    return out.bytes;
}

std::string WriteCrashHandOverUpToAttachment(const CrashHandOver& handOver)
{
    // The head only views these strings, so extraFields and handOver must outlive the write below,
    // as they do here.
    std::string extraFields = WriteCrashExtraFields(handOver.extraFields);
    CrashHandOverHead head;
    head.hasApplication = handOver.hasApplication;
    head.allowSubmit = handOver.allowSubmit;
    head.submitHost = handOver.submitHost;
    head.crashTitle = handOver.crashTitle;
    head.crashText = handOver.crashText;
    head.clipboardText = handOver.clipboardText;
    head.productName = handOver.productName;
    head.productVersion = handOver.productVersion;
    head.extraFields = extraFields;
    TextSink out;
    WriteCrashHandOverHead(head, out);
    return out.bytes;
}

std::string WriteCrashHandOver(const CrashHandOver& handOver)
{
    TextSink out;
    out.bytes = WriteCrashHandOverUpToAttachment(handOver);
    WriteCrashHandOverAttachment(handOver.attachFile, handOver.attachmentPath, out);
    return out.bytes;
}

CrashHandOver ReadCrashHandOver(std::string_view bytes)
{
    HandOverReader in(bytes);
    CrashHandOver handOver;
    handOver.hasApplication = in.Flag();
    handOver.allowSubmit = in.Flag();
    handOver.submitHost = in.Text();
    handOver.crashTitle = in.Text();
    handOver.crashText = in.Text();
    handOver.clipboardText = in.Text();
    if (handOver.hasApplication) {
        handOver.productName = in.Text();
        handOver.productVersion = in.Text();
        // A repeated name keeps the value read last.
        for (std::string name = in.Text(); !name.empty(); name = in.Text()) {
            handOver.extraFields[name] = in.Text();
        }
    }
    // Bytes that ended before the attachment leave attachFile false and the path empty.
    handOver.attachFile = in.Flag();
    handOver.attachmentPath = in.Text();
    return handOver;
}
