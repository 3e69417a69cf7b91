/*
 * Answers the command line before the game exists. The arguments are scanned for "--help" or
 * "--version"; the first of them met decides the text Print writes to out, and Print's result
 * becomes the exit code. With neither present, every argument whose name before '=' is not
 * set_start_level gets a warning on err, and the empty result tells the caller to start the game.
 */
#include "game/CommandLineAnswers.h"

#include <string_view>

namespace {

// The one option the game's handler acts on (its value: "level" and three digits).
constexpr std::string_view kStartLevelOption = "set_start_level";

constexpr const char* kHelp = "Usage: quendara [set_start_level=levelNNN]\n"
                              "       quendara --help | --version\n"
                              "\n"
                              "Quendara, a casual chain-puzzle game: draw chains of three or more like bricks,\n"
                              "and build a town of thirty buildings between the levels.\n"
                              "\n"
                              "  set_start_level=levelNNN  a new player starts at level NNN (level001 to level060)\n"
                              "  --help                    show this help and exit\n"
                              "  --version                 show the version and exit\n"
                              "\n"
                              "The game starts full screen, its 800 x 600 picture scaled over the desktop\n"
                              "keeping its shape; Alt+Enter switches to a window and back. The window shows\n"
                              "the picture at the largest whole multiple of 800 x 600 that fits in nine tenths\n"
                              "of the desktop's work area (2400 x 1800 on a 3840 x 2160 desktop, 800 x 600\n"
                              "below 1778 x 1334), and can be resized.\n"
                              "Settings are kept in $XDG_CONFIG_HOME/Tarvel Studio, players in\n"
                              "$XDG_DATA_HOME/Tarvel Studio/Quendara. QUENDARA_DEBUG_OUTPUT=0 silences the\n"
                              "statistics the game writes to stderr at exit.\n";

// QUENDARA_VERSION must expand to a string literal, since it is joined to its neighbours at
// compile time.
constexpr const char* kVersion = "Quendara " QUENDARA_VERSION "\n";

std::string_view OptionName(std::string_view argument)
{
    // Without '=', find gives npos and substr keeps the whole argument: "set_start_level=level007"
    // gives "set_start_level", and a bare "set_start_level" counts as known too.
    return argument.substr(0, argument.find('='));
}

} // namespace

std::optional<int> CommandLineAnswers::Answer(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    // argv[0], the program's name, is skipped.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help") {
            return Print(out, err, kHelp);
        }
        if (argument == "--version") {
            return Print(out, err, kVersion);
        }
    }
    // Warnings are written only when the game is to start; an answer to "--help" or "--version"
    // prints none.
    WarnOfUnknownOptions(argc, argv, err);
    return std::nullopt;
}

int CommandLineAnswers::Print(std::FILE* out, std::FILE* err, const char* text)
{
    // A full disk or a closed pipe is a failed answer, which a script must be able to tell.
    if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
        std::fputs("quendara: cannot write the answer to stdout\n", err);
        return 1;
    }
    return 0;
}

void CommandLineAnswers::WarnOfUnknownOptions(int argc, const char* const* argv, std::FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        // Only the option's name is checked, so a malformed start-level value draws no warning
        // here.
        if (OptionName(argv[i]) != kStartLevelOption) {
            std::fprintf(err, "quendara: ignoring unknown option \"%s\" (quendara --help lists the options)\n",
                         argv[i]);
        }
    }
}
