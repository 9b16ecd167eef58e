#pragma once
// One live instance of a component that outlives its scene (a manager the first scene brings and
// every later scene brings a copy of). Call it from the component's awake():
//
//   void Manager::awake() {
//       if (!engine::keepSingleInstance(instance, *this)) return;  // a copy: its object is going
//       ...
//   }
//
// The first to wake becomes `instance` and its object is kept alive across scene loads; a later
// copy, while the instance lives, destroys its own object and returns false. Once the instance is
// destroyed the Ref reads as empty, so the next one to wake takes its place.
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

template <class T>
bool keepSingleInstance(Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        self.object().destroy();
        return false;
    }
    instance = &self;
    self.object().setKeepAlive();
    return true;
}

}  // namespace engine
