#include "show/Transport.h"

#include "music/Output.h"
#include "show/MusicSongPlayer.h"
#include "show/ShowTimeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace show {

Transport::Transport(app::Demo& demo) : demo_(demo) {}

bool Transport::open(std::string& error)
{
    // The show's own player keeps the song's state along the way from this
    // mix, and restarts from it; another player (a test's) restarts as it does.
    auto* music = dynamic_cast<MusicSongPlayer*>(&demo_.player());
    HeardPositions found;
    if (!found.find(error, music ? &music->player().snapshots() : nullptr))
        return false;
    open(std::move(found));
    return true;
}

void Transport::open(HeardPositions found)
{
    positions_ = std::move(found);
    demo_.setShowLength(positions_.showEnd());
}

bool Transport::begin(double time, bool paused, std::string& error)
{
    ShowStart start;
    if (!planShowStart(positions_, time, start, error))
        return false;
    pending_ = false;
    // Held before the song starts, so that not a sample of it is heard; and
    // from time's own frame, whatever a seek before the last run left.
    paused_ = paused;
    demo_.player().hold(paused);
    demo_.player().startFrom(start.songFrame);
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
    pending_ = false;
    // The scenes go back to their first frames and the scene of time is led
    // in to it, as a show begun at time. The sound goes on meanwhile, and
    // while playing until the new sound's first block takes over.
    demo_.rewindScenes();
    demo_.leadIn(start.leadIn);
    demo_.player().restartFrom(start.songFrame);
    demo_.restartAt(start.moment);
    ++landings_;
    return true;
}

double Transport::lastMoment() const
{
    // The start of the last block before the end: every lead-in frame and
    // the moment itself still hear the show.
    const double block = double(music::ringLayoutFor(app::Demo::audioRate).blockLength) / app::Demo::audioRate;
    return std::max(0.0, positions_.showEnd() - block);
}

// The viewer's requests of one pass land once: a burst of seeks restarts
// the song and leads a scene in for the last of them only, each press
// counting from where the one before it goes (time()). The target is
// clamped here, once, for every front end.
void Transport::land(double target)
{
    target = std::clamp(target, 0.0, lastMoment());
    if (inRequest_) {
        pending_ = true;
        pendingTime_ = target;
        return;
    }
    std::string error;
    seek(target, error);
}

void Transport::settle()
{
    if (!pending_)
        return;
    pending_ = false;
    std::string error;
    seek(pendingTime_, error);
}

void Transport::seekBy(double seconds) { land(time() + seconds); }

int Transport::scene() const
{
    const app::ShowMoment now = positions_.at(time());
    const int playing = timeline.chooseScene(now.order, now.row);
    return playing == app::endOfShow ? sceneCount - 1 : playing;
}

void Transport::seekScene(int delta) { land(sceneStart(std::clamp(scene() + delta, 0, sceneCount - 1))); }

void Transport::sceneBack()
{
    const int playing = scene();
    const bool early = time() - sceneStart(playing) < sceneBackGraceSeconds;
    land(sceneStart(early ? std::max(0, playing - 1) : playing));
}

void Transport::sceneOn()
{
    const int playing = scene();
    land(playing + 1 < sceneCount ? sceneStart(playing + 1) : lastMoment());
}

void Transport::stepFrames(int frames)
{
    if (!paused_)
        return;
    // Whole frames of the lead-in's grid, so that steps land where
    // `dunes frame` draws its frames.
    const double frame = std::round(time() * app::leadInFrameRate) + frames;
    land(frame / app::leadInFrameRate);
}

double Transport::time() const { return pending_ ? pendingTime_ : demo_.clockTime(); }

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

void Transport::control(app::ShowControl request, double amount)
{
    inRequest_ = true;
    switch (request) {
    case app::ShowControl::TogglePause:
        // A pause holds the moment a seek before it lands on.
        settle();
        togglePause();
        break;
    case app::ShowControl::Back: seekBy(-seekStepSeconds); break;
    case app::ShowControl::Forward: seekBy(seekStepSeconds); break;
    case app::ShowControl::LongBack: seekBy(-longSeekStepSeconds); break;
    case app::ShowControl::LongForward: seekBy(longSeekStepSeconds); break;
    case app::ShowControl::FrameBack: stepFrames(-1); break;
    case app::ShowControl::FrameForward: stepFrames(1); break;
    case app::ShowControl::PreviousScene: sceneBack(); break;
    case app::ShowControl::NextScene: sceneOn(); break;
    case app::ShowControl::Start: land(0.0); break;
    case app::ShowControl::End: land(lastMoment()); break;
    case app::ShowControl::JumpTo: land(amount * duration()); break;
    case app::ShowControl::ToggleMute: setMuted(!muted_); break;
    case app::ShowControl::Louder:
        setVolume(float(std::min<long>(volumeSteps, steps() + 1)) / float(volumeSteps));
        break;
    case app::ShowControl::Softer: setVolume(float(std::max<long>(0, steps() - 1)) / float(volumeSteps)); break;
    case app::ShowControl::count: break;
    }
    inRequest_ = false;
}

} // namespace show
