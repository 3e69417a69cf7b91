// The game's one-of-a-kind objects, and the order in which the exit takes them apart. Each is made by its
// getter on first use, mostly by the screen that needs it; the screens delete some of them as they go.
// What is left at the exit goes here and nowhere else, each class at most once.
#pragma once

class GameSingletons
{
public:
    // Deletes every one of them still made, in a fixed order (see the source).
    static void DestroyAll();
};
