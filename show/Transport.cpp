#include "show/Transport.h"

#include "music/Output.h"
#include "show/MusicSongPlayer.h"
#include "show/ShowTimeline.h"

#include <algorithm>
#include <cmath>

namespace show {

Transport::Transport(app::Demo& demo) : demo_(demo) {}

bool Transport::open(std::string& error)
{
    // The show's own player keeps the song's state along the way from this
    // mix, and restarts from it; another player (a test's) restarts as it does.
    auto* music = dynamic_cast<MusicSongPlayer*>(&demo_.player());
    if (!positions_.find(error, music ? &music->player().snapshots() : nullptr))
        return false;
    demo_.setShowLength(positions_.showEnd());
    return true;
}

bool Transport::begin(double time, bool paused, std::string& error)
{
    ShowStart start;
    if (!planShowStart(positions_, time, start, error))
        return false;
    // Held before the song starts, so that not a sample of it is heard.
    paused_ = paused;
    demo_.player().hold(paused);
    demo_.rewindScenes();
    demo_.leadIn(start.leadIn);
    demo_.beginRun(time);
    demo_.restartAt(start.moment);
    demo_.hold(paused);
    applyGain();
    return true;
}

void Transport::pause()
{
    if (paused_)
        return;
    paused_ = true;
    demo_.player().hold(true);
    demo_.hold(true);
}

void Transport::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    demo_.hold(false);
    demo_.player().hold(false);
}

void Transport::togglePause()
{
    if (paused_)
        resume();
    else
        pause();
}

bool Transport::seek(double time, std::string& error)
{
    if (!positions_.found()) {
        error = "the show's song positions are not known";
        return false;
    }
    if (!(time >= 0.0)) {
        error = "a moment of the show is 0 s or later";
        return false;
    }
    ShowStart start;
    if (!planShowStart(positions_, time, start, error))
        return false;
    // The scenes go back to their first frames and the scene of time is led
    // in to it, as a show begun at time. The sound goes on meanwhile, and
    // while playing until the new sound's first block takes over.
    demo_.rewindScenes();
    demo_.leadIn(start.leadIn);
    demo_.player().restartFrom(start.songFrame);
    demo_.restartAt(start.moment);
    return true;
}

double Transport::lastMoment() const
{
    // The start of the last block before the end: every lead-in frame and
    // the moment itself still hear the show.
    const double block = double(music::ringLayoutFor(app::Demo::audioRate).blockLength) / app::Demo::audioRate;
    return std::max(0.0, positions_.showEnd() - block);
}

void Transport::seekBy(double seconds)
{
    const double target = std::clamp(time() + seconds, 0.0, lastMoment());
    std::string error;
    seek(target, error);
}

int Transport::scene() const
{
    const app::ShowMoment now = positions_.at(time());
    const int playing = timeline.chooseScene(now.order, now.row);
    return playing == app::endOfShow ? sceneCount - 1 : playing;
}

void Transport::seekScene(int delta)
{
    const int target = std::clamp(scene() + delta, 0, sceneCount - 1);
    std::string error;
    seek(sceneStart(target), error);
}

double Transport::time() const { return demo_.clockTime(); }

void Transport::setVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyGain();
}

void Transport::setMuted(bool muted)
{
    muted_ = muted;
    applyGain();
}

// Counted in whole steps, so that steps up from anywhere land on exactly 1
// again (full volume, every sample as mixed).
long Transport::steps() const { return std::lround(double(volume_) * volumeSteps); }

void Transport::applyGain() { demo_.player().setGain(muted_ ? 0.0f : volume_); }

void Transport::control(app::ShowControl request)
{
    switch (request) {
    case app::ShowControl::TogglePause: togglePause(); break;
    case app::ShowControl::Back: seekBy(-seekStepSeconds); break;
    case app::ShowControl::Forward: seekBy(seekStepSeconds); break;
    case app::ShowControl::PreviousScene: seekScene(-1); break;
    case app::ShowControl::NextScene: seekScene(1); break;
    case app::ShowControl::Start: {
        std::string error;
        seek(0.0, error);
        break;
    }
    case app::ShowControl::ToggleMute: setMuted(!muted_); break;
    case app::ShowControl::Louder:
        setVolume(float(std::min<long>(volumeSteps, steps() + 1)) / float(volumeSteps));
        break;
    case app::ShowControl::Softer: setVolume(float(std::max<long>(0, steps() - 1)) / float(volumeSteps)); break;
    }
}

} // namespace show
