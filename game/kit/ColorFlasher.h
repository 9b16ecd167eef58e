#pragma once
// Pulses the colour or opacity of a set of world texts, UI labels, sprites and UI images with a
// cycled value tween owned by one scene object. The colours at construction are the ones every
// pulse starts from and Cancel() puts back.
//
//   flasher.emplace(&object(), std::vector<engine::WorldText*>{}, labels, sprites, images, 0.5f);
//   flasher->FlashingAlpha();   // each renderer fades out and back once per period
//   ...
//   flasher->Cancel();          // stopped, colours restored
//
// Not copyable or movable (its tween calls back into it): keep it in a std::optional or a
// std::unique_ptr. Destroying it stops its own tween and restores the colours.
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"

namespace Zemko {

class ColorFlasher {
public:
    // (recorded colour, factor k in 0..1) -> colour to show.
    using GetColor = std::function<engine::Color(const engine::Color& recorded, float k)>;

    ColorFlasher(engine::Object* gameObject, const std::vector<engine::WorldText*>& worldTexts,
                 const std::vector<engine::Text*>& texts, const std::vector<engine::SpriteRenderer*>& sprites,
                 const std::vector<engine::Image*>& images, float period);
    ~ColorFlasher();
    ColorFlasher(const ColorFlasher&) = delete;
    ColorFlasher& operator=(const ColorFlasher&) = delete;

    // Opacity from the recorded value to transparent and back, once per period.
    void FlashingAlpha();
    // The same cycle with the caller's colour function; k goes 1 -> 0 -> 1 over a period.
    void Flashing(GetColor getColor);
    // Stops every value tween of the owner (without completion callbacks) and restores the
    // recorded colours exactly.
    void Cancel();

    float period;  // seconds per flash cycle

private:
    template <class T>
    struct Recorded {
        engine::Ref<T> rend;
        engine::Color color;
    };
    template <class T>
    static void Record(std::vector<Recorded<T>>& into, const std::vector<T*>& from);
    void ColorUpdate(float k, const GetColor& f);
    void Restore();
    void StopOwnTween();

    std::vector<Recorded<engine::WorldText>> rendTM;
    std::vector<Recorded<engine::Text>> rendT;
    std::vector<Recorded<engine::SpriteRenderer>> rendS;
    std::vector<Recorded<engine::Image>> rendI;
    engine::Ref<engine::Object> gameObject;
    bool useTM = false, useT = false, useS = false, useI = false;
    int tweenId_ = 0;  // the cycle this flasher started
};

}  // namespace Zemko
