#pragma once
// The character selection popup: the avatars page by page in a pager, and a showcase model of the
// avatar whose page preview was clicked. It grows into view when it opens and destroys itself,
// showcase model included, when closed.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/pager.h"
#include "engine/ui/selectable.h"

class CharacterSelectionPopup : public engine::Behaviour {
public:
    // Template settings.
    engine::Ref<engine::Button> btnClose;
    std::vector<engine::Template> showcaseCharacter;  // one showcase model per avatar, in page order
    engine::Ref<engine::Object> characterParent;      // the holder of the showcase model
    engine::Ref<engine::Pager> pagedRect;
    // The showcase model shown now; none at first.
    engine::Ref<engine::Object> showcasecharacter;

    // Replaces the showcase model with a fresh copy of model `index`.
    void ShowCaseCharacter(int index);
    // Grows the popup to full size.
    engine::Routine UIAnimation();
    // Hides the popup manager's overlay and destroys the popup.
    void OnClickClose();

protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    // A page preview was clicked: the popup manager's current popup shows that page's model.
    static void OnPagePreviewClicked(int page);

    engine::Event<int>::Id pageClickedHandler_ = 0;
    engine::Ref<engine::Pager> subscribedPager_;
};
