/*
 * Compares the two texts each frame and calls setText only when they differ.
 */
#include "game/stage/TextShadow.h"

#include "engine/core/object.h"

void TextShadow::update() {
    const engine::Text* from = source.get();
    engine::Text* own = object().get<engine::Text>();
    if (from && own && own->text() != from->text()) own->setText(from->text());
}
