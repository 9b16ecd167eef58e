#include "game/frontend/PreviewMarks.h"

void PreviewMarks::update() {
    const engine::Pager* p = pager.get();
    if (!p) return;
    for (size_t i = 0; i < dots.size(); ++i)
        if (engine::Image* d = dots[i].get()) {
            const char* want = int(i) + 1 == p->currentPage() ? "ui/dot_on" : "ui/dot_off";
            if (d->sprite() != want) d->setSprite(want);
        }
}
