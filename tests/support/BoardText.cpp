/*
 * Turns a board into text with two characters per cell: a brick character, then a lock mark ('2',
 * '1' or a space). Unplayable cells become two spaces, so columns stay aligned. TrimRows strips
 * trailing spaces from each row and drops trailing blank rows. BrickTypeOf reverses BrickChar.
 */
#include "support/BoardText.h"

#include "board/CellBase.h"
#include "board/FieldActions.h"
#include "bricks/BoardTypes.h"

#include <sstream>

// Each group of types maps onto consecutive characters from its own start: gold from 'a', food
// from 'k', supplies from 's', hammer to destroy from '1'. For example, kBrickGoldFirst + 2 gives
// 'c'. Any other type is '.', except the live bonus, which is '+'.
char BrickChar(int type)
{
    if (type >= kBrickGoldFirst && type <= kBrickGoldLast) {
        return char('a' + type - kBrickGoldFirst);
    }
    if (type >= kBrickFoodFirst && type <= kBrickFoodLast) {
        return char('k' + type - kBrickFoodFirst);
    }
    if (type >= kBrickSuppliesFirst && type <= kBrickSuppliesLast) {
        return char('s' + type - kBrickSuppliesFirst);
    }
    if (type >= kBrickHammer && type <= kBrickDestroy) {
        return char('1' + type - kBrickHammer);
    }
    return type == kBrickLiveBonus ? '+' : '.';
}

int BrickTypeOf(char c)
{
    // A linear search over every type from the first gold type to the live bonus. It returns the
    // first type whose character matches, and kBrickEmpty when none does.
    for (int type = kBrickGoldFirst; type <= kBrickLiveBonus; ++type) {
        if (BrickChar(type) == c) {
            return type;
        }
    }
    return kBrickEmpty;
}

std::string BoardText(const FieldActions& board)
{
    std::string text;
    for (int y = 0; y < kFieldHeight; ++y) {
        for (int x = 0; x < kFieldWidth; ++x) {
            const CellBase* cell = board.GetCell(x, y);
            if (!board.IsPlayable(x, y)) {
                text += "  ";
                continue;
            }
            text += BrickChar(board.GetBrickType(x, y));
            // Lock 2 is tested first, so a cell with both flags shows '2'.
            text += cell->HasFlag(kCellLock2) ? '2' : cell->HasFlag(kCellLock1) ? '1' : ' ';
        }
        text += '\n';
    }
    return text;
}

std::string BoardRows(const FieldActions& board)
{
    return TrimRows(BoardText(board));
}

std::string TrimRows(const std::string& boardText)
{
    std::istringstream text(boardText);
    std::string rows;
    std::size_t used = 0;
    for (std::string row; std::getline(text, row);) {
        // For a row of spaces only, find_last_not_of gives npos, and npos + 1 is 0, so the row
        // becomes empty.
        rows += row.substr(0, row.find_last_not_of(' ') + 1) + '\n';
        // used ends after the last row with a non-space, so blank rows at the end are cut and
        // blank rows in between are kept. For example, "a1  \n    \n" gives "a1\n".
        if (row.find_first_not_of(' ') != std::string::npos) {
            used = rows.size();
        }
    }
    return rows.substr(0, used);
}
