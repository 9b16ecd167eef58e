#pragma once
// The building blocks every front-end screen is made of, in the game's look (assets/STYLE.md):
// the palette, the fonts, canvases, labels, pictures, buttons and the popup frame. A screen or a
// popup template reads as a description built from them.
//
// Positions are canvas units at the 1280 x 720 reference, y up: a block's pivot sits at `anchor`
// of its parent's rectangle, moved by `offset`.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/color.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace content {

namespace look {

constexpr engine::Color rgb(unsigned hex, float alpha = 1.0f) {
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f, alpha};
}
inline constexpr engine::Color kInk = rgb(0x3B2D5C);
// Deep enough for small print on Cream (5.6:1) and on Cream Shade (4.8:1).
inline constexpr engine::Color kInkSoft = rgb(0x675E82);
inline constexpr engine::Color kCream = rgb(0xFFF6E9);
inline constexpr engine::Color kCreamShade = rgb(0xF3E3CC);
inline constexpr engine::Color kCandyPink = rgb(0xFF6FA8);
inline constexpr engine::Color kPinkDeep = rgb(0xA8326A);
inline constexpr engine::Color kGrape = rgb(0x8E6CF0);
inline constexpr engine::Color kSunny = rgb(0xFFD23F);
inline constexpr engine::Color kSkyTop = rgb(0x4FB4F2);

// A plain disc (the reveal mask), tinted for dots, stages and round bars.
inline constexpr const char* kDisc = "transition/reveal_mask";

inline constexpr const char* kBold = "Quicksand-Bold";
inline constexpr const char* kRegular = "Quicksand-Regular";

// Button colours: "" mint (the main action), "_pink" close and cancel, "_grape" secondary and
// menu actions, "_yellow" special ones.
inline constexpr const char* kMint = "";
inline constexpr const char* kPink = "_pink";
inline constexpr const char* kGrapeButton = "_grape";
inline constexpr const char* kYellow = "_yellow";

// The world's main camera, 100 pixels per unit at 720 pixels high.
engine::Camera& mainCamera(engine::World& w, engine::Color background);

// A root canvas drawn through `camera` at `order` (the popup manager points its own at each
// scene's main camera), scaled by min(w / 1280, h / 720), so the whole 1280 x 720 layout stays on
// every screen and the edges grow on the longer side. On a screen higher than wide it fits
// portraitWidth x 1280 instead: a canvas whose pieces are wider than 720 asks for more.
engine::Canvas& screenCanvas(engine::World& w, engine::Object& o, int order, engine::Camera* camera,
                             float portraitWidth = 720.0f);

engine::Object& node(engine::World& w, const std::string& name, engine::Object& parent, glm::vec2 anchor,
                     glm::vec2 offset, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
// Fills its parent.
engine::Object& stretched(engine::World& w, const std::string& name, engine::Object& parent);
engine::Image& image(engine::World& w, const std::string& name, engine::Object& parent, const std::string& sprite,
                     glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
// A picture that covers its parent's whole rectangle, cropped rather than stretched.
engine::Image& cover(engine::World& w, const std::string& name, engine::Object& parent, const std::string& sprite,
                     glm::vec2 pixelSize);
engine::Text& label(engine::World& w, const std::string& name, engine::Object& parent, const std::string& text,
                    const char* font, float size, engine::Color color, glm::vec2 anchor, glm::vec2 offset,
                    glm::vec2 box, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A label over a copy of itself in `shadow`, `drop` units lower (titles, big button labels); the
// copy follows the label when code changes its text.
engine::Text& shadowLabel(engine::World& w, const std::string& name, engine::Object& parent, const std::string& text,
                          float size, engine::Color shadow, float drop, glm::vec2 anchor, glm::vec2 offset,
                          glm::vec2 box);
// A title on a Candy Pink ribbon: Ink (4.7:1 on the ribbon, where white reads at 2.6:1) over a
// faint white copy below, as the captions of the light buttons.
engine::Text& ribbonTitle(engine::World& w, const std::string& name, engine::Object& parent, const std::string& text,
                          glm::vec2 anchor, glm::vec2 offset, glm::vec2 box);
// A fully round bar (radius half its height), a plain colour.
engine::Object& pill(engine::World& w, const std::string& name, engine::Object& parent, engine::Color color,
                     glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
engine::Image& disc(engine::World& w, const std::string& name, engine::Object& parent, engine::Color color,
                    glm::vec2 anchor, glm::vec2 offset, float diameter);

// Buttons in the style's sprites, placed by the centre of their face. Icons and captions sit on a
// "Face" child that moves down with the face while the button is held. A click plays the click
// effect when sound is on.
engine::Button& roundButton(engine::World& w, const std::string& name, engine::Object& parent, const char* colour,
                            const std::string& icon, glm::vec2 anchor, glm::vec2 offset, float scale = 1.0f);
engine::Button& primaryButton(engine::World& w, const std::string& name, engine::Object& parent, const char* colour,
                              const std::string& icon, const std::string& caption, glm::vec2 anchor, glm::vec2 offset,
                              float scale = 1.0f);
// The caption of a primary button.
engine::Text* caption(engine::Button& b);
// A button over a plain picture (the publisher badge), with the same press feel.
engine::Button& pictureButton(engine::World& w, const std::string& name, engine::Object& parent,
                              const std::string& sprite, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);

// Plays the click effect on every click of the button (when sound is on).
void clickSound(engine::Button& b);

// Binds a scene action to a button: a persistent listener, as a scene sets it up.
void bind(engine::Button& b, std::function<void()> action);

// A popup body (popup_frame) centred on its parent at `startScale`, with its title on the ribbon
// and the close button. frame() turns the frame's own pixel coordinates (top-left origin, as
// popup_frame.svg gives them) into offsets from its centre.
struct PopupFrame {
    engine::Object* root = nullptr;
    engine::Button* close = nullptr;
};
PopupFrame popupFrame(engine::World& w, const std::string& name, const std::string& title, float startScale);
constexpr glm::vec2 frame(float x, float y) { return {x - 410.0f, 290.0f - y}; }

// Sprite borders for the sliced pictures; call once the sprite library is filled.
void setSpriteBorders(engine::World& w);

}  // namespace look
}  // namespace content
