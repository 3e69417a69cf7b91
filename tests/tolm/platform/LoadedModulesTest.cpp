// Naming a code address after the function that holds it: from a made-up table, where the numbers are
// known, and from this test program and the C library as they are loaded, whose tables leave gaps
// between their functions.
#include "platform/LoadedModules.h"

#include "platform/ImageHelp.h"

#include <cstring>
#include <dlfcn.h>
#include <gmock/gmock.h>

namespace {

// Two functions: 0x1000 for 0x20 bytes and 0x2000 for 0x10 bytes, the module loaded at 0x400000.
constexpr char kNames[] = "\0First\0Second";
const Platform::ModuleSymbol kSymbols[] = {{0x1000, 0x20, 1}, {0x2000, 0x10, 7}};
const Platform::LoadedModule kModule = {"/opt/module", true, 0x400000, nullptr, 0, kSymbols, 2, kNames};

struct Lookup
{
    uintptr_t address;
    // Null when no function holds the address.
    const char* name;
    uintptr_t displacement;
};

Platform::SymGetSymFromAddrProc SymbolLookup()
{
    for (const Platform::LibraryExport& entry : Platform::ImageHelpExports()) {
        if (std::strcmp(entry.name, "SymGetSymFromAddr") == 0) {
            return reinterpret_cast<Platform::SymGetSymFromAddrProc>(entry.address);
        }
    }
    return nullptr;
}

// The linked address just past the end of a function of the module that holds the address, where no
// function starts: the widest such gap; 0 when there is none.
uintptr_t AddressInAGap(uintptr_t codeAddress, Platform::LoadedModule& module)
{
    if (!Platform::FindLoadedModule(codeAddress, module)) {
        return 0;
    }
    uintptr_t widest = 0;
    uintptr_t found = 0;
    for (size_t i = 0; i + 1 < module.symbolCount; ++i) {
        uintptr_t end = module.symbols[i].address + module.symbols[i].size;
        uintptr_t next = module.symbols[i + 1].address;
        if (end < next && next - end > widest) {
            widest = next - end;
            found = end;
        }
    }
    return found;
}

__attribute__((noinline)) void CodeOfThisProgram()
{
    asm volatile("");
}

} // namespace

// A function holds the addresses from its start up to its end, the end left out: a fault there is not
// the function's, and the next function may start there. A caller's frame, whose address is where its
// call returns to and lies at the end of a function whose last instruction is a call that never returns,
// is looked up at the byte before by the crash report's stack walk (its tests show the frames so named).
TEST(FindModuleSymbol, NamesTheFunctionThatHoldsTheAddress)
{
    const Lookup lookups[] = {
        {0x400FFF, nullptr, 0},    {0x401000, "First", 0}, {0x40101F, "First", 0x1F},
        {0x401020, nullptr, 0},    {0x401800, nullptr, 0}, {0x402000, "Second", 0},
        {0x40200F, "Second", 0xF}, {0x402010, nullptr, 0}, {0x10402010, nullptr, 0},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(testing::Message() << std::hex << lookup.address);
        const char* name = nullptr;
        uintptr_t displacement = 0;
        bool found = Platform::FindModuleSymbol(kModule, lookup.address, name, displacement);
        ASSERT_EQ(found, lookup.name != nullptr);
        if (found) {
            EXPECT_STREQ(name, lookup.name);
            EXPECT_EQ(displacement, lookup.displacement);
        }
    }
}

// The program's map file names what the program's own table leaves out.
TEST(SymGetSymFromAddr, LeavesTheProgramsCodeBetweenItsFunctionsUnnamed)
{
    Platform::SymGetSymFromAddrProc lookup = SymbolLookup();
    ASSERT_NE(lookup, nullptr) << "libunwind is installed";
    Platform::LoadedModule program{};
    uintptr_t gap = AddressInAGap(reinterpret_cast<uintptr_t>(&CodeOfThisProgram), program);
    ASSERT_NE(gap, 0u);
    char name[256];
    uintptr_t displacement = 0;
    EXPECT_FALSE(lookup(program.loadBase + gap, name, sizeof name, &displacement)) << name << "+" << displacement;
    ASSERT_TRUE(lookup(reinterpret_cast<uintptr_t>(&CodeOfThisProgram), name, sizeof name, &displacement));
    EXPECT_THAT(name, testing::HasSubstr("CodeOfThisProgram"));
    EXPECT_EQ(displacement, 0u);
}

TEST(SymGetSymFromAddr, NamesALibrarysCodeBetweenItsFunctionsByTheLibrary)
{
    Platform::SymGetSymFromAddrProc lookup = SymbolLookup();
    ASSERT_NE(lookup, nullptr) << "libunwind is installed";
    // The C library's own function, not a sanitizer's stand-in for it.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    Platform::LoadedModule library{};
    uintptr_t gap = AddressInAGap(reinterpret_cast<uintptr_t>(dlsym(libc, "write")), library);
    dlclose(libc);
    ASSERT_NE(gap, 0u);
    ASSERT_FALSE(library.program);
    char name[256];
    uintptr_t displacement = 0;
    ASSERT_TRUE(lookup(library.loadBase + gap, name, sizeof name, &displacement));
    EXPECT_STREQ(name, "libc.so.6");
    EXPECT_EQ(displacement, gap);
}
