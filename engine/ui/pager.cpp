/*
 * Moves a row of pages by one number, position_, measured in pages, which layoutPages turns into x
 * offsets. Each update either follows a drag or advances a timed slide, then places the pages.
 * Swipes, previews and code all change page through goToPage, which ends any drag and slides from
 * wherever the pages stand. During a real drag a CanvasGroup blocks the buttons, and endDrag must
 * run to give it back its earlier setting.
 */
#include "engine/ui/pager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Pager::awake() {
    if (!object().get<UIRect>()) Log::error("The pager on " + object().name() + " has no UIRect; it lays out nothing.");
}

void Pager::onEnable() {
    for (size_t i = 0; i < previews.size(); ++i)
        if (Button* b = previews[i].get()) {
            // Captured by value, so each listener keeps its own page number after the loop moves
            // on.
            const int page = static_cast<int>(i) + 1;
            previewListeners_.emplace_back(b, b->onClick().addListener([this, page] { previewClicked(page); }));
        }
    current_ = std::clamp(current_, 1, std::max(1, pageCount()));
    // Enabling jumps straight to the current page, without a slide and without running
    // pageChanged.
    position_ = static_cast<float>(current_ - 1);
    sliding_ = false;
    layoutPages();
}

void Pager::onDisable() {
    // A button destroyed in the meantime leaves an empty handle and is skipped.
    for (auto& [button, id] : previewListeners_)
        if (Button* b = button.get()) b->onClick().removeListener(id);
    previewListeners_.clear();
    // Without this, disabling the pager in mid-swipe would leave the buttons blocked.
    endDrag();
}

void Pager::goToPage(int page) {
    // Ends the drag before the listeners run, so they see the buttons' interactable state already
    // restored.
    endDrag();
    page = std::clamp(page, 1, std::max(1, pageCount()));
    slideFrom_ = position_;
    slideElapsed_ = 0.0f;
    // Compares the position, not the page number, so a short drag back to the same page still
    // slides home.
    sliding_ = position_ != static_cast<float>(page - 1);
    const bool changed = page != current_;
    // Set before the event, so a listener that reads currentPage gets the new page.
    current_ = page;
    if (changed) pageChanged_.invoke(page);
}

void Pager::previewClicked(int page) {
    goToPage(page);
    pageClicked_.invoke(page);
}

void Pager::update() {
    const Input& in = input();
    if (!dragging_ && in.pointerDown() && !in.pointerVirtual() && pageCount() > 0 && pressStartsHere()) {
        // Measured once per drag. A width of 0 means no drag starts, which also protects the
        // divisions below.
        dragWidth_ = screenWidth();
        if (dragWidth_ > 0.0f) {
            dragging_ = true;
            dragMoved_ = false;
            sliding_ = false;
            dragStartX_ = in.pointerPosition().x;
            dragStartPosition_ = position_;
        }
    }
    if (dragging_) {
        const float dx = in.pointerPosition().x - dragStartX_;
        // Crossing the threshold latches: moving back towards the start does not unblock the
        // buttons before the release.
        if (!dragMoved_ && std::abs(dx) > dragThreshold) {
            dragMoved_ = true;
            setButtonsBlocked(true);
        }
        const float last = static_cast<float>(pageCount() - 1);
        // Dragging left (negative dx) raises the position. From position 1, a drag of -200 pixels
        // on a 1000-pixel viewport gives 1.2.
        position_ = std::clamp(dragStartPosition_ - dx / dragWidth_, 0.0f, last);
        if (in.pointerUp() || !in.pointerHeld()) {
            // With the default threshold of 0.15, a share of -0.2 goes to the next page and 0.1
            // stays. A target past either end is clamped by goToPage.
            const float share = dx / dragWidth_;
            int target = current_;
            if (share <= -swipeThreshold)
                ++target;
            else if (share >= swipeThreshold)
                --target;
            goToPage(target);  // also slides back when the drag was too short
        }
    } else if (sliding_) {
        slideElapsed_ += time().deltaTime;
        const float s = scrollTime > 0.0f ? std::min(1.0f, slideElapsed_ / scrollTime) : 1.0f;
        // Starts fast and slows to a stop: halfway through the time, s is 0.5 and eased is 0.75.
        const float eased = 1.0f - (1.0f - s) * (1.0f - s);
        const float target = static_cast<float>(current_ - 1);
        // The last step assigns the target itself, so goToPage's exact comparison finds the pages
        // at rest.
        position_ = s >= 1.0f ? target : slideFrom_ + (target - slideFrom_) * eased;
        sliding_ = s < 1.0f;
    }
    layoutPages();
}

void Pager::layoutPages() {
    const UIRect* viewport = object().get<UIRect>();
    if (!viewport) return;
    const float width = viewport->width();
    for (size_t i = 0; i < pages.size(); ++i)
        if (UIRect* page = pages[i].get()) {
            glm::vec2 p = page->anchoredPosition();
            const float x = (static_cast<float>(i) - position_) * width;
            // Skipping equal values avoids a needless layout of each resting page every frame.
            if (p.x != x) {
                p.x = x;
                page->setAnchoredPosition(p);
            }
        }
}

float Pager::screenWidth() {
    const UIRect* viewport = object().get<UIRect>();
    if (!viewport) return 0.0f;
    const Rect& r = viewport->rect();
    UISystem& ui = UISystem::of(world());
    const float y = r.center().y;
    const auto a = ui.toScreen(object(), {r.min.x, y});
    const auto b = ui.toScreen(object(), {r.max().x, y});
    // Measuring between the two mapped edge points takes in the canvas scale and any rotation.
    return a && b ? glm::length(*b - *a) : 0.0f;
}

bool Pager::pressStartsHere() {
    const std::vector<UIHit> hits = UISystem::of(world()).raycast(input().pointerPosition());
    if (hits.empty() || !hits.front().object) return false;
    return hits.front().object->transform().isChildOf(&transform());
}

void Pager::endDrag() {
    // Only a drag that crossed the threshold has blocked the buttons; otherwise
    // groupWasInteractable_ holds no value from this drag.
    if (dragMoved_) setButtonsBlocked(false);
    dragging_ = false;
    dragMoved_ = false;
}

void Pager::setButtonsBlocked(bool blocked) {
    if (blocked) {
        if (!group_) group_ = object().get<CanvasGroup>();
        if (!group_) group_ = &object().add<CanvasGroup>();
        // Saved before the change below, so a group that was already non-interactable stays so
        // after the swipe.
        groupWasInteractable_ = group_->interactable();
        group_->setInteractable(false);
    } else if (CanvasGroup* g = group_.get()) {
        g->setInteractable(groupWasInteractable_);
    }
}

}  // namespace engine
