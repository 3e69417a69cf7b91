// What the program answers at the command line before the game exists: "--help" and "--version" on
// stdout, and a line on stderr for each option the game does not take. The game still starts with
// such an option, which its handler ignores; the line only tells the player so.
#pragma once

#include <cstdio>
#include <optional>

class CommandLineAnswers
{
public:
    // The exit code when the answer ends the program (0, or 1 when the answer could not be written),
    // nothing when the game is to start.
    static std::optional<int> Answer(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

private:
    static int Print(std::FILE* out, std::FILE* err, const char* text);
    static void WarnOfUnknownOptions(int argc, const char* const* argv, std::FILE* err);
};
