/*
 * Free lookups by id through the running application's resource manager, plus a check that its
 * widget manager holds a window. Each dereferences the global hosts, so those must be set before
 * any call.
 */
#include "resources/ResourceLookups.h"

#include "resources/ResourceHost.h"
#include "resources/ResourceManager.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

using Tolm::gResourceHost;
using Tolm::gWidgetHost;

Tolm::MemoryImage* GetImageById(const std::string& id)
{
    // The handle taken here goes at once; the record's own handle keeps the image.
    return gResourceHost->GetResourceManager()->GetImage(id).GetImage();
}

Tolm::Font* GetFontById(const std::string& id)
{
    return gResourceHost->GetResourceManager()->GetFont(id);
}

void PlaySoundById(const std::string& id)
{
    if (gResourceHost->NoSound()) {
        return;
    }
    const int soundId = gResourceHost->GetResourceManager()->GetSoundId(id);
    // -1 means unknown or not loaded; nothing plays then.
    if (soundId >= 0) {
        gResourceHost->PlaySample(soundId);
    }
}

bool IsWindowShown(Tolm::Widget* window)
{
    return gWidgetHost->GetWidgetManager()->HasWidget(window);
}
