/*
 * Polls the scene button each frame and changes the visuals only when its state differs from the
 * one last shown (shown_, dropped_). start() records the face's colours and rest position, and
 * later changes are worked out from those, so repeated dimming or pressing does not add up.
 */
#include "game/wheel/SpinButtonLook.h"

namespace ZemkoFW {

namespace {
constexpr float kDimmed = 0.55f;  // opacity of a disabled button's face
}

void SpinButtonLook::start() {
    if (Zemko::SceneButton* b = button.get()) look_ = b->object().get<engine::SpriteRenderer>();
    if (engine::Object* f = face.get()) {
        faceRest_ = f->transform().localPosition();
        std::vector<engine::SpriteRenderer*> sprites;
        std::vector<engine::WorldText*> texts;
        f->getAllInChildren(sprites, true);
        f->getAllInChildren(texts, true);
        for (engine::SpriteRenderer* s : sprites) parts_.push_back({s, nullptr, s->color()});
        for (engine::WorldText* t : texts) parts_.push_back({nullptr, t, t->color()});
    }
    // shown_ is still -1 here, so with a button set this call applies the look whichever state it
    // is in.
    update();
}

void SpinButtonLook::Dim(bool dim) {
    for (Part& p : parts_) {
        engine::Color c = p.color;
        if (dim) c.a *= kDimmed;
        if (engine::SpriteRenderer* s = p.sprite.get()) s->setColor(c);
        if (engine::WorldText* t = p.text.get()) t->setColor(c);
    }
}

void SpinButtonLook::update() {
    Zemko::SceneButton* b = button.get();
    if (!b) return;
    const int on = b->interactable ? 1 : 0;
    engine::SpriteRenderer* r = look_.get();
    if (on != shown_) {
        shown_ = on;
        if (r && !disabledSprite.empty()) r->setSprite(on ? b->normalSprite : disabledSprite);
        Dim(!on);
    }
    // Held is read from the sprite the button shows, so a button without a pressed sprite, or one
    // that is disabled, leaves the face at rest.
    const bool held = on && r && !b->pressedSprite.empty() && r->sprite() == b->pressedSprite;
    if (held != dropped_) {
        dropped_ = held;
        if (engine::Object* f = face.get())
            f->transform().setLocalPosition(faceRest_ - glm::vec3(0.0f, held ? pressDrop : 0.0f, 0.0f));
    }
}

}  // namespace ZemkoFW
