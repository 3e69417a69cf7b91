// The crash windows' process reading its hand-over from its standard input. What it reads must write
// back to bytes that read the same, so that nothing read is lost or changed on the way.
#include "diagnostics/CrashHandOver.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CrashHandOver read = ReadCrashHandOver(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ReadCrashHandOver(WriteCrashHandOver(read)) != read) {
        __builtin_trap();
    }
    return 0;
}
