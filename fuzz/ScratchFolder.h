// What every fuzz target that writes files shares: a folder of its own per fuzzing process, removed when
// the process ends, so that runs side by side never write each other's inputs and nothing is left behind. A target
// that reads several files cuts one input into the files of one case; the parts of an input are
// separated by kPartSeparator, and the seed inputs in the corpus show the layout each target expects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ScratchFolder {

inline constexpr std::string_view kPartSeparator = "\n--next-file--\n";
// The folder's sub-folder that stands for the home folder.
inline constexpr const char* kHome = "home";

// The folder's path is never destroyed, so that it is still there when the exit handler runs.
inline const std::filesystem::path* folder = nullptr;

inline void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
}

// A target that finds a fault ends by a signal, past every exit handler, whether a fuzzer runs it or its
// finding is replayed by hand: a shell that waits for the end of the process's side of a pipe, however the
// process ends, then removes the folder.
inline void RemoveFolderAtTheEnd()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string script = "cat > /dev/null; rm -rf -- \"$0\"";
    std::string path = folder->string();
    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, script.data(), path.data(), nullptr};
    pid_t watcher = 0;
    posix_spawn(&watcher, "/bin/sh", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
}

inline const std::filesystem::path& Path()
{
    if (!folder) {
        std::string name = "quendara-fuzz-" + std::to_string(std::random_device()());
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() / name);
        std::filesystem::create_directories(*folder);
        RemoveFolderAtTheEnd();
        // At once on a plain exit, for whoever looks at the temporary folder right after.
        std::atexit(RemoveFolder);
    }
    return *folder;
}

// The settings and user data a target's application writes go into the folder too, never the home of
// whoever runs the fuzzer.
inline void KeepSettingsInside()
{
    const std::string home = (Path() / kHome).string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
}

// The whole path of a file of the folder.
inline std::string FilePath(const std::string& name)
{
    return (Path() / name).string();
}

inline bool WriteFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The input's parts, at most as many as asked for: the last one takes the rest.
inline std::vector<std::string_view> Split(const uint8_t* data, size_t size, size_t maxParts)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        size_t end = rest.find(kPartSeparator);
        if (end == std::string_view::npos) {
            break;
        }
        parts.push_back(rest.substr(0, end));
        rest.remove_prefix(end + kPartSeparator.size());
    }
    parts.push_back(rest);
    return parts;
}

// Empties the folder but for the settings' home, then writes the input's parts under the names given,
// in their order, making the folders a name holds; a name without a part makes no file.
inline void WriteCase(const uint8_t* data, size_t size, const std::vector<std::string>& names)
{
    for (const auto& entry : std::filesystem::directory_iterator(Path())) {
        if (entry.path().filename() == kHome) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
    std::vector<std::string_view> parts = Split(data, size, names.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        std::error_code ignored;
        std::filesystem::create_directories((Path() / names[i]).parent_path(), ignored);
        WriteFile(FilePath(names[i]), parts[i]);
    }
}

// The folder as the working folder for one input, for files named relative to it. libFuzzer reads its
// inputs by paths relative to the folder it was started in, so that one comes back before the next input.
class AsWorkingFolder
{
public:
    AsWorkingFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
    ~AsWorkingFolder() { std::filesystem::current_path(previous); }
    AsWorkingFolder(const AsWorkingFolder&) = delete;
    AsWorkingFolder& operator=(const AsWorkingFolder&) = delete;

private:
    std::filesystem::path previous;
};

} // namespace ScratchFolder
