#pragma once
// A horizontal pager: pages side by side, each as wide as the pager's own rectangle, that the
// player swipes through or code steps through, and page previews (buttons) that jump to their
// page. Pages and previews are numbered from 1.
//
// The pager sits on an object with a UIRect (the viewport; put a Mask beside it to clip the pages
// next to the current one). Each page is a UIRect whose parent rectangle is as wide as the
// viewport (the pager's object itself, or a content object stretched over it); the pager writes
// only the x of each page's anchoredPosition: (index - position) * viewport width.
//
// Swipe: a press whose front-most UI hit is on the pager's object or below it starts a drag; the
// pages follow the pointer, and the release moves one page on when the drag covered at least
// swipeThreshold of the viewport's width, else slides back. A drag longer than dragThreshold
// pixels makes the buttons below the pager non-interactable until the release (through a
// CanvasGroup on the pager's object, added when there is none), so a swipe that starts on a
// page's button never clicks it. Presses that come from keys are ignored.
//
// Preview click: the preview's page becomes current first, then pageClicked runs with its number.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"

namespace engine {

class CanvasGroup;

class Pager : public Behaviour {
public:
    // Settings (from the scene or template).
    std::vector<Ref<UIRect>> pages;     // in page order
    std::vector<Ref<Button>> previews;  // previews[i] shows page i + 1
    float swipeThreshold = 0.15f;       // share of the viewport's width
    float dragThreshold = 10.0f;        // screen pixels before a press counts as a drag
    float scrollTime = 0.25f;           // seconds a change of page slides

    int pageCount() const { return static_cast<int>(pages.size()); }
    // 1 .. pageCount (1 when there are no pages).
    int currentPage() const { return current_; }
    // Makes a page current, clamped to the pages there are, and slides to it. pageChanged runs
    // when the current page changes.
    void goToPage(int page);
    void nextPage() { goToPage(current_ + 1); }
    void previousPage() { goToPage(current_ - 1); }
    // Where the pages stand, in pages from the first (0 shows page 1; between pages while sliding).
    float scrollPosition() const { return position_; }
    bool isDragging() const { return dragging_; }

    Event<int>& pageChanged() { return pageChanged_; }
    Event<int>& pageClicked() { return pageClicked_; }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void previewClicked(int page);
    void layoutPages();
    // The viewport's width in screen pixels; 0 when it is not under a canvas.
    float screenWidth();
    bool pressStartsHere();
    void endDrag();
    void setButtonsBlocked(bool blocked);

    std::vector<std::pair<Ref<Button>, UIEvent<>::Id>> previewListeners_;
    Event<int> pageChanged_;
    Event<int> pageClicked_;
    Ref<CanvasGroup> group_;
    int current_ = 1;
    float position_ = 0.0f;
    float slideFrom_ = 0.0f;
    float slideElapsed_ = 0.0f;
    bool sliding_ = false;
    bool dragging_ = false;
    bool dragMoved_ = false;
    bool groupWasInteractable_ = true;
    float dragStartX_ = 0.0f;
    float dragStartPosition_ = 0.0f;
    float dragWidth_ = 0.0f;
};

}  // namespace engine
