/*
 * Remembers each renderer's colour once, then drives all of them from a single cycled tween whose
 * callback computes every shown colour from the remembered one. Flashing() first cancels what is
 * running, so a new cycle begins from restored colours. Stopping comes before restoring
 * throughout, because a cancelled tween reports its current value once more and would otherwise
 * tint the renderers again.
 */
#include "game/kit/ColorFlasher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/kit/SimpleTween.h"

namespace Zemko {

template <class T>
void ColorFlasher::Record(std::vector<Recorded<T>>& into, const std::vector<T*>& from) {
    for (T* r : from) {
        if (!r || !r->alive()) continue;
        // A renderer listed twice is recorded once, so the colour function runs once for it per
        // update.
        const bool known = std::any_of(into.begin(), into.end(), [r](const Recorded<T>& e) { return e.rend == r; });
        if (!known) into.push_back({engine::Ref<T>(r), r->color()});
    }
}

ColorFlasher::ColorFlasher(engine::Object* gameObject_, const std::vector<engine::WorldText*>& worldTexts,
                           const std::vector<engine::Text*>& texts, const std::vector<engine::SpriteRenderer*>& sprites,
                           const std::vector<engine::Image*>& images, float period_)
    : period(period_), gameObject(gameObject_) {
    Record(rendTM, worldTexts);
    Record(rendT, texts);
    Record(rendS, sprites);
    Record(rendI, images);
    useTM = !rendTM.empty();
    useT = !rendT.empty();
    useS = !rendS.empty();
    useI = !rendI.empty();
}

ColorFlasher::~ColorFlasher() {
    // Only its own tween: the owner's other tweens are not this flasher's business.
    StopOwnTween();
    // Must follow the stop, whose last report still calls into this object.
    Restore();
}

// Works from the recorded colour, so repeated updates do not build up; renderers that are gone are
// skipped.
void ColorFlasher::ColorUpdate(float k, const GetColor& f) {
    if (useTM)
        for (auto& e : rendTM)
            if (engine::WorldText* r = e.rend.get()) r->setColor(f(e.color, k));
    if (useT)
        for (auto& e : rendT)
            if (engine::Text* r = e.rend.get()) r->setColor(f(e.color, k));
    if (useS)
        for (auto& e : rendS)
            if (engine::SpriteRenderer* r = e.rend.get()) r->setColor(f(e.color, k));
    if (useI)
        for (auto& e : rendI)
            if (engine::Image* r = e.rend.get()) r->setColor(f(e.color, k));
}

void ColorFlasher::Restore() {
    ColorUpdate(1.0f, [](const engine::Color& recorded, float) { return recorded; });
}

void ColorFlasher::FlashingAlpha() {
    // A recorded opacity of 0.8 shows as 0.4 at k = 0.5.
    Flashing([](const engine::Color& c, float k) { return engine::Color(c.r, c.g, c.b, c.a * k); });
}

void ColorFlasher::Flashing(GetColor getColor) {
    Cancel();
    engine::Object* owner = gameObject.get();
    if (!owner || !getColor) return;  // nothing could own or stop the cycle
    tweenId_ =
        SimpleTween::Value(owner, 0.0f, 6.2831855f, period)
            .SetCycled()
            .SetOnUpdate([this, f = std::move(getColor)](float v) { ColorUpdate((std::cos(v) + 1.0f) * 0.5f, f); })
            .ID();
}

void ColorFlasher::StopOwnTween() {
    if (tweenId_ == 0) return;
    // Cleared before the cancel, since the cancel runs the colour function, which may call back in
    // here.
    const int id = std::exchange(tweenId_, 0);
    SimpleTween::Cancel(id, false);
}

void ColorFlasher::Cancel() {
    if (engine::Object* owner = gameObject.get()) SimpleTween::Cancel(owner, false);
    StopOwnTween();  // also when the owner is gone (an owner cancel then finds nothing)
    Restore();
}

}  // namespace Zemko
