// The command line the sound tools share: `TOOL [--wav] OUTPUT_FOLDER RECIPE.xml...`.
#pragma once

#include <functional>
#include <optional>
#include <string>

class TiXmlElement;

namespace Synth {

// Writes what one recipe file's root element asks for into the folder, as WAVE files when wave is set;
// the name of a file it could not write, or nothing. May throw RecipeError.
using WriteRecipes =
    std::function<std::optional<std::string>(const TiXmlElement& recipes, const std::string& folder, bool wave)>;

// Each recipe file in turn, its root element named `root`; the first error, printed as "TOOL: ...", ends
// the run with 1.
int RunRecipeFiles(int argc, char** argv, const std::string& tool, const std::string& root, const WriteRecipes& write);

} // namespace Synth
