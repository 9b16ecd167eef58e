/*
 * Compares the screen's height and width each frame and re-poses the listed objects only when the
 * orientation differs from the one shown.
 */
#include "game/stage/AspectPoses.h"

#include "engine/core/object.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect.h"

void AspectPoses::add(engine::Object& o, Pose landscape, Pose portrait) {
    // Records the scale at this moment, so set the object's own scale before adding it.
    entries_.push_back({&o, landscape, portrait, o.transform().localScale()});
}

void AspectPoses::start() { update(); }

void AspectPoses::update() {
    const engine::Screen& s = engine::RenderSystem::of(world()).screen();
    // A square screen counts as landscape.
    const int portrait = s.height > s.width ? 1 : 0;
    if (portrait != shown_) apply(portrait == 1);
}

void AspectPoses::apply(bool portrait) {
    shown_ = portrait ? 1 : 0;
    for (const Entry& e : entries_) {
        engine::Object* o = e.object.get();
        // Objects that are gone are skipped.
        if (!o) continue;
        const Pose& p = portrait ? e.portrait : e.landscape;
        if (auto* r = o->get<engine::UIRect>())
            r->setAnchoredPosition(p.position);
        else
            o->transform().setLocalPosition({p.position, o->transform().localPosition().z});
        // Starts from the recorded scale, not the current one, so repeated turns do not compound.
        o->transform().setLocalScale(e.builtScale * p.scale);
    }
}
