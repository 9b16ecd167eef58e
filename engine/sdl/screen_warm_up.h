#pragma once
// The screen after a preloader, made ready while the preloader shows. What that screen laid out
// and drew at its drawn size in its first frames (its texts, its UI pictures' exact sizes) is
// kept in a file of the cache folder, with the sprites it drew larger than the warm-up made them.
// At the next launch the preloader's frames lay those texts out and have those pictures made, so
// the screen's first frame rasterises no text and draws its pictures exact and sharp from the
// start, with no repaint a tenth of a second later as each comes in.
//
// A record of another window size is not used (its sizes would all differ); a missing or broken
// one makes nothing ahead. Either way the screen's first frames are recorded again.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/assets.h"
#include "engine/render/renderers.h"
#include "engine/sdl/text.h"
#include "engine/sdl/textures.h"

namespace engine::sdl {

struct ScreenRecord {
    struct Text {
        std::string text, font;
        int pixelSize = 0;
        glm::vec2 box{0.0f};
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false;
        float lineSpacing = 1.0f;
    };
    struct Picture {
        std::string sprite;
        ExactShape shape;
    };
    struct Scaled {
        std::string sprite;
        float scale = 0.0f;
    };
    glm::ivec2 screen{0};  // pixels
    std::vector<Text> texts;
    std::vector<Picture> pictures;  // exact sizes
    std::vector<Scaled> sprites;    // drawn larger than the warm-up made them

    static constexpr size_t kMaxItems = 256;  // of each kind
    static constexpr size_t kMaxBytes = 256 << 10;

    std::string write() const;  // texts without a font left out
    // Null for anything write() would not have written.
    static std::optional<ScreenRecord> read(std::string_view bytes);
};

class ScreenWarmUp {
public:
    // The record's file; none: nothing is kept or made ahead.
    explicit ScreenWarmUp(std::string file = {}) : file_(std::move(file)) {}

    // A preloader showing `scene` at `screen` pixels asked for the warm-up (after `pictures` took
    // it): the record is read, its texts and pictures made in the next steps, and the next scene's
    // first frames recorded.
    void start(int scene, glm::ivec2 screen, TextureCache& pictures, const SpriteLibrary& sprites);
    // Once a frame before it is drawn, with the scene showing: makes what is left of the record
    // for about `seconds` (at least one text) and keeps what is made from being freed.
    void step(int scene, glm::ivec2 screen, TextCache& texts, TextureCache& pictures, const SpriteLibrary& sprites,
              double seconds);
    bool active() const { return state_ != State::Idle; }
    // From the step that saw the next scene come until the next step: its first frame.
    bool arriving() const { return state_ == State::Recording && frames_ == 0; }

    // Frames of the next scene whose texts are recorded, and the frame its pictures are taken at
    // (three seconds: the sizes its first animations held for a while were asked for by then).
    static constexpr int kTextFrames = 3;
    static constexpr int kPictureFrames = 180;

private:
    enum class State { Idle, Waiting, Recording };
    void takeTexts(const TextCache& texts);
    void finish(const TextCache& texts, const TextureCache& pictures);
    std::string file_;
    State state_ = State::Idle;
    int scene_ = -1;
    glm::ivec2 screen_{0};
    ScreenRecord ahead_;    // what is made ahead
    size_t textsMade_ = 0;  // of ahead_.texts
    ScreenRecord record_;   // of the next scene
    uint64_t textsFrom_ = 0, drawsFrom_ = 0;
    int frames_ = 0;
};

}  // namespace engine::sdl
