// The game's inform windows answered in a test's script as a player answers them, with OK.
#pragma once

#include <string>
#include <vector>

// Answers every inform window shown and not answered yet, noting each one's text at the end of `informed`.
void AnswerInform(std::vector<std::string>& informed);
