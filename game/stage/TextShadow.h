#pragma once
// Keeps a label's shadow copy (the text on the same object) saying what the label says, for
// captions that code rewrites.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

class TextShadow : public engine::Behaviour {
public:
    engine::Ref<engine::Text> source;

protected:
    void update() override;
};
