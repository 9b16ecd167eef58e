#pragma once
// The home screen's how-to-play pieces: the three-page intro shown over it at the first start (its
// own canvas above the home screen and below the popups; swipe through, skip, or finish on the last
// page), and the tips of the instruction panel (the slider data, kept in its file under the
// persistent data folder, in three tip rows).
namespace engine {
class Camera;
class Object;
class World;
}  // namespace engine

namespace content {

void buildFirstStartIntro(engine::World& w, engine::Camera& camera);

// The tips in the panel's rectangle: three rows from `top` down (canvas units from the panel's top
// edge), each a number badge, a heading and a line or two of text.
void buildTips(engine::World& w, engine::Object& panel, float top);

}  // namespace content
