/*
 * Mirrors a coin value as text and spawns timed copies of its templates on a win. Each copy is
 * kept as a ref, so the delayed destroy and onDestroy can both reach it and act only if it still
 * exists.
 */
#include "game/wheel/Sector.h"

#include <algorithm>

namespace ZemkoFW {

std::string Sector::Grouped(int value) {
    // Widened before negating, because the lowest int has no positive int counterpart.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 12345 gets it at i = 2,
        // giving 12,345.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

void Sector::start() {
    text_ = object().get<engine::WorldText>();
    Refresh();
}

void Sector::Coins(int value) {
    coins = std::max(0, value);
    Refresh();
}

void Sector::Refresh() {
    if (!autoText) return;
    // Coins(int) may run before start(), so the text is looked up here as well.
    if (!text_) text_ = object().get<engine::WorldText>();
    if (engine::WorldText* t = text_.get()) t->setText(Grouped(coins));
}

void Sector::PlayHit(glm::vec3 position) {
    for (const engine::Template& t : hitPrefabs) {
        if (!t) continue;
        engine::Object* copy = world().instantiate(t, nullptr);
        if (!copy) continue;
        copy->transform().setPosition(position);
        std::erase_if(copies_, [](const engine::Ref<engine::Object>& r) { return !r; });
        copies_.emplace_back(copy);
        invoke("DestroyHitCopy", destroyTime, [c = engine::Ref<engine::Object>(copy)] {
            if (engine::Object* o = c.get()) o->destroy();
        });
    }
    hitEvent.invoke();
}

}  // namespace ZemkoFW

namespace ZemkoFW {

void Sector::onDestroy() {
    for (const engine::Ref<engine::Object>& r : copies_)
        if (engine::Object* o = r.get()) o->destroy();
    copies_.clear();
}

}  // namespace ZemkoFW
