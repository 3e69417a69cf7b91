// A fuzz target as a plain program, without libFuzzer: it runs the target on the inputs libFuzzer starts
// with (the empty one, and the single byte "\n" it tries on an empty corpus), then on every file named
// and every file of every folder named, in the order of their names, and ends with the number of inputs
// it ran. The tests replay the seed corpora this way in every build; a target's
// own check that fails ends the program with a signal, as it ends a fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input in a block of exactly its size, as libFuzzer hands it over, so that a read past its end is
// a read past a block.
void RunInput(const std::vector<char>& bytes)
{
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& named)
{
    if (!std::filesystem::is_directory(named)) {
        return {named};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(named)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    RunInput({});
    RunInput({'\n'});
    size_t ran = 2;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& file : InputsOf(argv[i])) {
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::fprintf(stderr, "Cannot read %s\n", file.c_str());
                return 2;
            }
            std::fprintf(stderr, "Running %s\n", file.c_str());
            RunInput({std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()});
            ++ran;
        }
    }
    std::fprintf(stderr, "Ran %zu inputs\n", ran);
    return 0;
}
