/*
 * Runs a sound tool's command line: it reads the optional --wav flag, which counts only as the
 * first argument, and the output folder, then loads each recipe file in turn, checks its root
 * element's name and hands it to the write callback, stopping at the first failure.
 */
#include "RecipeFiles.h"

#include "VoiceRecipes.h"

#include <cstdio>
#include <tinyxml.h>

namespace Synth {

namespace {

int Fail(const std::string& tool, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), message.c_str());
    return 1;
}

} // namespace

int RunRecipeFiles(int argc, char** argv, const std::string& tool, const std::string& root, const WriteRecipes& write)
{
    const bool wave = argc > 1 && std::string(argv[1]) == "--wav";
    const int first = wave ? 2 : 1;
    // With --wav, first is 2, so argc must be at least 4: the program, the flag, the folder and
    // one recipe.
    if (argc < first + 2) {
        return Fail(tool, "usage: " + tool + " [--wav] OUTPUT_FOLDER RECIPE.xml...");
    }
    const std::string folder = argv[first];
    for (int i = first + 1; i < argc; ++i) {
        TiXmlDocument document(argv[i]);
        if (!document.LoadFile() || !document.RootElement() || document.RootElement()->ValueStr() != root) {
            return Fail(tool, std::string(argv[i]) + ": not a <" + root + "> recipe file");
        }
        try {
            if (std::optional<std::string> unwritten = write(*document.RootElement(), folder, wave)) {
                return Fail(tool, "cannot write " + *unwritten);
            }
        } catch (const RecipeError& error) {
            // The RecipeError's text follows the failing recipe's path; sounds written before it
            // are left in the folder.
            return Fail(tool, std::string(argv[i]) + " " + error.what());
        }
    }
    return 0;
}

} // namespace Synth
