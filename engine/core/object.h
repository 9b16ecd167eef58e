#pragma once
// A scene object: a name, a tag, a shown/hidden flag, a transform in a hierarchy and a list of
// behaviours. Objects are created and destroyed through their World; a Ref<Object> to a destroyed
// one reads as empty from the destroy call on.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Behaviour;
class World;

class Object : public Entity {
public:
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }
    Object* parent() const { return transform_.parent() ? &transform_.parent()->object() : nullptr; }
    Object* root();

    // Shown/hidden: the own flag, and whether it and every parent are shown.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Kept alive across scene loads (applies to the object's root).
    void setKeepAlive();
    bool keepAlive() const;

    // Adds a behaviour. On a shown object outside a template copy or scene build, its creation
    // and enable hooks run before this returns; inside one, when the copy or build is done.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* get() const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && isLive(*b)) return t;
        return nullptr;
    }
    // On this object or the nearest parent that has one.
    template <class T>
    T* getInParent() const {
        for (const Object* o = this; o; o = o->parent())
            if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    // On this object or below it, depth first in hierarchy order.
    template <class T>
    T* getInChildren(bool includeHidden = false) const {
        if (!includeHidden && !activeInHierarchy_) return nullptr;
        if (T* t = get<T>()) return t;
        for (Transform* c : transform_.children())
            if (c->object().alive())
                if (T* t = c->object().getInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeHidden = false) const {
        if (!includeHidden && !activeInHierarchy_) return;
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && isLive(*b)) out.push_back(t);
        for (Transform* c : transform_.children())
            if (c->object().alive()) c->object().getAllInChildren<T>(out, includeHidden);
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Destroys this object and its children at the end of the frame.
    void destroy();

    // Finds a descendant by a path of names, "Panel/Button".
    Object* findChild(std::string_view path) const;

    ~Object() override;

private:
    friend class World;
    friend class Transform;
    Object(World& world, std::string name);
    void attach(std::unique_ptr<Behaviour> b);
    void parentChanged();
    static bool isLive(const Behaviour& b);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_{*this};
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAlive_ = false;
    bool building_ = false;  // created inside a template copy or scene build still going on
    size_t worldIndex_ = 0;
    uint64_t serial_ = 0;  // creation order
};

}  // namespace engine
