/*
 * Collects the resource ids of the board's pictures, the fixed cell, line and arrow ones followed
 * by one for each brick type, and checks them in that order, stopping at the first id whose image
 * lookup fails and naming it in the error text.
 */
#include "board/BoardImages.h"

#include "board/ArrowHelper.h"
#include "board/CellGfx.h"
#include "board/CellSimple.h"
#include "bricks/BrickHelper.h"
#include "resources/ResourceLookups.h"

std::vector<const char*> BoardImageIds()
{
    std::vector<const char*> ids = {
        CellWithBorder::kBorderImageId, CellWithBorder::kCornerImageId, CellWithBorder::kInnerImageId,
        CellGfx::kLineImageId,          CellSimple::kPlainImageId,      CellSimple::kLockedImageId,
        CellSimple::kLocked2ImageId,    ArrowHelper::kImageId,
    };
    // Both ends are included, so the last brick type's picture is checked as well.
    for (int type = kBrickGoldFirst; type <= kBrickLiveBonus; ++type) {
        ids.push_back(BrickImageId(type));
    }
    return ids;
}

bool CheckBoardImages(std::string& error)
{
    for (const char* id : BoardImageIds()) {
        if (!GetImageById(id)) {
            error = std::string("The board's picture ") + id + " is missing.";
            return false;
        }
    }
    return true;
}
