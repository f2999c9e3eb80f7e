#pragma once
// The desktop show's bar over the picture (app::Overlay): along the bottom,
// the timeline with each scene's start marked and the part played, a pause
// or play mark, the time and the show's length, the scene's name and the
// volume; and in the top-left corner F12's read-out. Drawn in the show's
// 640 x 480 coordinates with the show's own font (the large one above 960
// lines), so it stays crisp at any size; it saves and restores every bit
// of GL state it touches, so the frames after it are the scenes' own.

#include "app/Overlay.h"
#include "scenes/toolkit/BitmapFont.h"
#include "show/Transport.h"

#include <array>

namespace show {

class PlayerBarPainter final : public app::Overlay {
public:
    // Needs the GL context; transport must outlive the painter.
    explicit PlayerBarPainter(const Transport& transport);

    void draw(const app::OverlayState& state) override;

    // A line of text in the font's look: letters shown in lower case, and
    // the ":", "/", "-", "_" and "%" the font lacks drawn as shapes. Colour
    // and blending are the caller's.
    void drawLine(const char* text, float x, float y, float size);

private:
    void drawBar(const app::OverlayState& state);
    void drawTimeline(const app::OverlayState& state, float alpha);
    void drawReadout(const char* text);
    void drawVolume(float x, float y, float alpha);

    const Transport& transport_;
    scenes::BitmapFont font_;
    std::array<char, 256> line_{}; // the text as the font draws it
};

} // namespace show
