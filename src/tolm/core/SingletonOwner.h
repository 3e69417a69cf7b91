// Takes apart a fixed list of singletons at one place, in the order the list states.
#pragma once

#include "core/Singleton.h"

// Each listed class is deleted in list order, the first listed first, so a class's destructor may still
// use every class listed after it. One not made (or already gone) is skipped; the getters then build fresh
// objects, so a later start after DestroyAll begins from nothing.
template <typename... Listed>
class SingletonOwner
{
public:
    static void DestroyAll() { (Listed::DeleteInstance(), ...); }
};
