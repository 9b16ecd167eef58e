/*
 * Plays light patterns on lit copies of the lamps with one routine and many tweens. Flashing
 * compares lampFlash with lampFlashOld at the top of each cycle, then calls EnableLamp for the
 * moving patterns or EnableAll for the steady one. In the moving patterns an active copy is a busy
 * one: EnableLamp activates it and raises enabledCount, and the tween's completion undoes both.
 * The tweens share this controller as their owner, so a single Cancel reaches them all.
 */
#include "game/wheel/LampsController.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/kit/SimpleTween.h"

namespace ZemkoFW {

using Zemko::SimpleTween;

void LampsController::start() {
    enabledCount = 0;
    std::vector<engine::SpriteRenderer*> lamps;
    // The list is complete before any lit copy is created, so no copy is taken for a lamp.
    for (engine::Transform* c : transform().children()) c->object().getAllInChildren(lamps);
    if (!lampOn.empty()) {
        for (engine::SpriteRenderer* lamp : lamps) {
            engine::Object& lit = world().createObject(object().name() + "On", &lamp->object());
            lit.transform().setLocalPosition({0, 0, 0});
            auto& r = lit.add<engine::SpriteRenderer>();
            r.setSprite(lampOn);
            r.setSortingLayerID(lamp->sortingLayerID());
            r.setSortingOrder(lamp->sortingOrder() + 1);
            lampsOn.emplace_back(&r);
        }
    }
    // EnableLamp skips an active copy, so the copies must be switched off before the routine
    // starts.
    DisableAll();
    startRoutine(Flashing());
}

void LampsController::onDestroy() { CancelTween(); }

void LampsController::SetAlpha(engine::SpriteRenderer& r, float a) {
    engine::Color c = r.color();
    c.a = std::clamp(a, 0.0f, 1.0f);
    r.setColor(c);
}

void LampsController::EnableLamp(int i, float lightDuration, std::function<void()> done) {
    engine::SpriteRenderer* r = i >= 0 && size_t(i) < lampsOn.size() ? lampsOn[size_t(i)].get() : nullptr;
    if (!r || r->object().activeSelf()) {
        if (done) done();
        return;
    }
    r->object().setActive(true);
    ++enabledCount;
    engine::Ref<engine::SpriteRenderer> lamp(r);
    // The tween may outlive the controller by a moment: it then changes nothing.
    SimpleTween::Value(this, 0.0f, 1.0f, 1.2f * lightDuration)
        .SetOnUpdate([lamp](float v) {
            // SetAlpha clamps the result, which makes the plateau: v 0.05 gives 0.5, v 0.5 gives 5
            // and so full alpha, v 0.95 gives 0.5 again.
            if (engine::SpriteRenderer* l = lamp.get()) SetAlpha(*l, v <= 0.1f ? 10.0f * v : 10.0f * (1.0f - v));
        })
        .AddCompleteCallBack([self = engine::Ref<LampsController>(this), lamp, done = std::move(done)] {
            if (!self) return;
            if (engine::SpriteRenderer* l = lamp.get()) {
                SetAlpha(*l, 0.0f);
                l->object().setActive(false);
            }
            --self->enabledCount;
            if (done) done();
        });
}

void LampsController::EnableAll() {
    // Must come before the loop: the completions it runs switch copies off and would darken lamps
    // just lit.
    SimpleTween::Cancel(this, true);
    for (const auto& ref : lampsOn)
        if (engine::SpriteRenderer* r = ref.get()) {
            // Lit without a tween, so enabledCount does not rise and the copy stays active until
            // DisableAll.
            r->object().setActive(true);
            SetAlpha(*r, 1.0f);
        }
}

void LampsController::DisableAll() {
    SimpleTween::Cancel(this, true);
    for (const auto& ref : lampsOn)
        if (engine::SpriteRenderer* r = ref.get()) {
            SetAlpha(*r, 0.0f);
            r->object().setActive(false);
        }
}

void LampsController::CancelTween() {
    // Nothing in this class clears the flag and only start launches the routine, so the pattern
    // does not resume.
    cancel = true;
    SimpleTween::Cancel(this, true);
}

engine::Routine LampsController::Flashing() {
    while (!cancel) {
        const bool entering = lampFlash != lampFlashOld;
        if (entering) {
            DisableAll();
            co_await engine::WaitSeconds{0.02f};
            // Taken after the wait, so a request that changes during the dark gap is the one
            // played.
            lampFlashOld = lampFlash;
        }
        const int n = int(lampsOn.size());
        // Every case waits at least once; a case without a wait would keep the loop from giving
        // control back.
        switch (lampFlashOld) {
            case LampsFlash::Random:
                if (n > 0) {
                    const int i = random().range(0, n);
                    const int d = random().range(1, 4);
                    // The count is tested before the new lamp is added, so 4 still lets a fifth
                    // light up.
                    if (enabledCount <= 4) EnableLamp(i, float(d));
                }
                co_await engine::WaitSeconds{0.05f};
                break;
            case LampsFlash::All:
                for (int i = 0; i < n; ++i) EnableLamp(i, 1.0f);
                // A flash lasts 1.2 s, so the copies are inactive again, and accepted by
                // EnableLamp, when the next one starts.
                co_await engine::WaitSeconds{1.5f};
                break;
            case LampsFlash::Sequence:
                for (int i = 0; i < n && !cancel; ++i) {
                    // Each lamp stays lit for 1.2 * 0.3 = 0.36 s while the next starts after 0.05
                    // s, so several glow as a trail.
                    EnableLamp(i, 0.3f);
                    co_await engine::WaitSeconds{0.05f};
                }
                co_await engine::WaitSeconds{0.05f};
                break;
            case LampsFlash::NoneEnabled:
                // Lit once on entry; later cycles only wait for a new request.
                if (entering) EnableAll();
                co_await engine::WaitSeconds{0.05f};
                break;
            case LampsFlash::NoneDisabled:
                // DisableAll on entry has already darkened the copies.
                co_await engine::WaitSeconds{0.05f};
                break;
        }
    }
}

}  // namespace ZemkoFW
