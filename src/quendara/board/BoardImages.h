// The board draws its bricks, cells and arrows without looking for missing pictures; this check, made
// when the loading is done, before the first board is built, names the first one that is missing instead.
#pragma once

#include <string>
#include <vector>

// The resource ids of every picture the board draws.
std::vector<const char*> BoardImageIds();
// True when every picture of the board is loaded; else false with an error text naming the id.
bool CheckBoardImages(std::string& error);
