/*
 * Jump() makes all the copies first, then scatters them and starts one JumpC routine for each.
 * That routine waits, moves its copy along a ballistic path and destroys it.
 */
#include "game/kit/CoinProcAnim.h"

#include "engine/core/random.h"
#include "engine/core/time.h"

namespace Zemko {

void CoinProcAnim::start() {
    if (autoJump) startRoutine(AutoJump());
}

engine::Routine CoinProcAnim::AutoJump() {
    co_await engine::WaitSeconds{autoJumpdelay};
    Jump();
}

void CoinProcAnim::Jump() {
    if (coinPrefab.empty()) return;
    std::vector<engine::Ref<engine::Object>> copies;
    for (int i = 0; i < coinsCount; ++i) {
        // With two templates and five coins the copies use templates 0, 1, 0, 1, 0.
        const engine::Template& t = coinPrefab[static_cast<size_t>(i) % coinPrefab.size()];
        copies.emplace_back(world().instantiate(t, &object()));  // an empty template logs and gives null
    }
    engine::Random& rnd = random();
    for (const auto& ref : copies) {
        engine::Object* copy = ref.get();
        if (!copy) continue;
        engine::Transform& tr = copy->transform();
        tr.setLocalPosition({rnd.range(-radius, radius), rnd.range(-radius, radius), 0.0f});
        tr.setLocalEulerAngles({0.0f, 0.0f, rnd.range(-30.0f, 30.0f)});
        tr.setLocalScale(tr.localScale() * coinScale);
        startRoutine(JumpC(ref, rnd.range(0.0f, maxDelay), lifeTime));
    }
}

engine::Routine CoinProcAnim::JumpC(engine::Ref<engine::Object> t, float delay, float duration) {
    co_await engine::WaitSeconds{delay};
    const glm::vec3 a(0.0f, -gravity, 0.0f);
    engine::Random& rnd = random();
    const glm::vec3 u(rnd.range(V01.x, V02.x), rnd.range(V01.y, V02.y), rnd.range(V01.z, V02.z));
    // Read after the delay, so the path begins wherever the copy is by then.
    const glm::vec3 p = t ? t->transform().localPosition() : glm::vec3(0.0f);
    float elapsed = 0.0f;
    // The delay is not part of duration: with the defaults a copy lasts up to about 1 + 4 seconds.
    while (duration > elapsed) {
        co_await engine::WaitEndOfFrame{};
        elapsed += time().deltaTime;
        // Worked out from the total time, not added up frame by frame; with the defaults y has
        // changed by 2 - 4.9 = -2.9 after one second.
        if (engine::Object* o = t.get())
            o->transform().setLocalPosition(p + u * elapsed + a * (elapsed * elapsed * 0.5f));
    }
    if (engine::Object* o = t.get()) o->destroy();
}

}  // namespace Zemko
