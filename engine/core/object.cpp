/*
 * Passes changes of an object's shown state, behaviours and lifetime on to its World, and answers
 * questions about the hierarchy by walking the transforms.
 */
#include "engine/core/object.h"

#include "engine/core/behaviour.h"
#include "engine/core/world.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Object::~Object() = default;

Object* Object::root() {
    Object* o = this;
    while (Object* p = o->parent()) o = p;
    return o;
}

// Defined here because the header only forward-declares Behaviour.
bool Object::isLive(const Behaviour& b) { return b.alive(); }

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (alive()) world_.refreshActive(*this);
}

void Object::setKeepAlive() { root()->keepAlive_ = true; }

bool Object::keepAlive() const {
    const Object* o = this;
    while (const Object* p = o->parent()) o = p;
    return o->keepAlive_;
}

void Object::attach(std::unique_ptr<Behaviour> b) {
    Behaviour& ref = *b;
    // Set before registering, because registration can run the behaviour's hooks, and these may
    // ask for their object.
    ref.object_ = this;
    behaviours_.push_back(std::move(b));
    world_.registerBehaviour(ref);
}

void Object::parentChanged() {
    if (alive()) world_.refreshActive(*this);
}

void Object::destroy() { world_.destroy(*this); }

Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    // For "Panel/Button" the first pass finds Panel and leaves "Button", the second finds Button
    // and leaves nothing. An empty path gives this object itself.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        Transform* t = cur->transform_.find(part);
        if (!t) return nullptr;
        cur = &t->object();
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(cur);
}

}  // namespace engine
