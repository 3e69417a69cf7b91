/*
 * Turns a UserInfo record into the 944-byte image of a slot file and back. Encode lays the fields
 * out in order through the little-endian RecordWriter. The checksum of the first 940 plain bytes
 * goes into the last four, and Scramble then masks every byte. Reading runs these steps in
 * reverse: it descrambles, checks the checksum and the version, and only then calls Decode, so a
 * rejected file leaves the record as it was. The remaining methods reset parts of the record and
 * read or set its fixed-size name.
 */
#include "profile/UserInfo.h"

#include "app/TolmAppBase.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {

using FileImage = std::array<uint8_t, UserInfo::kFileSize>;

// Field offsets: version 0..3, name 4..23, level to supplies 24..43, flag 44 with pad 45..47,
// saved counters 48..63, timer 64..67, 192 cells 68..835, four masks 836..851, five charges
// 852..871, allowed types 872..935, zeros 936..939; the checksum therefore sits at 940..943, the
// last four of the 944 bytes.
constexpr size_t kChecksumOffset = 940;
// The only version ReadFromFile accepts, and the one MakeEmpty gives a new record.
constexpr int32_t kVersion = 1;

// Puts little-endian fields one after the other.
class RecordWriter
{
public:
    // Writing starts at offset, and each field moves the position on by its size; no bound is
    // checked, so the field sizes the callers write must add up to at most 944.
    explicit RecordWriter(FileImage& image, size_t offset = 0) : bytes(image), at(offset) {}

    void Byte(uint8_t value) { bytes[at++] = value; }
    void UInt32(uint32_t value)
    {
        // Low byte first: 0x11223344 goes out as the bytes 44 33 22 11.
        for (int shift = 0; shift < 32; shift += 8) {
            Byte(uint8_t(value >> shift));
        }
    }
    void Int32(int32_t value) { UInt32(uint32_t(value)); }
    // The float's bits are stored unchanged, so the value reads back bit for bit.
    void Float(float value) { UInt32(std::bit_cast<uint32_t>(value)); }
    void Chars(const char* text, size_t count)
    {
        std::memcpy(&bytes[at], text, count);
        at += count;
    }
    void Zeros(size_t count)
    {
        std::fill_n(&bytes[at], count, 0);
        at += count;
    }

private:
    FileImage& bytes;
    size_t at;
};

// Takes little-endian fields one after the other.
class RecordReader
{
public:
    // Mirror of RecordWriter: each read must take the same size as the write it pairs with, or
    // every later field shifts.
    explicit RecordReader(const FileImage& image, size_t offset = 0) : bytes(image), at(offset) {}

    uint8_t Byte() { return bytes[at++]; }
    uint32_t UInt32()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Byte k fills bits 8k..8k+7, which undoes the writer's order.
            value |= uint32_t(Byte()) << shift;
        }
        return value;
    }
    int32_t Int32() { return int32_t(UInt32()); }
    float Float() { return std::bit_cast<float>(UInt32()); }
    void Chars(char* text, size_t count)
    {
        std::memcpy(text, &bytes[at], count);
        at += count;
    }
    // Pads are passed over unread, so their contents never reject a file; they still count in the
    // checksum.
    void Skip(size_t count) { at += count; }

private:
    const FileImage& bytes;
    size_t at;
};

// Bytes 0..939 each taken as signed, wrapping in 32 bits.
int32_t ChecksumOf(const FileImage& image)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < kChecksumOffset; ++i) {
        // Each byte is sign-extended first, so 0xFF adds -1 and 0x7F adds 127; the unsigned sum
        // keeps overflow defined.
        sum += uint32_t(int32_t(int8_t(image[i])));
    }
    return int32_t(sum);
}

int32_t StoredChecksum(const FileImage& image)
{
    // This reads the plain image, so Scramble must already have been undone.
    return RecordReader(image, kChecksumOffset).Int32();
}

void StoreChecksum(FileImage& image, int32_t value)
{
    RecordWriter(image, kChecksumOffset).Int32(value);
}

int32_t StoredVersion(const FileImage& image)
{
    // The version is the first field, at offset 0.
    return RecordReader(image).Int32();
}

// Its own inverse.
void Scramble(FileImage& image)
{
    for (size_t i = 0; i < image.size(); ++i) {
        // The mask depends only on the offset: at offset 3 it is 15 ^ 0x71 = 0x7E. Only the low
        // byte of 5 x i is used, so at offset 52 the 260 becomes 4.
        image[i] ^= uint8_t((5 * i) & 0xFF) ^ 0x71;
    }
}

void Encode(const UserInfo& info, FileImage& image)
{
    // The order and sizes of these writes must match Decode and put the checksum at
    // kChecksumOffset.
    RecordWriter out(image);
    out.Int32(info.version);
    out.Chars(info.name, sizeof info.name);
    for (int32_t value : {info.level, info.score, info.gold, info.food, info.supplies}) {
        out.Int32(value);
    }
    out.Byte(info.savedLevelFlag);
    // Three zero bytes after the one-byte flag make the next Int32 start at offset 48.
    out.Zeros(3);
    for (int32_t value : {info.savedScore, info.savedGold, info.savedFood, info.savedSupplies}) {
        out.Int32(value);
    }
    out.Float(info.savedTimer);
    for (uint32_t word : info.savedCells) {
        out.UInt32(word);
    }
    for (uint32_t mask : {info.builtMask, info.arrivedMask, info.hintMaskLow, info.hintMaskHigh}) {
        out.UInt32(mask);
    }
    for (float charge : info.savedBonusCharges) {
        out.Float(charge);
    }
    out.Chars(info.savedAllowedTypes, sizeof info.savedAllowedTypes);
    // The allowed types' terminator, then the pad.
    out.Zeros(4);
    // This writes the record's old checksum; WriteToFile overwrites it, and ChecksumOf stops at
    // 940, so the old value never counts.
    out.Int32(info.checksum);
}

void Decode(const FileImage& image, UserInfo& info)
{
    RecordReader in(image);
    info.version = in.Int32();
    // The name is copied as stored, possibly without a terminator; GetName bounds its search.
    in.Chars(info.name, sizeof info.name);
    for (int32_t* value : {&info.level, &info.score, &info.gold, &info.food, &info.supplies}) {
        *value = in.Int32();
    }
    info.savedLevelFlag = in.Byte();
    in.Skip(3);
    for (int32_t* value : {&info.savedScore, &info.savedGold, &info.savedFood, &info.savedSupplies}) {
        *value = in.Int32();
    }
    info.savedTimer = in.Float();
    for (uint32_t& word : info.savedCells) {
        word = in.UInt32();
    }
    for (uint32_t* mask : {&info.builtMask, &info.arrivedMask, &info.hintMaskLow, &info.hintMaskHigh}) {
        *mask = in.UInt32();
    }
    for (float& charge : info.savedBonusCharges) {
        charge = in.Float();
    }
    in.Chars(info.savedAllowedTypes, sizeof info.savedAllowedTypes);
    in.Skip(4);
    info.checksum = in.Int32();
}

} // namespace

bool UserInfo::WriteToFile(const std::string& path)
{
    // Zero-initialised so that every pad goes out as zero.
    FileImage image{};
    Encode(*this, image);
    // The checksum is taken over the plain bytes, before scrambling, and is also kept in the
    // record's own field.
    checksum = ChecksumOf(image);
    StoreChecksum(image, checksum);
    Scramble(image);
    return Platform::WriteFileAtomically(path, image.data(), image.size());
}

UserInfo::ReadResult UserInfo::ReadFromFile(const std::string& path)
{
    std::vector<uint8_t> contents;
    switch (Platform::ReadFileStart(path, kFileSize, contents)) {
    case Platform::FileReadStatus::Missing:
        return ReadResult::Missing;
    case Platform::FileReadStatus::Failed:
        return ReadResult::Unreadable;
    case Platform::FileReadStatus::Read:
        break;
    }
    // A file under 944 bytes is treated like a bad checksum.
    if (contents.size() != kFileSize) {
        return ReadResult::Rejected;
    }
    // The copy fills all of it, because contents holds exactly 944 bytes here.
    FileImage image;
    std::copy(contents.begin(), contents.end(), image.begin());
    Scramble(image);
    // Both checks run on the descrambled image before Decode, so a rejected file never touches the
    // record.
    if (ChecksumOf(image) != StoredChecksum(image) || StoredVersion(image) != kVersion) {
        return ReadResult::Rejected;
    }
    Decode(image, *this);
    // A level below 1 is none a save writes; taken as it stands, it would read as a player who has not
    // started and the next start would wipe the player's town.
    level = std::max(level, 1);
    return ReadResult::Loaded;
}

int UserInfo::StartLevel()
{
    // Without an app instance the property cannot be read, and the start level is 1.
    return Tolm::gTolmApp ? Tolm::gTolmApp->GetIntPropertyOr("set_start_level", 1) : 1;
}

bool UserInfo::HoldsProgress() const
{
    // Example: with start level 1, a record at level 1 with every counter and mask zero gives
    // false; a single gold makes it true.
    return level > StartLevel() || score != 0 || gold != 0 || food != 0 || supplies != 0 || builtMask != 0 ||
           arrivedMask != 0;
}

void UserInfo::ResetProgress()
{
    // Version, name and hint masks are left alone, so tutorials already shown stay shown after a
    // reset.
    level = StartLevel();
    score = 0;
    gold = 0;
    food = 0;
    supplies = 0;
    builtMask = 0;
    arrivedMask = 0;
    ClearSavedLevel();
}

void UserInfo::ClearSavedLevel()
{
    // Every field of the level in progress is zeroed, the flag included, so HasSavedLevel then
    // reads false.
    savedLevelFlag = 0;
    savedScore = 0;
    savedGold = 0;
    savedFood = 0;
    savedSupplies = 0;
    savedTimer = 0;
    std::fill(std::begin(savedCells), std::end(savedCells), 0u);
    std::fill(std::begin(savedBonusCharges), std::end(savedBonusCharges), 0.0f);
    std::fill(std::begin(savedAllowedTypes), std::end(savedAllowedTypes), '\0');
}

void UserInfo::MakeEmpty()
{
    // Setting the version lets a record that was never loaded still write a file that ReadFromFile
    // accepts.
    version = kVersion;
    std::fill(std::begin(name), std::end(name), '\0');
    hintMaskLow = 0;
    hintMaskHigh = 0;
    checksum = 0;
    ResetProgress();
}

std::string UserInfo::GetName() const
{
    // The search stops before the last byte, so a name filling all 20 bytes with no terminator
    // yields its first 19.
    return std::string(name, std::find(name, name + kNameSize - 1, '\0'));
}

void UserInfo::SetName(const std::string& text)
{
    std::fill(std::begin(name), std::end(name), '\0');
    // The fill above leaves byte 19 and every byte past the copy zero, so the stored name always
    // ends in a terminator; a 25-character text keeps its first 19 characters.
    text.copy(name, kNameSize - 1);
}
