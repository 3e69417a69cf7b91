/*
 * Serves file reads out of in-memory pak archives or from the disk, behind calls shaped like the C
 * library's. AddPakFile reads an archive whole, parses its table and files each entry that fits
 * inside the file under its upper-cased name; an archive added later replaces an earlier one's
 * entry. FOpen folds a read-mode name with NormalizePakPath and looks it up: a hit yields a handle
 * holding a position into the entry, and a miss yields a handle wrapping a disk FILE. Every read
 * branches on that FILE pointer, and archive bytes pass through PakScramble with their absolute
 * archive offset. Searches walk the entry map in key order, resume after the last key returned,
 * then fall through to a disk search.
 */
#include "core/PakInterface.h"

#include "core/Buffer.h"
#include "core/PakArchive.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace Tolm {

namespace {

constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';

// Keys are folded as the C library's toupper folds in its default locale: ASCII letters only.
char ToUpperAscii(char c)
{
    // Bytes outside 'a'..'z', including every byte above 127, are returned unchanged.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string UpperCased(std::string_view name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), ToUpperAscii);
    return key;
}

// Archives hold names relative to the program's folder, so an absolute name inside the current
// folder is looked up by the rest of it.
std::string_view WithoutCurrentFolder(std::string_view name)
{
    if (name.empty() || name[0] != '/') {
        return name;
    }
    std::string folder = Platform::CurrentFolder();
    // The folder must be followed by a separator: with folder "/home/g", the name "/home/game/x"
    // is returned whole because the character after the folder is 'a'. The size test also keeps
    // that index in range.
    if (name.size() <= folder.size() || !IsSeparator(name[folder.size()]) ||
        !SameIgnoringCase(name.substr(0, folder.size()), folder)) {
        return name;
    }
    // The separator is skipped too: with folder "/app", "/app/DATA/x.png" becomes "DATA/x.png".
    return name.substr(folder.size() + 1);
}

// Steps back over the separator just written and the component before it.
void RemoveLastComponent(std::string& key)
{
    if (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    // Traces: "A\B\" loses its trailing '\', then everything after the remaining '\', leaving
    // "A\". "B\" becomes empty, so ".." can never climb above the start of the key.
    size_t separator = key.rfind('\\');
    key.erase(separator == std::string::npos ? 0 : separator + 1);
}

bool IsReadMode(std::string_view mode)
{
    return SameIgnoringCase(mode, "r") || SameIgnoringCase(mode, "rb") || SameIgnoringCase(mode, "rt");
}

const uint8_t* EntryData(const PakEntry& entry)
{
    return entry.archive->contents.data() + entry.start;
}

// The next byte as stored, carriage returns included; -1 at the end.
int ReadByte(PakFileHandle* handle)
{
    if (handle->file) {
        return std::fgetc(handle->file);
    }
    const PakEntry& entry = *handle->entry;
    if (handle->position >= entry.size) {
        return -1;
    }
    uint8_t plain;
    // Each byte is descrambled by its absolute offset in the archive: the entry's start plus the
    // position.
    PakScramble(EntryData(entry) + handle->position, &plain, 1, entry.start + uint64_t(handle->position));
    ++handle->position;
    return plain;
}

// The position offset bytes from base, kept inside 0..size without overflowing on any offset.
int64_t ClampedPosition(int64_t base, long offset, int64_t size)
{
    // Comparing the offset with size minus base never forms base plus offset, so no sum can
    // overflow. With size 100 and base 40, an offset of 70 gives 100, -50 gives 0, and 10 gives
    // 50.
    if (offset > size - base) {
        return size;
    }
    if (offset < -base) {
        return 0;
    }
    return base + offset;
}

// Whether a key qualifies for a pattern with a '*': it begins with what precedes the first '*' and
// ends with what follows it, unless that is empty or ".*". The two parts may overlap in the key.
bool KeyMatches(std::string_view key, std::string_view prefix, std::string_view rest)
{
    if (!key.starts_with(prefix)) {
        return false;
    }
    // For "IMAGES\*.PNG" the prefix is "IMAGES\" and the rest ".PNG". A rest of ".*" accepts any
    // key with the prefix. Prefix "AB" and rest "BC" both match the key "ABC".
    return rest.empty() || rest == ".*" || key.ends_with(rest);
}

void FillFindData(const PakEntry& entry, std::string_view key, std::string_view rest, Platform::FindData* data)
{
    // A separator in the part of the key that the text after the '*' stands for marks a folder.
    size_t restStart = key.size() > rest.size() ? key.size() - rest.size() : 0;
    data->attributes = key.find('\\', restStart) != std::string_view::npos ? Platform::kAttributeDirectory : 0;
    data->creationTime = entry.fileTime;
    data->lastAccessTime = entry.fileTime;
    data->lastWriteTime = entry.fileTime;
    data->sizeLow = entry.size;
    size_t separator = entry.name.rfind('\\');
    // The reported name is the stored name's last component, in its stored case.
    data->fileName = separator == std::string::npos ? entry.name : entry.name.substr(separator + 1);
}

bool StartDiskSearch(PakFindHandle* handle, Platform::FindData* data)
{
    handle->diskSearch = Platform::DirectorySearch::First(handle->pattern, *data);
    return handle->diskSearch != nullptr;
}

} // namespace

bool NormalizePakPath(std::string_view name, std::string& key)
{
    name = WithoutCurrentFolder(name);
    key.clear();
    // It starts false, so a ".." at the very start of the name is kept as text rather than folded.
    bool afterSeparator = false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (IsSeparator(c)) {
            // Runs of separators collapse: "a//b" becomes "A\B".
            if (!afterSeparator) {
                key += '\\';
            }
            afterSeparator = true;
        } else if (afterSeparator && c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            // Trace of "a/b/../c": at ".." the key is "A\B\" and becomes "A\", the '/' after ".."
            // is skipped, and the result is "A\C".
            RemoveLastComponent(key);
            ++i;
            if (i + 1 < name.size() && IsSeparator(name[i + 1])) {
                ++i;
            }
        } else {
            key += ToUpperAscii(c);
            afterSeparator = false;
        }
        // The length is checked after every character, so an overlong name stops the loop at once.
        if (key.size() > kPakMaxNameLength) {
            return false;
        }
    }
    return true;
}

bool PakInterface::AddPakFile(const std::string& path)
{
    auto record = std::make_unique<PakRecord>();
    if (!Platform::ReadWholeFile(path, record->contents)) {
        return false;
    }
    PakTable table;
    const uint64_t archiveSize = record->contents.size();
    PakTableResult result = ReadPakTable(record->contents.data(), archiveSize, table);
    // Only these two results reject the file. With any other result, the parsed entries are
    // walked.
    if (result == PakTableResult::NotAnArchive || result == PakTableResult::UnknownVersion) {
        return false;
    }
    for (PakArchiveEntry& stored : table.entries) {
        // A damaged table may point past the file; such an entry is left to the disk.
        if (!stored.FitsIn(archiveSize)) {
            continue;
        }
        std::string key = UpperCased(stored.name);
        // Assignment replaces any earlier archive's entry with the same key. The entry keeps
        // record.get(), which stays valid because only the unique_ptr moves into pakRecords below.
        pakEntries[key] = PakEntry{record.get(), std::move(stored.name), stored.fileTime, stored.start, stored.size};
    }
    // The record lives as long as the interface, and so do the entries pointing into it.
    pakRecords.push_back(std::move(record));
    return true;
}

PakFileHandle* PakInterface::FOpen(const char* name, const char* mode)
{
    std::string key;
    // Names opened for writing, or too long to fold, go straight to the disk.
    if (IsReadMode(mode) && NormalizePakPath(name, key)) {
        auto found = pakEntries.find(key);
        if (found != pakEntries.end()) {
            // The handle points into a map node. Later insertions into a std::map leave nodes in
            // place, so the handle stays valid.
            return new PakFileHandle{&found->second, 0, nullptr};
        }
    }
    std::FILE* file = Platform::OpenFile(name, mode);
    if (!file) {
        return nullptr;
    }
    // Any mode without 'b' makes character and line reads drop carriage returns.
    bool binary = std::string_view(mode).find('b') != std::string_view::npos;
    return new PakFileHandle{nullptr, 0, file, !binary};
}

int PakInterface::FClose(PakFileHandle* handle)
{
    if (handle->file) {
        std::fclose(handle->file);
    }
    delete handle;
    return 0;
}

int PakInterface::FSeek(PakFileHandle* handle, long offset, int origin)
{
    if (handle->file) {
        return std::fseek(handle->file, offset, origin);
    }
    // For an archive file, seeking never fails: the position is clamped to 0..size, an unknown
    // origin leaves it alone, and 0 is returned.
    int64_t size = handle->entry->size;
    switch (origin) {
    case SEEK_SET:
        handle->position = ClampedPosition(0, offset, size);
        break;
    case SEEK_CUR:
        handle->position = ClampedPosition(handle->position, offset, size);
        break;
    case SEEK_END:
        handle->position = ClampedPosition(size, offset, size);
        break;
    default:
        break;
    }
    return 0;
}

long PakInterface::FTell(PakFileHandle* handle)
{
    return handle->file ? std::ftell(handle->file) : long(handle->position);
}

int PakInterface::FRead(void* buffer, int size, int count, PakFileHandle* handle)
{
    // A non-positive size or count returns 0 before any multiplication or copying.
    if (size <= 0 || count <= 0) {
        return 0;
    }
    if (handle->file) {
        return int(std::fread(buffer, size_t(size), size_t(count), handle->file));
    }
    const PakEntry& entry = *handle->entry;
    // With size 4, count 10, entry size 30 and position 20: bytes is 10, the position becomes 30,
    // and 2 is returned. The partial item's two bytes are still copied.
    int64_t bytes = std::min<int64_t>(int64_t(size) * count, entry.size - handle->position);
    PakScramble(EntryData(entry) + handle->position, static_cast<uint8_t*>(buffer), size_t(bytes),
                entry.start + uint64_t(handle->position));
    handle->position += bytes;
    return int(bytes / size);
}

int PakInterface::FGetC(PakFileHandle* handle)
{
    int ch;
    // End of input, -1, is not a carriage return, so the loop always ends.
    do {
        ch = ReadByte(handle);
    } while (ch == kCarriageReturn && handle->dropsCarriageReturns);
    return ch;
}

int PakInterface::UnGetC(int ch, PakFileHandle* handle)
{
    if (handle->file) {
        return std::ungetc(ch, handle->file);
    }
    // Nothing is stored: the byte before the position is simply read again.
    handle->position = std::max<int64_t>(handle->position - 1, 0);
    // At position 0 the position stays 0. The value returned is the argument, not the byte that
    // will be read again.
    return ch;
}

char* PakInterface::FGetS(char* buffer, int length, PakFileHandle* handle)
{
    // A length of 0 leaves no room even for the terminator.
    if (length < 1) {
        return nullptr;
    }
    int stored = 0;
    // At most length - 1 bytes are stored, and a line feed is kept in the buffer, as fgets does.
    while (stored < length - 1) {
        int ch = ReadByte(handle);
        if (ch < 0) {
            // End of file before any byte gives null; after some bytes the partial line is
            // returned.
            if (stored == 0) {
                return nullptr;
            }
            break;
        }
        if (ch == kCarriageReturn && handle->dropsCarriageReturns) {
            continue;
        }
        buffer[stored++] = char(ch);
        if (ch == kLineFeed) {
            break;
        }
    }
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFileHandle* handle)
{
    if (handle->file) {
        return std::feof(handle->file) ? 1 : 0;
    }
    // For an archive file, end of file shows as soon as the position reaches the size, without a
    // failed read first.
    return handle->position >= handle->entry->size ? 1 : 0;
}

PakFindHandle* PakInterface::FindFirstFile(const char* pattern, Platform::FindData* data)
{
    auto handle = std::make_unique<PakFindHandle>();
    // A pattern too long to fold is searched for on the disk only, as given.
    handle->searchArchives = NormalizePakPath(pattern, handle->pattern);
    if (!handle->searchArchives) {
        handle->pattern = pattern;
    }
    // An archive match is returned before the disk is searched at all.
    if (handle->searchArchives && FindInPak(handle.get(), data)) {
        return handle.release();
    }
    // With no disk match either, the unique_ptr frees the handle.
    if (!StartDiskSearch(handle.get(), data)) {
        return nullptr;
    }
    return handle.release();
}

bool PakInterface::FindNextFile(PakFindHandle* handle, Platform::FindData* data)
{
    // Once a disk search has begun, every further result comes from it.
    if (handle->diskSearch) {
        return handle->diskSearch->Next(*data);
    }
    if (handle->searchArchives && FindInPak(handle, data)) {
        return true;
    }
    // When the archives are exhausted, the disk search starts and its first result is returned.
    return StartDiskSearch(handle, data);
}

bool PakInterface::FindClose(PakFindHandle* handle)
{
    delete handle;
    return true;
}

bool PakInterface::FindInPak(PakFindHandle* handle, Platform::FindData* data) const
{
    std::string_view pattern = handle->pattern;
    size_t star = pattern.find('*');
    // A pattern without '*' never matches an archive entry, so the search goes to the disk.
    if (star == std::string_view::npos) {
        return false;
    }
    std::string_view prefix = pattern.substr(0, star);
    std::string_view rest = pattern.substr(star + 1);
    auto next = pakEntries.begin();
    // The search resumes just after the last key returned. If that key is no longer in the map,
    // the archive part ends.
    if (handle->lastKey) {
        next = pakEntries.find(*handle->lastKey);
        if (next == pakEntries.end()) {
            return false;
        }
        ++next;
    }
    // The map is ordered by key, so matches come in order of their upper-cased names.
    for (; next != pakEntries.end(); ++next) {
        if (KeyMatches(next->first, prefix, rest)) {
            FillFindData(next->second, next->first, rest, data);
            handle->lastKey = next->first;
            return true;
        }
    }
    return false;
}

} // namespace Tolm

namespace {

std::atomic<Tolm::PakInterface*>& PublishedInterface()
{
    // Created on first use, so that files opened while other globals are constructed find it too.
    static std::atomic<Tolm::PakInterface*> published{new Tolm::PakInterface};
    return published;
}

} // namespace

Tolm::PakInterface* GetSharedPakInterface()
{
    return PublishedInterface().load();
}

Tolm::PakInterface* PublishPakInterface(Tolm::PakInterface* pak)
{
    // The returned interface is the caller's to keep or restore.
    return PublishedInterface().exchange(pak);
}

Tolm::PakFileHandle* PakFOpen(const char* name, const char* mode)
{
    // Each wrapper reads the published pointer anew on every call.
    return GetSharedPakInterface()->FOpen(name, mode);
}

int PakFClose(Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FClose(handle);
}

int PakFSeek(Tolm::PakFileHandle* handle, long offset, int origin)
{
    return GetSharedPakInterface()->FSeek(handle, offset, origin);
}

long PakFTell(Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FTell(handle);
}

int PakFRead(void* buffer, int size, int count, Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FRead(buffer, size, count, handle);
}

int PakFGetC(Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FGetC(handle);
}

int PakUnGetC(int ch, Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->UnGetC(ch, handle);
}

char* PakFGetS(char* buffer, int length, Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FGetS(buffer, length, handle);
}

int PakFEof(Tolm::PakFileHandle* handle)
{
    return GetSharedPakInterface()->FEof(handle);
}

Tolm::PakFindHandle* PakFindFirstFile(const char* pattern, Platform::FindData* data)
{
    return GetSharedPakInterface()->FindFirstFile(pattern, data);
}

bool PakFindNextFile(Tolm::PakFindHandle* handle, Platform::FindData* data)
{
    return GetSharedPakInterface()->FindNextFile(handle, data);
}

bool PakFindClose(Tolm::PakFindHandle* handle)
{
    return GetSharedPakInterface()->FindClose(handle);
}

bool PakReadFile(const std::string& path, Tolm::Buffer& buffer)
{
    Tolm::PakFileHandle* file = PakFOpen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    // The size comes from seeking to the end and reading the position back.
    PakFSeek(file, 0, SEEK_END);
    long size = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);
    // A buffer holds at most INT_MAX bytes; a folder opened as a file reports no usable size.
    bool sized = size >= 0 && size <= INT_MAX;
    std::vector<uint8_t> contents(sized ? size_t(size) : 0);
    int read = contents.empty() ? 0 : PakFRead(contents.data(), 1, int(contents.size()), file);
    PakFClose(file);
    // A short read returns false before the buffer is touched.
    if (!sized || read != int(contents.size())) {
        return false;
    }
    // The buffer changes only after the whole file has been read.
    buffer.Clear();
    buffer.SetData(contents.data(), read);
    return true;
}
