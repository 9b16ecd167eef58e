#pragma once
// A swipe pager for a row of intro pages. The pages stand side by side in one strip, a page width
// plus a gap apart; the strip follows the finger while it drags, a drag longer than the threshold
// turns to the next or the previous page, and the strip then glides until the new page sits at the
// strip's origin. The page in focus grows towards 1.2 and is opaque, the others shrink towards 0.7
// at half opacity. A forward drag on the last page or a backward one on the first glides back.
//
// The threshold is in screen pixels, the strip moves in the pages' own units: the drag is turned
// into those units through the canvas scale, so the strip stays under the finger on every screen.
// A release at or below the threshold glides back; every glide ends exactly on its target, however
// long the frames.
//
// The page counter: with `side` "right" (the last turn went forward) it is one past the page in
// focus, with "left" it is that page.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/rect.h"

class CreateProfile : public engine::Behaviour {
public:
    // Scene settings.
    std::vector<engine::Ref<engine::UIRect>> introImages;  // the pages, in order; each carries an image
    engine::Ref<engine::Object> cartoonWindow;             // its rectangle's width is the page width
    int spaceBetweenProfileImages = 30;                    // gap between pages, in the pages' units
    int swipeThrustHold = 30;                              // drag threshold, in screen pixels
    int pageCount = 1;

    std::string side;
    bool startWelcomeScreen = false;  // the pager works only while true
    float wide = 0.0f;
    float mousePositionStartX = 0.0f;
    float mousePositionEndX = 0.0f;
    float dragAmount = 0.0f;  // pixels; kept after the touch ends
    float screenPosition = 0.0f;
    float lastScreenPosition = 0.0f;
    float lerpTimer = 0.0f;
    float lerpPage = 0.0f;  // the strip glides towards minus this
    bool canSwipe = false;

    // The page pitch (page width plus gap) and the page in focus.
    float pitch() const { return wide + float(spaceBetweenProfileImages); }
    int focusIndex() const { return side == "right" ? pageCount - 1 : pageCount; }

protected:
    void start() override;
    void update() override;

private:
    void OnSwipeComplete();
    // Screen pixels per unit of the pages' parent; 1 when it is not on a canvas.
    float pixelsPerUnit() const;
};
