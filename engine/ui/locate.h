#pragma once
// Named objects on the screen, for "tap NAME" in scripts: which one, and where it sits.
#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace engine {

class Object;
class World;

// The first shown object with that name, or the shown child at a path under the first shown object
// named by its first part ("Popup/Close"); null when none is.
Object* findShown(World& world, const std::string& name);

// The screen-pixel centre of the first shown object with that name ("Popup/Close" names a child by
// path): a UI object's rectangle centre through its canvas, any other object's position through the
// canvas it is under or else the main camera. Empty when nothing by that name is shown, or it
// cannot be seen (no main camera).
std::optional<glm::vec2> locateOnScreen(World& world, const std::string& name);

}  // namespace engine
