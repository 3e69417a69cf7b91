// pak: packs a folder into a pak archive the game reads ("main.pak"), lists one, unpacks one. Entries
// made later than SOURCE_DATE_EPOCH, when it is set, carry that time.
// The archive format itself lives in core/PakArchive, shared with the game's file layer.
#include "core/PakArchive.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Tolm::PakArchiveEntry;
using Tolm::PakSourceFile;
using Tolm::PakTable;
using Tolm::PakTableResult;

// Printed for any command line that is not one of the three forms `main` accepts; the tool then
// exits with 2 rather than `Fail`'s 1.
constexpr const char* kUsage = "usage: pak create ARCHIVE DIR    pack every file under DIR\n"
                               "       pak list ARCHIVE          one line per entry: name, a tab, size\n"
                               "       pak extract ARCHIVE DIR   write every entry under DIR\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "pak: %s\n", message.c_str());
    return 1;
}

// With SOURCE_DATE_EPOCH set, as reproducible builds set it, no entry is stamped later than that time,
// so that an archive made again of the same files is the same bytes. Without it, no limit.
bool ReadLatestFileTime(uint64_t& latest, std::string& error)
{
    // No limit is the largest time, so the `std::min` in `CollectFiles` keeps every file's own
    // time when the variable is unset.
    latest = UINT64_MAX;
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch) {
        return true;
    }
    char* end = nullptr;
    long long seconds = std::strtoll(epoch, &end, 10);
    // `end == epoch` refuses an empty value or one with no leading digits, `*end` refuses trailing
    // text such as "12s", and a negative count is refused too.
    if (end == epoch || *end || seconds < 0) {
        error = std::string("SOURCE_DATE_EPOCH is \"") + epoch + "\", not a number of seconds since 1970";
        return false;
    }
    // Converted to the same clock as `found.lastWriteTime`, so the two can be compared directly.
    latest = Platform::UnixTimeToFileTime(seconds, 0);
    return true;
}

// Every file below folder, depth first in name order, named from prefix on with '\' separators.
bool CollectFiles(const std::string& folder, const std::string& prefix, uint64_t latest,
                  std::vector<PakSourceFile>& files, std::string& error)
{
    Platform::FindData found;
    auto search = Platform::DirectorySearch::First(folder + "/*", found);
    if (!search) {
        error = "cannot read the folder " + folder;
        return false;
    }
    do {
        // Skipping the folder's own and parent entries keeps the recursion below from walking back
        // up forever.
        if (found.fileName == "." || found.fileName == "..") {
            continue;
        }
        std::string path = folder + "/" + found.fileName;
        // The archive separates folders with '\', so such a name could not be told apart from a
        // path.
        if (found.fileName.find('\\') != std::string::npos) {
            error = path + ": a '\\' in a file name would read back as a folder";
            return false;
        }
        if (found.attributes & Platform::kAttributeDirectory) {
            // The folder's name and a '\' extend the prefix, so "gfx/coin.png" on disk becomes the
            // entry "gfx\coin.png".
            if (!CollectFiles(path, prefix + found.fileName + "\\", latest, files, error)) {
                return false;
            }
            continue;
        }
        PakSourceFile file;
        file.name = prefix + found.fileName;
        file.fileTime = std::min(found.lastWriteTime, latest);
        if (!Platform::ReadWholeFile(path, file.contents)) {
            error = "cannot read " + path;
            return false;
        }
        files.push_back(std::move(file));
    } while (search->Next(found));
    return true;
}

int Create(const std::string& archivePath, const std::string& folder)
{
    if (!Platform::IsDirectory(folder)) {
        return Fail(folder + ": not a folder");
    }
    std::vector<PakSourceFile> files;
    std::string error;
    uint64_t latest = 0;
    // Short-circuit: whichever step fails leaves its message in `error`, and collection never runs
    // without a valid time limit.
    if (!ReadLatestFileTime(latest, error) || !CollectFiles(folder, "", latest, files, error)) {
        return Fail(error);
    }
    std::vector<uint8_t> archive;
    if (!Tolm::WritePakArchive(files, archive, error)) {
        return Fail(error);
    }
    if (!Platform::WriteFileAtomically(archivePath, archive.data(), archive.size())) {
        return Fail("cannot write " + archivePath);
    }
    return 0;
}

// The archive's table, refused unless it is whole and every entry lies inside the file.
bool ReadWholeTable(const std::string& archivePath, const Platform::MappedFile& archive, PakTable& table,
                    std::string& error)
{
    // The four results are handled case by case; only `Complete` goes on to the per-entry bounds
    // check.
    switch (Tolm::ReadPakTable(archive.Data(), archive.Size(), table)) {
    case PakTableResult::NotAnArchive:
        error = archivePath + ": not a pak archive";
        return false;
    case PakTableResult::UnknownVersion:
        error = archivePath + ": unknown pak archive version " + std::to_string(table.version);
        return false;
    case PakTableResult::Truncated:
        error = archivePath + ": truncated: the file ends inside the table";
        return false;
    case PakTableResult::Complete:
        break;
    }
    // Each entry's data range is checked here so that `ExtractEntry` can read `archive.Data() +
    // entry.start` without testing again.
    for (const PakArchiveEntry& entry : table.entries) {
        if (!entry.FitsIn(archive.Size())) {
            error = archivePath + ": truncated: the data of \"" + entry.name + "\" lies past the end of the file";
            return false;
        }
    }
    return true;
}

bool OpenArchive(const std::string& archivePath, std::unique_ptr<Platform::MappedFile>& archive, PakTable& table,
                 std::string& error)
{
    // The mapping is handed back to the caller because `ExtractEntry` reads entry data straight
    // out of it after the table has been read.
    archive = Platform::MappedFile::Open(archivePath);
    if (!archive) {
        error = "cannot open " + archivePath;
        return false;
    }
    return ReadWholeTable(archivePath, *archive, table, error);
}

int List(const std::string& archivePath)
{
    std::unique_ptr<Platform::MappedFile> archive;
    PakTable table;
    std::string error;
    if (!OpenArchive(archivePath, archive, table, error)) {
        return Fail(error);
    }
    for (const PakArchiveEntry& entry : table.entries) {
        // The size is cast to `unsigned` to match `%u`.
        std::printf("%s\t%u\n", entry.name.c_str(), unsigned(entry.size));
    }
    return 0;
}

// The entry's name as a path below the target folder; false for a name that would leave it
// (empty components, "." or "..").
bool RelativePath(std::string_view name, std::string& path)
{
    // Each component, split at '\' or '/', is checked and rejoined with '/'. For example,
    // "gfx\coin.png" becomes "gfx/coin.png", while a leading or trailing separator or a doubled
    // one yields an empty component and is refused, as is any "..".
    path.clear();
    size_t start = 0;
    while (true) {
        size_t end = name.find_first_of("\\/", start);
        // When no separator is left, `end` is npos and `substr` takes the rest of the name.
        std::string_view component = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        path += component;
        if (end == std::string_view::npos) {
            return true;
        }
        path += '/';
        start = end + 1;
    }
}

bool ExtractEntry(const Platform::MappedFile& archive, const PakArchiveEntry& entry, const std::string& folder,
                  std::string& error)
{
    std::string relative;
    if (!RelativePath(entry.name, relative)) {
        error = "refusing the entry name \"" + entry.name + "\": it does not name a file inside the folder";
        return false;
    }
    std::string path = folder + "/" + relative;
    // There is always a slash here, since `path` was built as `folder + "/" + relative`, so the
    // substring is the entry's parent folder.
    size_t lastSlash = path.rfind('/');
    if (!Platform::MakeFolders(path.substr(0, lastSlash))) {
        error = "cannot make the folder " + path.substr(0, lastSlash);
        return false;
    }
    // The buffer holds exactly the entry's bytes; `PakScramble` fills it from the archive data and
    // also takes the entry's start offset.
    std::vector<uint8_t> contents(entry.size);
    Tolm::PakScramble(archive.Data() + entry.start, contents.data(), contents.size(), entry.start);
    if (!Platform::WriteFileAtomically(path, contents.data(), contents.size())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int Extract(const std::string& archivePath, const std::string& folder)
{
    std::unique_ptr<Platform::MappedFile> archive;
    PakTable table;
    std::string error;
    if (!OpenArchive(archivePath, archive, table, error)) {
        return Fail(error);
    }
    // The target folder is made even for an archive with no entries.
    if (!Platform::MakeFolders(folder)) {
        return Fail("cannot make the folder " + folder);
    }
    // Entries are written in table order, and the first failure stops the run; files already
    // written stay in place.
    for (const PakArchiveEntry& entry : table.entries) {
        if (!ExtractEntry(*archive, entry, folder, error)) {
            return Fail(error);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is dropped, so `args[0]` is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "create") {
        return Create(args[1], args[2]);
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 3 && args[0] == "extract") {
        return Extract(args[1], args[2]);
    }
    std::fputs(kUsage, stderr);
    // Exit status 2 marks a usage error, apart from the 1 that `Fail` returns.
    return 2;
}
