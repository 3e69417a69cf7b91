#include "game/GameSingletons.h"

#include "board/ArrowHelper.h"
#include "board/BonusManHelper.h"
#include "board/BonusPanel.h"
#include "board/BonusPanelFront.h"
#include "board/FieldLive.h"
#include "board/Level.h"
#include "board/PathStorage.h"
#include "board/Solver.h"
#include "bricks/BrickHelper.h"
#include "core/SingletonOwner.h"
#include "effects/GlobalParticles.h"
#include "effects/ParticleConfigManager.h"
#include "gamewidgets/BaseCursor.h"
#include "gamewidgets/CursorPointer.h"
#include "gamewidgets/CustomCursor.h"
#include "hud/TimerPanel.h"
#include "hud/TopPanel.h"
#include "profile/UserProfile.h"
#include "sound/MusicManager.h"
#include "town/BuildingsFactory.h"
#include "town/Town.h"
#include "town/TownManFactory.h"
#include "windows/ConfirmWindow.h"
#include "windows/ContinueWindow.h"
#include "windows/FieldHints.h"
#include "windows/HelpWindow.h"
#include "windows/LevelCompleteWindow.h"
#include "windows/OptionsWindow.h"
#include "windows/PauseWindow.h"
#include "windows/PeopleBonusWindow.h"
#include "windows/ProfileWindows.h"

namespace {

// The order, first deleted first, and why:
// - The windows go first: nothing else refers to them. The confirmation precedes the continue window,
//   whose destructor would otherwise queue it for a later deletion.
// - The board's helpers (hints, people bonus, the board with its solver and path, the bonus bar with its
//   front, lights and tool cursors) go next. The bonus bar puts back the pointer cursor as it goes, so the
//   cursors outlive it.
// - The panels, the level and the brick pictures: the board that drew with them is gone.
// - The town goes before its factories, which its buildings and people come from.
// - The profile saves itself and writes the remembered slot through the application, which is still whole.
// - The pointer goes before the cursor widget that shows it; nothing shows a cursor after this.
// - The particle layer and its configurations follow everything that fires particles or global effects, so
//   that nothing going before them asks the getter for a fresh layer on its way out. The music goes last:
//   it refers to nothing but the application's music interface, which outlives all of them.
// The core's clock is not the game's: the framework deletes it after this, with the rest of its core.
using ExitOrder =
    SingletonOwner<ConfirmWindow, ContinueWindow, NewProfileWindow, ProfileWindow, OptionsWindow, HelpWindow,
                   PauseWindow, LevelCompleteWindow, PeopleBonusWindow, FieldHints, BonusManHelper, FieldLive, Solver,
                   PathStorage, BonusPanel, BonusPanelFront, BonusPanelLights, CursorHamer, CursorBomb, CursorDestroy,
                   TopPanel, TimerPanel, Level, ArrowHelper, BrickHelper, Town, BuildingsFactory, TownManFactory,
                   UserProfile, CursorPointer, CustomCursor, GlobalParticles, ParticleConfigManager, MusicManager>;

} // namespace

void GameSingletons::DestroyAll()
{
    ExitOrder::DestroyAll();
}
