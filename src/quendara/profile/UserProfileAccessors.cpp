// The static accessors through which the rest of the game reads and changes the open profile.
#include "profile/ProfileCallsUp.h"
#include "profile/UserProfile.h"

#include <algorithm>

namespace {

// Building ids 0..29, in six groups of five.
constexpr int kBuildings = 30;
constexpr int kBuildingsPerGroup = 5;

uint32_t BitOf(int id)
{
    // The cast to unsigned makes a negative id wrap too: -1 becomes bit 31, and id 33 shares bit 1
    // with id 1.
    return 1u << (unsigned(id) % 32);
}

// A sum past the int32 range wraps round, as the stored field does, rather than being undefined.
void AddWrapping(int32_t& total, int amount)
{
    // The sum is taken in 64 bits so it cannot overflow itself; narrowing then wraps it, so
    // INT32_MAX + 1 stores INT32_MIN.
    total = int32_t(int64_t(total) + amount);
}

} // namespace

void UserProfile::ResetProgress()
{
    // The qualified call reaches the record's own reset; an unqualified call would name this
    // static and recurse.
    Instance()->UserInfo::ResetProgress();
    // A town not built yet reads the profile when it is.
    RefreshTownFromProfile();
}

void UserProfile::ClearSavedLevel()
{
    // Qualified for the same reason as in ResetProgress.
    Instance()->UserInfo::ClearSavedLevel();
}

int UserProfile::GetLevel()
{
    return Instance()->level;
}

bool UserProfile::AdvanceLevel()
{
    // Advancing wraps like the other sums; the static ClearSavedLevel then drops the level in
    // progress.
    AddWrapping(Instance()->level, 1);
    ClearSavedLevel();
    return true;
}

int UserProfile::GetScore()
{
    return Instance()->score;
}

void UserProfile::AddScore(int amount)
{
    AddWrapping(Instance()->score, amount);
}

int UserProfile::GetGold()
{
    return Instance()->gold;
}

int UserProfile::GetFood()
{
    return Instance()->food;
}

int UserProfile::GetSupplies()
{
    return Instance()->supplies;
}

void UserProfile::AddGold(int amount)
{
    AddWrapping(Instance()->gold, amount);
}

void UserProfile::AddFood(int amount)
{
    AddWrapping(Instance()->food, amount);
}

void UserProfile::AddSupplies(int amount)
{
    AddWrapping(Instance()->supplies, amount);
}

void UserProfile::SetBuildingBuilt(int id)
{
    Instance()->builtMask |= BitOf(id);
}

bool UserProfile::IsBuildingBuilt(int id)
{
    return (Instance()->builtMask & BitOf(id)) != 0;
}

int UserProfile::GetHighestBuiltBuilding()
{
    // The scan runs from the top, so gaps below do not matter: with only building 29 built it
    // returns 29.
    for (int id = kBuildings - 1; id >= 0; --id) {
        if (IsBuildingBuilt(id)) {
            return id;
        }
    }
    return -1;
}

bool UserProfile::IsTownUnfinished()
{
    // Only building 29 decides: with 29 built and others missing, the town counts as finished.
    return GetHighestBuiltBuilding() != kBuildings - 1;
}

int UserProfile::GetBuildingGroup()
{
    for (int id = 0; id < kBuildings; ++id) {
        if (!IsBuildingBuilt(id)) {
            // Example: with 0..11 built and 12 not, the group is 12 / 5 = 2.
            return id / kBuildingsPerGroup;
        }
    }
    // The last group stays on once the town is complete.
    return kBuildings / kBuildingsPerGroup - 1;
}

void UserProfile::SetPersonArrived(int id)
{
    Instance()->arrivedMask |= BitOf(id);
}

bool UserProfile::HasPersonArrived(int id)
{
    return (Instance()->arrivedMask & BitOf(id)) != 0;
}

uint32_t UserProfile::GetHintMaskLow()
{
    return Instance()->hintMaskLow;
}

uint32_t UserProfile::GetHintMaskHigh()
{
    return Instance()->hintMaskHigh;
}

void UserProfile::SetHintMaskLow(uint32_t mask)
{
    Instance()->hintMaskLow = mask;
}

void UserProfile::SetHintMaskHigh(uint32_t mask)
{
    Instance()->hintMaskHigh = mask;
}

std::string UserProfile::GetProfileName()
{
    // Taken from the slot names, so it is empty while no profile is open, even when the record
    // holds a name.
    return Instance()->GetActiveSlotName();
}

bool UserProfile::HoldsProgress()
{
    // Qualified, as in ResetProgress, to reach the record's own check.
    return Instance()->UserInfo::HoldsProgress();
}

bool UserProfile::HasSavedLevel()
{
    return Instance()->savedLevelFlag != 0;
}

void UserProfile::SaveLevel(FieldBase& board)
{
    SaveBoardToProfile(board);
    // The board writes its cells first, and only then is the flag set.
    Instance()->savedLevelFlag = 1;
}

void UserProfile::RestoreLevel(FieldBase& board)
{
    LoadBoardFromProfile(board);
}

void UserProfile::SetSavedCell(int index, uint32_t word)
{
    if (index >= 0 && index < kSavedCells) {
        Instance()->savedCells[index] = word;
    }
}

uint32_t UserProfile::GetSavedCell(int index)
{
    return index >= 0 && index < kSavedCells ? Instance()->savedCells[index] : 0;
}

void UserProfile::SetSavedAllowedTypes(const std::string& text)
{
    char* types = Instance()->savedAllowedTypes;
    // The field is cleared first, so a text shorter than 64 leaves a terminator. A 64-character
    // text fills the field with none, and GetSavedAllowedTypes handles that by stopping its search
    // at 64.
    std::fill_n(types, kAllowedTypesLength, '\0');
    text.copy(types, kAllowedTypesLength);
}

std::string UserProfile::GetSavedAllowedTypes()
{
    const char* types = Instance()->savedAllowedTypes;
    return std::string(types, std::find(types, types + kAllowedTypesLength, '\0'));
}

void UserProfile::SetSavedCounters(int gold, int food, int supplies, int score, float timer)
{
    UserProfile* profile = Instance();
    profile->savedGold = gold;
    profile->savedFood = food;
    profile->savedSupplies = supplies;
    profile->savedScore = score;
    profile->savedTimer = timer;
}

void UserProfile::GetSavedCounters(int* gold, int* food, int* supplies, int* score, float* timer)
{
    const UserProfile* profile = Instance();
    // Generic, so one lambda serves both the int and the float outputs; a null pointer is skipped.
    const auto copy = [](auto* to, auto value) {
        if (to) {
            *to = value;
        }
    };
    copy(gold, profile->savedGold);
    copy(food, profile->savedFood);
    copy(supplies, profile->savedSupplies);
    copy(score, profile->savedScore);
    copy(timer, profile->savedTimer);
}

void UserProfile::SetSavedBonusCharges(float hammer, float bomb, float lightning, float mixer, float destroy)
{
    float* charges = Instance()->savedBonusCharges;
    // The index order 0..4 must match GetSavedBonusCharges and the order of the charges in the
    // file.
    charges[0] = hammer;
    charges[1] = bomb;
    charges[2] = lightning;
    charges[3] = mixer;
    charges[4] = destroy;
}

void UserProfile::GetSavedBonusCharges(float* hammer, float* bomb, float* lightning, float* mixer, float* destroy)
{
    const float* charges = Instance()->savedBonusCharges;
    *hammer = charges[0];
    *bomb = charges[1];
    *lightning = charges[2];
    *mixer = charges[3];
    *destroy = charges[4];
}
