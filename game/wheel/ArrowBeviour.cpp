/*
 * Blinks a sprite through a sequence of fades held in tS, which also serves as the blinking flag.
 * Each fade is a SimpleTween whose completion calls the sequence's next action, and a last step
 * clears the sprite and tS. CancelTween breaks the sequence first, then cancels the running tween.
 */
#include "game/wheel/ArrowBeviour.h"

#include "game/kit/SimpleTween.h"

namespace ZemkoFW {

using Zemko::Action;
using Zemko::SimpleTween;

void ArrowBeviour::SetAlpha(float a) {
    // The whole colour is written, so a tint on the sprite becomes white.
    if (engine::SpriteRenderer* r = sR.get()) r->setColor({1.0f, 1.0f, 1.0f, a});
}

void ArrowBeviour::Show(int count, float delay) {
    if (!sR) sR = object().get<engine::SpriteRenderer>();
    if (!showArrow || !isActiveAndEnabled() || tS || !sR) return;
    SetAlpha(0.0f);
    // The fade callbacks hold a Ref, so one that runs after the arrow is gone does nothing.
    engine::Ref<ArrowBeviour> self(this);
    auto fade = [self](float from, float to, float wait) {
        return [self, from, to, wait](Action next) {
            ArrowBeviour* a = self.get();
            if (!a) return;
            SimpleTween::Value(&a->object(), from, to, a->fadeTime)
                .SetEase(a->ease)
                .SetDelay(wait)
                .SetOnUpdate([self](float v) {
                    if (ArrowBeviour* me = self.get()) me->SetAlpha(v);
                })
                .AddCompleteCallBack(std::move(next));
        };
    };
    tS.emplace();
    // Show(2, 0.5) with the default times adds four fades; each blink takes 0.5 + 0.25 + 0.8 +
    // 0.25 = 1.8 s.
    for (int i = 0; i < count; ++i) {
        tS->Add(fade(0.0f, 1.0f, delay));
        tS->Add(fade(1.0f, 0.0f, stayTime));
    }
    tS->Add([self](Action next) {
        if (ArrowBeviour* a = self.get()) {
            a->SetAlpha(0.0f);
            a->tS.reset();  // the sequence may be released from inside its own step
        }
        next();
    });
    tS->Start();
}

void ArrowBeviour::CancelTween() {
    if (!alive()) return;
    if (tS) {
        tS->Break();
        tS.reset();
    }
    SimpleTween::Cancel(&object(), false);
    if (sR) SetAlpha(0.0f);
}

void ArrowBeviour::onDestroy() { CancelTween(); }

}  // namespace ZemkoFW
