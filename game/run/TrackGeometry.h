#pragma once
// Where the track lies, in world units (100 sprite pixels each): the runner's holder stands at the
// top face's height with the runner on the top and at the underside's height with the runner
// hanging mirrored from it. The run controller flips the holder between the two; the scene and
// the course's templates lay the track, the spikes and the pickups on them.
struct TrackGeometry {
    static constexpr float kTop = 0.23f;      // the holder's upper height: the runner's feet on the top face
    static constexpr float kBottom = -0.61f;  // the lower height: the feet on the underside
    static constexpr float kMiddle = (kTop + kBottom) * 0.5f;
    static constexpr float kTileWidth = 2.56f;  // one track picture; its pattern repeats every 0.64
};
