// The disk on POSIX: stat, opendir and mmap, with Windows-style names resolved per component.
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool ExistsOnDisk(const std::string& path)
{
    struct stat info
    {};
    return lstat(path.c_str(), &info) == 0;
}

// A sibling of component in folder whose name differs only in case, or empty when there is none.
std::string FindComponentIgnoringCase(const std::string& folder, std::string_view component)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return {};
    }
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, component)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FindData FindDataOf(const std::string& path, std::string name)
{
    FindData data;
    data.fileName = std::move(name);
    struct stat info
    {};
    if (stat(path.c_str(), &info) != 0) {
        return data;
    }
    data.attributes = S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeNormal;
    data.creationTime = UnixTimeToFileTime(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data.lastAccessTime = UnixTimeToFileTime(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data.lastWriteTime = UnixTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
    data.sizeHigh = uint32_t(size >> 32);
    data.sizeLow = uint32_t(size);
    return data;
}

bool MatchFrom(std::string_view name, std::string_view pattern)
{
    // Iterative matching with one backtrack point: the last '*' seen.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || SameIgnoringCase(name.substr(n, 1), pattern.substr(p, 1)))) {
            ++n;
            ++p;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

constexpr std::string_view kTemporaryMark = ".tmp";

// The writer's process id in a temporary file's name suffix: decimal digits only, above 0.
// A number as this program writes it into a name: decimal, no sign, no leading zero, at most nine digits.
bool ParseNameNumber(std::string_view digits, int& number)
{
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') {
        return false;
    }
    number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return true;
}

bool ProcessIsGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// More links in a row than this is a loop; the kernel gives up at 40 too.
constexpr int kMaxLinkHops = 40;

// The file a path finally names: symbolic links followed, however many in a row, a relative target taken
// from its link's folder. A dangling link gives the file it would name; a loop gives the path itself.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char target[PATH_MAX];
        ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            return current;
        }
        std::string next(target, size_t(length));
        current = next[0] == '/' ? next : FolderOf(current) + next;
    }
    return path;
}

// Opens a file for reading only when it is a regular one: a FIFO would wait for a writer and a device
// could read for ever. The open does not wait (O_NONBLOCK), and a regular file reads as usual with it.
// -1 with errno set otherwise: EISDIR for a folder, EINVAL for a file of another kind.
int OpenRegularFile(const std::string& path)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat info
    {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        int failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(descriptor);
        errno = failure;
        return -1;
    }
    return descriptor;
}

// Reads up to limit bytes; false on a read error, with errno set.
bool ReadUpTo(int descriptor, size_t limit, std::vector<uint8_t>& contents)
{
    constexpr size_t kBlock = 65536;
    contents.clear();
    while (contents.size() < limit) {
        size_t got = contents.size();
        contents.resize(got + std::min(kBlock, limit - got));
        ssize_t n = read(descriptor, contents.data() + got, contents.size() - got);
        contents.resize(got + size_t(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
    }
    return true;
}

// A copy set aside earlier, even by another process a moment ago, stays: false with EEXIST when the new
// name is taken. File systems that cannot rename without replacing are asked first whether it is.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    if (ExistsOnDisk(to)) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

constexpr std::string_view kAsideMark = ".corrupt";
// The damaged copies kept of one file: the oldest and the newest two. A damage that comes back at every
// start (a failing disk, a sync tool that writes a bad copy) sets a copy aside each time. The first holds
// the profile played for months; each later one only what was played since the start before. The oldest
// is kept for that, the newest two for the last sessions, for the player or a tool to bring back, and the
// folder stops growing.
constexpr size_t kNewestKeptAside = 2;

// Copy 1 is "<file>.corrupt", copy n "<file>.corrupt.<n>".
std::string AsideName(const std::string& path, int number)
{
    return path + std::string(kAsideMark) + (number == 1 ? std::string() : "." + std::to_string(number));
}

// The numbers of the copies of the file set aside so far.
std::vector<int> AsideNumbers(const std::string& path)
{
    std::string folder = FolderOf(path);
    std::string prefix = path.substr(folder.size()) + std::string(kAsideMark);
    std::vector<int> numbers;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return numbers;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (entryName.substr(0, prefix.size()) != prefix) {
            continue;
        }
        std::string_view rest = entryName.substr(prefix.size());
        int number = 0;
        if (rest.empty()) {
            numbers.push_back(1);
        } else if (rest[0] == '.' && ParseNameNumber(rest.substr(1), number) && number > 1) {
            numbers.push_back(number);
        }
    }
    closedir(dir);
    return numbers;
}

} // namespace

std::string DiskPath(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || ExistsOnDisk(path)) {
        return path;
    }
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = resolved.size();
    bool stillResolving = true;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string component = path.substr(start, end - start);
        if (!component.empty()) {
            if (stillResolving && component != "." && component != ".." && !ExistsOnDisk(resolved + component)) {
                std::string sibling = FindComponentIgnoringCase(resolved, component);
                if (sibling.empty()) {
                    stillResolving = false;
                } else {
                    component = sibling;
                }
            }
            resolved += component;
            if (end < path.size()) {
                resolved += '/';
            }
        }
        start = end + 1;
    }
    return resolved;
}

std::FILE* OpenFile(std::string_view name, const char* mode)
{
    return std::fopen(DiskPath(name).c_str(), mode);
}

bool Exists(std::string_view name)
{
    return ExistsOnDisk(DiskPath(name));
}

bool IsDirectory(std::string_view name)
{
    struct stat info
    {};
    return stat(DiskPath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(std::string_view name)
{
    return mkdir(DiskPath(name).c_str(), 0755) == 0;
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& contents)
{
    return ReadFileStart(name, SIZE_MAX, contents) == FileReadStatus::Read;
}

FileReadStatus ReadFileStart(std::string_view name, size_t limit, std::vector<uint8_t>& contents)
{
    contents.clear();
    int descriptor = OpenRegularFile(DiskPath(name));
    if (descriptor < 0) {
        return errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    }
    struct stat info
    {};
    if (fstat(descriptor, &info) == 0) {
        contents.reserve(std::min(limit, size_t(info.st_size)));
    }
    bool read = ReadUpTo(descriptor, limit, contents);
    int failure = errno;
    close(descriptor);
    errno = failure;
    return read ? FileReadStatus::Read : FileReadStatus::Failed;
}

std::string ReadFailureReason(std::string_view name, int error)
{
    struct stat info
    {};
    if (stat(DiskPath(name).c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return std::strerror(error);
    }
    return S_ISFIFO(info.st_mode) ? "a named pipe, not a regular file" : "not a regular file";
}

bool DeleteFile(std::string_view name)
{
    return unlink(DiskPath(name).c_str()) == 0;
}

uint64_t FileLastWriteTime(std::string_view name)
{
    int descriptor = OpenRegularFile(DiskPath(name));
    if (descriptor < 0) {
        return 0;
    }
    struct stat info
    {};
    uint64_t time = fstat(descriptor, &info) == 0 ? UnixTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec) : 0;
    close(descriptor);
    return time;
}

bool WriteFileAtomically(std::string_view name, const void* data, size_t size)
{
    // The rename is made in the target's own folder: renamed over the link, the file would take its place.
    std::string path = FollowLinks(DiskPath(name));
    std::string temporary = path + std::string(kTemporaryMark) + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += size_t(n);
    }
    bool ok = written == size && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        // The caller reports the failure's errno, not the clean-up's.
        int failure = errno;
        unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    // The rename itself must reach the disk too, or a power cut could bring the old name back.
    std::string folder = FolderOf(path);
    int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

void RemoveStaleTemporaryFiles(std::string_view name)
{
    std::string path = FollowLinks(DiskPath(name));
    std::string folder = FolderOf(path);
    std::string prefix = path.substr(folder.size()) + std::string(kTemporaryMark);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName = entry->d_name;
        pid_t writer = 0;
        if (entryName.substr(0, prefix.size()) == prefix && ParseNameNumber(entryName.substr(prefix.size()), writer) &&
            ProcessIsGone(writer)) {
            unlink((folder + entry->d_name).c_str());
        }
    }
    closedir(dir);
}

std::string SetFileAside(std::string_view name)
{
    std::string path = FollowLinks(DiskPath(name));
    std::vector<int> numbers = AsideNumbers(path);
    int number = numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    // Taken meanwhile by another process setting the same file aside.
    while (!RenameWithoutReplacing(path, AsideName(path, number))) {
        if (errno != EEXIST) {
            return {};
        }
        ++number;
    }
    numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    for (size_t i = kNewestKeptAside; i + 1 < numbers.size(); ++i) {
        unlink(AsideName(path, numbers[i]).c_str());
    }
    return AsideName(path, number);
}

void FailWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool SetCurrentFolder(std::string_view name)
{
    return chdir(DiskPath(name).c_str()) == 0;
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ProgramFile()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length <= 0 ? std::string() : std::string(buffer, size_t(length));
}

std::string ProgramFolderOf(const std::string& programFile)
{
    // The build names the installed data folder relative to the installed program.
    char installed[PATH_MAX];
    if (realpath((FolderOf(programFile) + QUENDARA_DATA_FROM_PROGRAM).c_str(), installed) && IsDirectory(installed)) {
        return std::string(installed) + "/";
    }
    return FolderOf(programFile);
}

std::string ProgramFolder()
{
    std::string file = ProgramFile();
    return file.empty() ? "./" : ProgramFolderOf(file);
}

bool MatchesWildcard(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*") {
        return true;
    }
    return MatchFrom(name, pattern);
}

std::unique_ptr<DirectorySearch> DirectorySearch::First(std::string_view pattern, FindData& data)
{
    std::string path = DiskPath(pattern);
    std::string folder = FolderOf(path);
    std::string wildcard = path.substr(folder.size());
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return nullptr;
    }
    auto search = std::unique_ptr<DirectorySearch>(new DirectorySearch);
    while (dirent* entry = readdir(dir)) {
        if (MatchesWildcard(entry->d_name, wildcard)) {
            search->matches.push_back(FindDataOf(folder + entry->d_name, entry->d_name));
        }
    }
    closedir(dir);
    std::sort(search->matches.begin(), search->matches.end(),
              [](const FindData& a, const FindData& b) { return a.fileName < b.fileName; });
    if (!search->Next(data)) {
        return nullptr;
    }
    return search;
}

bool DirectorySearch::Next(FindData& data)
{
    if (next >= matches.size()) {
        return false;
    }
    data = matches[next++];
    return true;
}

std::unique_ptr<MappedFile> MappedFile::Open(std::string_view name)
{
    int fd = OpenRegularFile(DiskPath(name));
    if (fd < 0) {
        return nullptr;
    }
    struct stat info
    {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return nullptr;
    }
    uint64_t size = uint64_t(info.st_size);
    // An empty file cannot be mapped; it still opens, as a mapping of nothing.
    void* view = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    close(fd);
    if (view == MAP_FAILED) {
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const uint8_t*>(view), size));
}

MappedFile::~MappedFile()
{
    if (size) {
        munmap(const_cast<uint8_t*>(data), size);
    }
}

uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    return uint64_t(seconds + kSecondsFrom1601To1970) * 10000000u + uint64_t(nanoseconds / 100);
}

} // namespace Platform
