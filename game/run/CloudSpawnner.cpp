/*
 * Start makes as many copies as there are templates, but draws a template for each, so one may
 * repeat and another be left out. The copies wait hidden until the repeating SpawnCloud call moves
 * them to the spawner and shows them.
 */
#include "game/run/CloudSpawnner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

void CloudSpawnner::start() {
    clouds.clear();
    const int count = static_cast<int>(cloud.size());
    for (int i = 0; i < count; ++i) {
        const engine::Template& t = cloud[static_cast<size_t>(random().range(0, count))];
        engine::Object* copy = t ? world().instantiate(t, nullptr) : nullptr;
        if (!copy) {
            engine::Log::error("CloudSpawnner: a cloud template is missing.");
            continue;
        }
        copy->setActive(false);
        clouds.emplace_back(copy);
    }
    invokeRepeating("SpawnCloud", timer, rate, [this] { SpawnCloud(); });
}

void CloudSpawnner::SpawnCloud() {
    const glm::vec3 from = transform().position();
    for (const auto& ref : clouds) {
        engine::Object* c = ref.get();
        // A cloud already on show is skipped; it is launched again only once something has
        // deactivated it.
        if (!c || c->activeSelf()) continue;
        c->transform().setPosition({from.x, from.y, c->transform().position().z});
        c->transform().setRotation(transform().rotation());
        c->setActive(true);
    }
}
