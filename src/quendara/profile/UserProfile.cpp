// The slot files and the open profile's life from start to exit.
#include "profile/UserProfile.h"

#include "app/TolmAppBase.h"
#include "core/PathUtils.h"
#include "core/StringUtils.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Registry setting in which the destructor stores the open slot and from which RememberedSlot
// reads it back.
const char* const kRememberedSlotSetting = "UserProfile";

void Log(const std::string& text)
{
    // Each message gets the prefix and ends with CR LF.
    Platform::DebugOutput("Profile: " + text + "\r\n");
}

} // namespace

UserProfile::UserProfile() : profileFolder(Tolm::GetUserDataFolder() + "profiles")
{
    // The folder is created before any slot file is read or written.
    Tolm::MakeDirectories(profileFolder);
    // Names are scanned before anything opens, so FindSlotByName and GetFreeSlot know every slot
    // from the start.
    ScanSlots();
    // The record starts empty, so when no slot loads the player has a blank profile and no slot is
    // open.
    MakeEmpty();
    // A remembered slot that does not load leaves others that may: opening none would have the first
    // new profile saved over slot 0.
    const int remembered = RememberedSlot();
    if (remembered < 0 || !LoadSlot(remembered)) {
        LoadFirstValidSlot();
    }
    Log(activeSlot < 0 ? "none open at start" : Tolm::FormatString("slot %d open at start", activeSlot));
}

UserProfile::~UserProfile()
{
    // The save runs before activeSlot is stored, so the remembered slot is the one just written;
    // -1 is stored when none is open.
    SaveOpenProfile();
    if (Tolm::gTolmApp) {
        Tolm::gTolmApp->WriteRegistryInt(kRememberedSlotSetting, activeSlot);
    }
}

int UserProfile::RememberedSlot()
{
    int slot = -1;
    // A missing app and an unset setting both count as no remembered slot.
    if (!Tolm::gTolmApp || !Tolm::gTolmApp->ReadRegistryInt(kRememberedSlotSetting, slot)) {
        return -1;
    }
    return IsSlot(slot) ? slot : -1;
}

std::string UserProfile::GetSlotPath(int slot) const
{
    return Tolm::FormatString("%s\\slot%d.profile", profileFolder.c_str(), slot);
}

bool UserProfile::SaveSlot(int slot)
{
    if (!IsSlot(slot)) {
        return false;
    }
    const bool written = WriteToFile(GetSlotPath(slot));
    // Stale temporaries are cleared after each write, whether or not it worked.
    RemoveStaleTemporaryFiles();
    activeSlot = slot;
    slotNames[slot] = GetName();
    // Example: one save works, then two fail. The first failure sets the news, because
    // savesFailing was false. The second keeps it unless it was taken in between. A save that
    // works clears both flags.
    saveFailureNews = !written && (saveFailureNews || !savesFailing);
    savesFailing = !written;
    if (!written) {
        Log("could not save slot " + std::to_string(slot) + " to " + GetSlotPath(slot));
    }
    return written;
}

void UserProfile::RemoveStaleTemporaryFiles() const
{
    for (int slot = 0; slot < kSlots; ++slot) {
        Platform::RemoveStaleTemporaryFiles(GetSlotPath(slot));
    }
}

bool UserProfile::SaveOpenProfile()
{
    // When nothing is open this counts as saved, so callers may go on to load.
    return activeSlot < 0 || SaveSlot(activeSlot);
}

bool UserProfile::TakeSaveFailureNews()
{
    // Reading and clearing happen in one step, so each run of failures is reported once.
    return std::exchange(saveFailureNews, false);
}

bool UserProfile::SaveProgress()
{
    return Instance()->SaveOpenProfile();
}

bool UserProfile::LoadSlot(int slot)
{
    if (!IsSlot(slot)) {
        return false;
    }
    // Only Loaded changes the record. On the other results the open profile stays in memory,
    // unless this slot was the open one and is forgotten.
    switch (ReadFromFile(GetSlotPath(slot))) {
    case ReadResult::Loaded:
        activeSlot = slot;
        slotNames[slot] = GetName();
        return true;
    case ReadResult::Unreadable:
        Log("could not read " + GetSlotPath(slot) + " (" + Platform::ReadFailureReason(GetSlotPath(slot), errno) +
            "); the file is kept");
        return false;
    case ReadResult::Rejected:
        SetSlotAside(slot);
        return false;
    case ReadResult::Missing:
        // A slot whose file has gone is forgotten through DeleteSlot; the delete then finds no
        // file.
        DeleteSlot(slot);
        return false;
    }
    return false;
}

bool UserProfile::DeleteSlot(int slot)
{
    if (!IsSlot(slot)) {
        return false;
    }
    // The slot is forgotten first, so it is free in memory even when the delete fails.
    ForgetSlot(slot);
    return Platform::DeleteFile(GetSlotPath(slot));
}

void UserProfile::ForgetSlot(int slot)
{
    slotNames[slot].clear();
    // The open slot's record is emptied and closed, so a later SaveOpenProfile cannot write the
    // empty record over any file.
    if (slot == activeSlot) {
        MakeEmpty();
        activeSlot = -1;
    }
}

// One changed byte (a disk fault, a half-restored backup) must not cost the player everything: the file
// goes out of the slot's way but stays, for the player or a tool to bring back.
void UserProfile::SetSlotAside(int slot)
{
    ForgetSlot(slot);
    const std::string path = Platform::DiskPath(GetSlotPath(slot));
    const std::string aside = Platform::SetFileAside(path);
    // errno is taken right after SetFileAside, before the string building and logging below can
    // change it.
    const int failure = errno;
    const std::string text =
        aside.empty()
            ? path + " holds no profile and could not be set aside (" + std::strerror(failure) + "); the slot is free"
            : path + " holds no profile; it is kept as " + aside + " and the slot is free";
    Log(text);
    if (Tolm::gTolmApp) {
        Tolm::gTolmApp->WriteErrorLog("Profile: " + text);
    }
}

bool UserProfile::SwitchToSlot(int slot)
{
    // When the save fails, the load is never tried.
    return SaveOpenProfile() && LoadSlot(slot);
}

bool UserProfile::CreateProfile(const std::string& profileName)
{
    if (!SaveOpenProfile()) {
        return false;
    }
    // The name is cut to 19 characters, as SetName stores it, so a long name still matches the
    // slot that holds its stored form.
    const int existing = FindSlotByName(profileName.substr(0, kNameSize - 1));
    if (existing >= 0) {
        // The open profile was saved just above; the existing slot opens only if this second save
        // also works.
        if (SaveOpenProfile()) {
            LoadSlot(existing);
        }
        return false;
    }
    MakeEmpty();
    SetName(profileName);
    return true;
}

bool UserProfile::SaveNewProfile(int slot)
{
    // Kept before SaveSlot runs, because SaveSlot makes the slot the open one even when the write
    // fails.
    const int previous = activeSlot;
    if (SaveSlot(slot)) {
        return true;
    }
    // Left open, a profile that is on no disk would fail every later save, and with it every switch to
    // another profile. The one open before was saved when this one was made.
    ForgetSlot(slot);
    // With previous at -1, LoadSlot returns false at once and the record stays empty.
    LoadSlot(previous);
    return false;
}

int UserProfile::FindSlotByName(const std::string& profileName) const
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slotNames[slot] == profileName) {
            return slot;
        }
    }
    return -1;
}

bool UserProfile::LoadFirstValidSlot()
{
    for (int slot = 0; slot < kSlots; ++slot) {
        // A load replaces the record, so the open profile is written first; a failed save stops
        // the scan before anything unsaved is lost.
        if (!SaveOpenProfile()) {
            return false;
        }
        if (LoadSlot(slot)) {
            return true;
        }
    }
    return false;
}

void UserProfile::ScanSlots()
{
    for (int slot = 0; slot < kSlots; ++slot) {
        UserInfo stored;
        // The slot is read into a local record, so the open profile is untouched and a file with
        // no profile is neither set aside nor deleted.
        const bool loaded = stored.ReadFromFile(GetSlotPath(slot)) == ReadResult::Loaded;
        slotNames[slot] = loaded ? stored.GetName() : std::string();
    }
}

std::string UserProfile::GetSlotName(int slot) const
{
    return IsSlot(slot) ? slotNames[slot] : std::string();
}

int UserProfile::GetFreeSlot() const
{
    int free = -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!slotNames[slot].empty()) {
            continue;
        }
        // Example: slots 0 and 1 are free, slot 0 has an unreadable file and slot 1 has no file,
        // so 1 is returned; had both had files, 0 would be.
        if (!Tolm::PathExists(GetSlotPath(slot))) {
            return slot;
        }
        if (free < 0) {
            free = slot;
        }
    }
    return free;
}

std::string UserProfile::GetActiveSlotName() const
{
    return GetSlotName(activeSlot);
}

int UserProfile::GetActiveSlot() const
{
    // An open slot whose stored name is empty also reads as -1.
    return GetActiveSlotName().empty() ? -1 : activeSlot;
}
