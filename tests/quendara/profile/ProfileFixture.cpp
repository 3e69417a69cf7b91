/*
 * Builds and inspects player slot files for the profile tests, under a temporary folder and with a
 * settings store of the test's own. RecordBytes turns a slot file's scrambled bytes into the plain
 * record and back. It edits one field at a time and reseals the record, so variants of the
 * committed ANNA file still pass the checksum. The fixture writes, reads and lists slot files and
 * reads the remembered slot. Its destructor ends the profile and then the level code.
 */
#include "ProfileFixture.h"

#include "board/Level.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace RecordBytes {

namespace {

// The last four bytes of the 944-byte record, which the checksum covers none of.
constexpr size_t kChecksumOffset = 940;

// Little-endian: 300 becomes 0x2C 0x01 0x00 0x00 at offset..offset+3.
void PutInt32(std::string& plain, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i) {
        plain[offset + size_t(i)] = char(uint32_t(value) >> (8 * i));
    }
}

} // namespace

std::string Unscrambled(std::string bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        // XOR is its own inverse, so the same pass scrambles a plain record; at offset 2 each byte
        // is XORed with 10 and 0x71.
        bytes[i] = char(uint8_t(bytes[i]) ^ uint8_t((5 * i) & 0xFF) ^ 0x71);
    }
    return bytes;
}

int32_t Checksum(const std::string& plain)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < kChecksumOffset; ++i) {
        // Each byte counts as signed, so 0xFF adds -1; the sum wraps modulo 2^32.
        sum += uint32_t(int32_t(static_cast<signed char>(plain[i])));
    }
    return int32_t(sum);
}

int32_t Int32At(const std::string& plain, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= uint32_t(uint8_t(plain[offset + size_t(i)])) << (8 * i);
    }
    return int32_t(value);
}

std::string Sealed(std::string plain)
{
    // The checksum is computed over the plain bytes before scrambling, so any field change must go
    // through here.
    PutInt32(plain, kChecksumOffset, Checksum(plain));
    return Unscrambled(plain);
}

std::string WithInt32(const std::string& file, size_t offset, int32_t value)
{
    std::string plain = Unscrambled(file);
    PutInt32(plain, offset, value);
    return Sealed(plain);
}

std::string WithName(const std::string& file, const std::string& name)
{
    std::string plain = Unscrambled(file);
    // Longer names are cut to 20 bytes, and "BORIS" gets 15 zero bytes after it; the replace keeps
    // the record's size.
    std::string field = name.substr(0, 20);
    field.resize(20, '\0');
    plain.replace(4, 20, field);
    return Sealed(plain);
}

} // namespace RecordBytes

ProfileFixture::~ProfileFixture()
{
    // The profile ends first, as at exit, while the level code it stores boards through still
    // exists.
    Close();
    delete Level::RegisteredInstance();
}

const std::string& ProfileFixture::Anna()
{
    // Read once and kept for the whole test run.
    static const std::string bytes = [] {
        std::ifstream file(QUENDARA_TEST_SOURCE "/fixtures/anna.profile", std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }();
    return bytes;
}

std::string ProfileFixture::SlotFile(int slot) const
{
    return ProfileFolder() + "slot" + std::to_string(slot) + ".profile";
}

void ProfileFixture::PutSlot(int slot, const std::string& bytes) const
{
    // Tests remove the whole folder between cases, so it is made again before each write.
    std::filesystem::create_directories(ProfileFolder());
    std::ofstream(SlotFile(slot), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ProfileFixture::ReadSlot(int slot) const
{
    // The relative path matches ProfileFolder under the temporary folder.
    return temp.Read("data/profiles/slot" + std::to_string(slot) + ".profile");
}

bool ProfileFixture::SlotExists(int slot) const
{
    // symlink_status counts a directory or a dangling link in the slot's place as existing.
    return std::filesystem::symlink_status(SlotFile(slot)).type() != std::filesystem::file_type::not_found;
}

std::string ProfileFixture::FolderListing() const
{
    std::vector<std::string> names;
    std::error_code ignored;
    // The error code turns a missing folder into an empty listing.
    for (const auto& entry : std::filesystem::directory_iterator(ProfileFolder(), ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) {
        listing += (listing.empty() ? "" : " ") + name;
    }
    return listing;
}

std::optional<int> ProfileFixture::Remembered()
{
    int slot = 0;
    // Empty when the setting is absent or cannot be read as a number.
    if (!app.ReadRegistryInt(kSetting, slot)) {
        return std::nullopt;
    }
    return slot;
}
