/*
 * Draws the player bar and the read-out over the finished picture with immediate-mode GL. draw
 * brackets all of it in beginOverlay and endOverlay, which push every attribute, the client
 * attributes and the three matrices, so the state the scenes left comes back afterwards. Inside, y
 * grows downward in the show's coordinates. Text goes through drawLine, which lowercases into
 * line_ and adds shapes for the marks the font lacks. The bar reads the show's length, scene
 * starts, volume and mute from the transport on each draw.
 */
#include "show/PlayerBarPainter.h"

#include "app/Picture.h"
#include "app/PlayerBar.h"
#include "glext/ExtensionRegistry.h"
#include "show/ShowTimeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace show {

namespace {

using app::BarLayout;

// The corners go top-left, bottom-left, bottom-right, top-right: one quad in the current colour.
void fill(float left, float top, float right, float bottom)
{
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glEnd();
}

// Seconds as M:SS, truncated toward zero.
void formatClock(char* out, std::size_t size, double seconds)
{
    // Zero or negative seconds show 0:00, and the 99-hour cap keeps the int conversion in range;
    // 125.9 s truncates to 125 and reads 2:05.
    const int whole = seconds > 0.0 ? int(std::min(seconds, 99.0 * 3600.0)) : 0;
    std::snprintf(out, size, "%d:%02d", whole / 60, whole % 60);
}

// The scenes leave fog, lighting, texturing on either unit, texture
// coordinate generation and their own matrices behind: all of it is set
// aside for the overlay and comes back as it was.
void beginOverlay()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The top is y = 0 and the bottom is showHeight, so overlay y grows downward as the bar layout
    // counts it.
    glOrtho(0, app::showWidth, app::showHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const app::Picture& picture = app::currentPicture();
    // The viewport and scissor follow the current picture's rectangle, so the overlay is drawn
    // within the picture only.
    glViewport(picture.x, picture.y, picture.width, picture.height);
    glScissor(picture.x, picture.y, picture.width, picture.height);
    glEnable(GL_SCISSOR_TEST);
    for (const GLenum off : {GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE, GL_ALPHA_TEST, GL_TEXTURE_GEN_S,
                             GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_COLOR_MATERIAL, GL_LINE_SMOOTH,
                             GL_POLYGON_SMOOTH, GL_STENCIL_TEST, GL_TEXTURE_2D})
        glDisable(off);
    // The second unit is switched off only when the multitexture entry point was loaded, and unit
    // 0 is made active again so later texture calls go to it.
    if (glext::extensionRegistry.glActiveTextureARB != nullptr) {
        glext::extensionRegistry.glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glext::extensionRegistry.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    // With depth writes off, the bar leaves the depth buffer as the scenes left it.
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void endOverlay()
{
    // The pops run in reverse order of the pushes; the matrix mode itself comes back with the
    // attribute pop.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

PlayerBarPainter::PlayerBarPainter(const Transport& transport) : transport_(transport) {}

void PlayerBarPainter::draw(const app::OverlayState& state)
{
    beginOverlay();
    if (state.barOpacity > 0.0)
        drawBar(state);
    if (state.readout != nullptr)
        drawReadout(state.readout);
    endOverlay();
}

void PlayerBarPainter::drawLine(const char* text, float x, float y, float size)
{
    std::size_t n = 0;
    // At most 255 characters are copied, so the terminator fits in line_; longer text is cut.
    for (; text[n] != '\0' && n + 1 < line_.size(); ++n) {
        const char c = text[n];
        line_[n] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    line_[n] = '\0';
    // Closer than the font's square cells, as words on a bar are set.
    const float advance = size * 0.8f;
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<char, 2> one = {line_[i], '\0'};
        // Each character is drawn in its own cell, so the 0.8 advance and not the font's sets the
        // spacing; characters without a glyph are skipped here.
        if (scenes::BitmapFont::glyphFor(one[0]) >= 0)
            font_.drawText(one.data(), x + advance * float(i), y, size);
    }
    // The shapes stand where the font's strokes would: within the middle of
    // the cell, as thick as its strokes (about a sixth of the cell).
    const float stroke = size / 6.0f;
    // A stroke leaning right, from its top at x = top to its foot at x = foot.
    const auto slash = [&](float top, float foot) {
        glBegin(GL_QUADS);
        glVertex2f(top, y + size * 0.1f);
        glVertex2f(foot, y + size * 0.9f);
        glVertex2f(foot + stroke, y + size * 0.9f);
        glVertex2f(top + stroke, y + size * 0.1f);
        glEnd();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const float left = x + advance * float(i);
        const float middle = left + size / 2.0f;
        switch (line_[i]) {
        case ':':
            // Two stroke-sized dots, at 0.3 and 0.75 of the cell's height.
            fill(middle - stroke / 2, y + size * 0.3f, middle + stroke / 2, y + size * 0.3f + stroke);
            fill(middle - stroke / 2, y + size * 0.75f, middle + stroke / 2, y + size * 0.75f + stroke);
            break;
        case '/': slash(left + size * 0.7f, left + size * 0.25f); break;
        case '-': fill(left + size * 0.2f, y + size * 0.5f, left + size * 0.8f, y + size * 0.5f + stroke); break;
        case '_': fill(left + size * 0.1f, y + size * 0.85f, left + size * 0.9f, y + size * 0.85f + stroke); break;
        case '%':
            fill(left + size * 0.15f, y + size * 0.15f, left + size * 0.15f + stroke, y + size * 0.15f + stroke);
            fill(left + size * 0.8f - stroke, y + size * 0.8f, left + size * 0.8f, y + size * 0.8f + stroke);
            // The percent sign is two small squares, top-left and bottom-right, with a slash
            // between them.
            slash(left + size * 0.75f, left + size * 0.2f);
            break;
        default: break;
        }
    }
}

void PlayerBarPainter::drawBar(const app::OverlayState& state)
{
    const float alpha = float(state.barOpacity);
    // The backdrop is 60% black scaled by the bar's opacity, from the bar's top to the picture's
    // bottom.
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f * alpha);
    fill(0.0f, float(BarLayout::top), float(app::showWidth), float(app::showHeight));
    drawTimeline(state, alpha);

    const float size = float(BarLayout::textSize);
    const float y = float(BarLayout::textTop);
    float x = float(BarLayout::trackLeft);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // Paused shows two upright bars, playing a right-pointing triangle, both within a text-sized
    // square at the track's left.
    if (state.paused) {
        fill(x + 2.0f, y + 2.0f, x + 7.0f, y + size - 2.0f);
        fill(x + 11.0f, y + 2.0f, x + 16.0f, y + size - 2.0f);
    } else {
        glBegin(GL_TRIANGLES);
        glVertex2f(x + 3.0f, y + 2.0f);
        glVertex2f(x + 3.0f, y + size - 2.0f);
        glVertex2f(x + 16.0f, y + size / 2.0f);
        glEnd();
    }
    // The clock starts two text sizes to the right of the mark.
    x += 2.0f * size;
    std::array<char, 16> now{};
    std::array<char, 16> length{};
    formatClock(now.data(), now.size(), state.time);
    formatClock(length.data(), length.size(), transport_.duration());
    std::array<char, 40> clock{};
    // For example "1:05 / 4:30"; 40 characters hold two 15-character clocks and the separator.
    std::snprintf(clock.data(), clock.size(), "%s / %s", now.data(), length.data());
    drawLine(clock.data(), x, y, size);

    // A scene out of range, such as -1, leaves the name out.
    if (state.scene >= 0 && state.scene < sceneCount) {
        glColor4f(0.93f, 0.78f, 0.5f, alpha);
        drawLine(timelineRows[std::size_t(state.scene)].name, 292.0f, y, size);
    }
    drawVolume(float(BarLayout::trackRight) - 100.0f, y, alpha);
}

void PlayerBarPainter::drawTimeline(const app::OverlayState& state, float alpha)
{
    const double length = transport_.duration();
    const float top = float(BarLayout::trackTop);
    const float bottom = float(BarLayout::trackBottom);
    auto xAt = [&](double seconds) {
        // A zero length puts every x at the track's left instead of dividing by zero; other times
        // are clamped to the track.
        return float(BarLayout::trackX(length > 0.0 ? std::clamp(seconds / length, 0.0, 1.0) : 0.0));
    };
    // Every other scene a shade lighter, so each scene's stretch shows.
    for (int scene = 0; scene < sceneCount; ++scene) {
        // The last scene runs to the show's length.
        const double end = scene + 1 < sceneCount ? transport_.sceneStart(scene + 1) : length;
        const float grey = scene % 2 == 0 ? 0.38f : 0.5f;
        glColor4f(grey, grey, grey, 0.9f * alpha);
        fill(xAt(transport_.sceneStart(scene)), top, xAt(end), bottom);
    }
    // The part played, in the colour of the sand.
    const float now = xAt(state.time);
    glColor4f(0.93f, 0.78f, 0.5f, alpha);
    fill(float(BarLayout::trackLeft), top, now, bottom);
    // Each scene's start marked above and below the track.
    glColor4f(1.0f, 1.0f, 1.0f, 0.85f * alpha);
    // Marks start from scene 1, since scene 0 begins at the track's left end.
    for (int scene = 1; scene < sceneCount; ++scene) {
        const float x = xAt(transport_.sceneStart(scene));
        fill(x - 1.0f, top - 4.0f, x + 1.0f, bottom + 4.0f);
    }
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // The playhead: 6 wide and taller than the scene marks.
    fill(now - 3.0f, top - 5.0f, now + 3.0f, bottom + 5.0f);
}

// Ten steps, each a little taller, lit up to the volume; "muted" instead
// while the sound is off.
void PlayerBarPainter::drawVolume(float x, float y, float alpha)
{
    const float size = float(BarLayout::textSize);
    if (transport_.muted()) {
        glColor4f(1.0f, 1.0f, 1.0f, 0.7f * alpha);
        drawLine("muted", x, y, size);
        return;
    }
    // Steps lit are the volume times the step count, rounded: with ten steps, 0.45 rounds up to 5.
    const long lit = std::lround(double(transport_.volume()) * Transport::volumeSteps);
    for (int step = 0; step < Transport::volumeSteps; ++step) {
        const float lightness = step < lit ? 1.0f : 0.35f;
        glColor4f(lightness, lightness, lightness, alpha);
        const float left = x + 10.0f * float(step);
        // Each step stands 1.4 units taller than the one before, all of them bottom-aligned with
        // the text.
        const float height = 4.0f + 1.4f * float(step);
        fill(left, y + size - height, left + 6.0f, y + size);
    }
}

void PlayerBarPainter::drawReadout(const char* text)
{
    // Lines of at most perLine characters, broken at spaces.
    constexpr int perLine = 40;
    constexpr float size = 12.0f;
    constexpr float margin = 8.0f;
    std::array<std::array<char, perLine + 1>, 4> lines{};
    int count = 0;
    const char* rest = text;
    // At most four lines are kept; text beyond them is dropped.
    while (*rest != '\0' && count < int(lines.size())) {
        int take = int(std::strlen(rest));
        if (take > perLine) {
            take = perLine;
            // The line breaks at the last space within the first perLine characters; text with no
            // space there is cut hard at perLine.
            while (take > 0 && rest[take] != ' ')
                --take;
            if (take == 0)
                take = perLine;
        }
        std::memcpy(lines[std::size_t(count)].data(), rest, std::size_t(take));
        lines[std::size_t(count)][std::size_t(take)] = '\0';
        ++count;
        rest += take;
        // Spaces at the break are skipped, so the next line does not start with one.
        while (*rest == ' ')
            ++rest;
    }
    int widest = 0;
    for (int k = 0; k < count; ++k)
        widest = std::max(widest, int(std::strlen(lines[std::size_t(k)].data())));
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    // Width comes from the widest line at a 0.8 advance; height is count lines of size plus 4
    // spacing, less the last gap: two lines give 16 + 32 - 4 = 44.
    fill(0.0f, 0.0f, 2.0f * margin + 0.8f * size * float(widest), 2.0f * margin + (size + 4.0f) * float(count) - 4.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int k = 0; k < count; ++k)
        drawLine(lines[std::size_t(k)].data(), margin, margin + (size + 4.0f) * float(k), size);
}

} // namespace show
