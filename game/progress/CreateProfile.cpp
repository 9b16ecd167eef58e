/*
 * Drives a strip of pages from one number, screenPosition, from which every page's place is
 * computed each frame. An update first advances the glide, then lets a held drag override the
 * position, then decides on a page turn, and last places, scales and fades the pages. A turn only
 * changes pageCount, side and lerpPage and restarts lerpTimer; the following frames do the moving.
 * lastScreenPosition is the base that both the drag and the glide work from.
 */
#include "game/progress/CreateProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace {
constexpr float kGlideTime = 0.333f;
// Times the glide time this gives 0.999, so the blend stays just short of the target and the
// landing frame has to set it exactly.
constexpr float kGlideRate = 3.0f;
constexpr float kFocusScale = 1.2f;
constexpr float kOtherScale = 0.7f;
constexpr float kScaleRate = 5.0f;
constexpr float kOtherAlpha = 0.5f;

std::string vectorText(glm::vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", double(v.x), double(v.y));
    return buf;
}
}  // namespace

void CreateProfile::start() {
    const engine::Object* window = cartoonWindow.get();
    const engine::UIRect* windowRect = window ? window->get<engine::UIRect>() : nullptr;
    if (!windowRect) {
        engine::Log::error("The intro pager has no reference window; it stays still.");
        return;
    }
    wide = windowRect->width();
    // Page 0 keeps its place here. With a width of 800 and a gap of 30 the pitch is 830, so page 2
    // goes to 1660.
    for (std::size_t k = 1; k < introImages.size(); ++k) {
        engine::UIRect* page = introImages[k].get();
        if (!page) continue;
        page->setAnchoredPosition({pitch() * float(k), 0.0f});
        engine::Log::info("Anchored Pos = " + vectorText(page->anchoredPosition()));
    }
    side = "right";
    // Set only once wide is known; without a window the early return leaves update idle.
    startWelcomeScreen = true;
}

// Measures how far apart one unit lands on screen, using the first page that has a parent. The
// fallback to 1 also keeps the caller from dividing by a scale of nearly zero.
float CreateProfile::pixelsPerUnit() const {
    for (const auto& ref : introImages) {
        const engine::UIRect* page = ref.get();
        const engine::Transform* parent = page ? page->transform().parent() : nullptr;
        if (!parent) continue;
        engine::UISystem& ui = engine::UISystem::of(world());
        const auto a = ui.toScreen(parent->object(), {0.0f, 0.0f});
        const auto b = ui.toScreen(parent->object(), {1.0f, 0.0f});
        if (!a || !b) return 1.0f;
        const float d = glm::length(*b - *a);
        return d > 1e-6f ? d : 1.0f;
    }
    return 1.0f;
}

void CreateProfile::update() {
    if (!startWelcomeScreen) return;
    const float dt = time().deltaTime;
    const engine::Input& in = input();

    // Glide: closes in on the target for the glide's time, and lands on it in the frame that ends
    // it (also when that one frame is longer than the whole glide).
    const float before = lerpTimer;
    lerpTimer += dt;
    if (lerpTimer < kGlideTime) {
        // The fraction applies to the distance still left and grows with the timer: at 0.1 s a
        // frame covers 30% of the remainder.
        const float t = std::clamp(kGlideRate * lerpTimer, 0.0f, 1.0f);
        lastScreenPosition = lastScreenPosition + t * (-lerpPage - lastScreenPosition);
        screenPosition = lastScreenPosition;
    } else if (before < kGlideTime) {
        lastScreenPosition = -lerpPage;
        screenPosition = lastScreenPosition;
    }

    const bool real = !in.pointerVirtual();
    if (real && in.pointerDown()) {
        canSwipe = true;
        mousePositionStartX = in.pointerPosition().x;
    }
    if (real && in.pointerHeld() && canSwipe) {
        mousePositionEndX = in.pointerPosition().x;
        dragAmount = mousePositionEndX - mousePositionStartX;
        // At two pixels per unit a drag of 60 pixels moves the strip 30 units.
        screenPosition = lastScreenPosition + dragAmount / pixelsPerUnit();
    }

    const int pages = static_cast<int>(introImages.size());
    if (std::fabs(dragAmount) > float(swipeThrustHold) && canSwipe) {
        // One touch turns at most one page: another turn needs a new press. The turn happens while
        // the finger is still down, as soon as the threshold is passed.
        canSwipe = false;
        lastScreenPosition = screenPosition;
        if (pageCount < pages) {
            OnSwipeComplete();
        } else if (pageCount == pages) {
            // At this count the last page is in focus, so only a backward drag may turn.
            if (dragAmount > 0)
                OnSwipeComplete();
            else
                lerpTimer = 0.0f;
        }
    }

    // A release at or below the threshold glides back to the page in focus.
    if (real && in.pointerUp() && std::fabs(dragAmount) <= float(swipeThrustHold)) lerpTimer = 0.0f;

    const float p = pitch();
    const int focus = focusIndex();
    // Clamped so that a long frame lands on the target scale instead of overshooting: 0.25 s would
    // give 1.25.
    const float approach = std::clamp(kScaleRate * dt, 0.0f, 1.0f);
    for (int k = 0; k < pages; ++k) {
        engine::UIRect* page = introImages[std::size_t(k)].get();
        if (!page) continue;
        page->setAnchoredPosition({screenPosition + p * float(k), 0.0f});
        const float target = k == focus ? kFocusScale : kOtherScale;
        engine::Transform& tr = page->transform();
        const glm::vec3 s = tr.localScale();
        tr.setLocalScale(s + approach * (glm::vec3(target) - s));
        if (engine::Image* image = page->object().get<engine::Image>()) {
            engine::Color c = image->color();
            c.a = k == focus ? 1.0f : kOtherAlpha;
            image->setColor(c);
        }
    }
}

void CreateProfile::OnSwipeComplete() {
    lastScreenPosition = screenPosition;
    const float p = pitch();
    if (dragAmount > 0) {
        if (std::fabs(dragAmount) <= float(swipeThrustHold)) {
            lerpTimer = 0.0f;
        } else if (pageCount == 0) {
            lerpPage = 0.0f;
            lerpTimer = 0.0f;
        } else {
            // The count is one past the focus after a forward turn, so it is first brought back to
            // the focused page. From page 2, count 3 becomes 2, then 1, and the strip heads for
            // page 1.
            if (side == "right") --pageCount;
            side = "left";
            lerpTimer = 0.0f;
            pageCount = std::max(0, pageCount - 1);
            lerpPage = p * float(pageCount);
        }
    } else if (dragAmount < 0) {
        if (std::fabs(dragAmount) <= float(swipeThrustHold)) {
            lerpTimer = 0.0f;
        } else {
            // Mirrors the backward case: from page 1 with side "left", count 1 becomes 2, the
            // target is two pitches, and the count ends at 3 with page 2 in focus.
            if (side == "left") ++pageCount;
            side = "right";
            lerpTimer = 0.0f;
            lerpPage = p * float(pageCount);
            ++pageCount;
        }
    }
    // With zero here, the release ending this touch counts as within the threshold and merely
    // restarts the glide towards the page just chosen.
    dragAmount = 0.0f;
}
