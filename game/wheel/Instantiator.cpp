/*
 * Swaps the shown wheel copy and runs two tweens side by side: one grows the new copy, the longer
 * one ends by unblocking the buttons and starting the spin. The first copy and both stepping
 * methods go through Create, which uses current as the index.
 */
#include "game/wheel/Instantiator.h"

#include "game/kit/SimpleTween.h"
#include "game/wheel/WheelController.h"

namespace ZemkoFW {

using Zemko::SimpleTween;

void Instantiator::start() {
    std::vector<engine::Button*> found;
    // Collected before the first copy exists, so buttons inside a wheel copy are not among those
    // blocked.
    object().getAllInChildren(found, true);
    for (engine::Button* b : found) buttons.emplace_back(b);
    Create();
}

void Instantiator::CreateNext() {
    const int n = int(prefabs.size());
    if (n == 0) return;
    // With three templates, 2 steps on to 0, and CreatePrev steps from 0 back to 2.
    current = current + 1 >= n ? 0 : current + 1;
    Create();
}

void Instantiator::CreatePrev() {
    const int n = int(prefabs.size());
    if (n == 0) return;
    current = current - 1 < 0 ? n - 1 : current - 1;
    Create();
}

void Instantiator::SetButtons(bool interactable) {
    for (const auto& ref : buttons)
        if (engine::Button* b = ref.get()) b->setInteractable(interactable);
}

void Instantiator::Create() {
    // A bad index or empty template leaves the shown copy and the buttons untouched.
    if (current < 0 || size_t(current) >= prefabs.size() || !prefabs[size_t(current)]) return;
    SetButtons(false);
    oldGo = currentGo;
    if (engine::Object* old = oldGo.get()) old->destroy();
    currentGo = world().instantiate(prefabs[size_t(current)], &object());

    engine::Ref<Instantiator> self(this);
    SimpleTween::Value(this, 0.0f, 1.0f, 0.25f).SetEase(ease).SetOnUpdate([self](float v) {
        if (Instantiator* me = self.get())
            if (engine::Object* go = me->currentGo.get()) go->transform().setLocalScale({v, v, v});
    });
    // Animates nothing: it serves as a timer, ending 0.25 s after the copy reaches full size.
    SimpleTween::Value(this, 0.0f, 1.0f, 0.5f).AddCompleteCallBack([self] {
        Instantiator* me = self.get();
        if (!me) return;
        me->SetButtons(true);
        if (engine::Object* go = me->currentGo.get())
            if (auto* wheel = go->getInChildren<WheelController>()) wheel->StartSpin();
    });
}

}  // namespace ZemkoFW
