#pragma once
// The viewer's hands on the live show: pause and resume, a seek to any
// moment, a step to the previous or next scene's start, and the sound's
// volume. One transport serves every front end (the desktop's keys, the
// Windows keys, the page's control bar and media keys), so that they all
// land on the same pictures and sounds: a seek to T draws what
// `dunes frame --time T` draws and plays what `dunes song` plays from T, by
// the same plan as a start at a later moment (ShowStart).
//
// How a front end uses it, all on the thread that draws:
//
//   app::Demo demo(...);                    // the player is demo.player()
//   demo.startup();                         // every scene built
//   show::Transport transport(demo);
//   if (!transport.open(error)) ...         // the song's positions, once
//   transport.begin(from, paused);          // instead of leadIn + beginRun
//   demo.setControls(&transport);           // the keys reach it (Space, arrows...)
//   while (demo.runPass() != app::endOfShow) {
//       ... the front end's own requests: transport.seek(t, error), pause() ...
//   }
//   demo.endRun();
//
// A request made between two passes of the main loop takes effect at once:
// a seek rewinds the scenes, leads the one of T in (its state only, nothing
// drawn) and starts the song again at T before it returns (while playing,
// the old sound goes on until the new one's first block, with no silence
// between); the next pass draws T. While paused, every pass draws the held
// moment again, so the picture holds, and the sound is held where it was.

#include "app/Demo.h"
#include "app/ShowControls.h"
#include "show/ShowStart.h"

#include <string>

namespace show {

class Transport final : public app::ShowControls {
public:
    // + and - move the volume by a tenth of full volume.
    static constexpr int volumeSteps = 10;
    // The step of the Left and Right keys (and the wheel), and of j and l.
    static constexpr double seekStepSeconds = 5.0;
    static constexpr double longSeekStepSeconds = 10.0;
    // Page Up within a scene's first seconds goes to the previous one.
    static constexpr double sceneBackGraceSeconds = 2.0;

    // demo must outlive the transport, and its scenes be built.
    explicit Transport(app::Demo& demo);

    // Finds the song position of every moment of the show (mixing the song
    // once, unheard). False with a reason when the embedded song does not
    // play; nothing else works then.
    bool open(std::string& error);
    // The same with the positions found already (HeardPositions::find, with
    // the snapshots of the show's own player): the song is not mixed again.
    void open(HeardPositions found);
    // Starts the main loop (Demo::beginRun) at time, paused or not. False
    // with a reason when the show has ended by then; the loop is not begun.
    bool begin(double time, bool paused, std::string& error);

    bool paused() const { return paused_; }
    // Nothing happens when already so.
    void pause();
    void resume();
    void togglePause();

    // Lands on the moment time (seconds from 0), paused or playing as
    // before. False with a reason, and nothing changed, when time is
    // negative or at or beyond the show's end.
    bool seek(double time, std::string& error);
    // To time held within the show: before its start lands on the start,
    // past its end on lastMoment(). Every request's target is held here.
    // Within control(), the pass's last target lands at settle().
    void land(double time);
    // By seconds from now, held within the show as land() holds it.
    void seekBy(double seconds);
    // To the start of the scene delta scenes from the one playing, held
    // within the first and last scenes.
    void seekScene(int delta);
    // Page Up: to the start of the scene playing, or within its first
    // sceneBackGraceSeconds to the previous scene's start (the first
    // scene's start from there).
    void sceneBack();
    // Page Down: to the next scene's start; in the last scene, to
    // lastMoment() (never back to that scene's start).
    void sceneOn();
    // While paused, by frames of the lead-in's rate (app::leadInFrameRate)
    // from the moment held; nothing while playing.
    void stepFrames(int frames);

    // Seconds into the show of the moment playing (held while paused).
    double time() const;
    // Seconds from the show's start to its end (showEndSeconds),
    // and the last moment a seek lands on; 0 before open.
    double duration() const { return positions_.showEnd(); }
    double lastMoment() const;
    // The scene playing (0 ... sceneCount - 1), and the moment scene starts at.
    int scene() const;
    double sceneStart(int scene) const { return positions_.sceneStart(scene); }
    // How many seeks have landed since the transport was made: a front end
    // that shows the time learns of a jump from it.
    long landings() const { return landings_; }

    // The gain after the mix, 0 to 1; 1, unmuted, leaves every sample as
    // mixed. Muting keeps the volume for when the sound comes back.
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    // The viewer's requests (app::ShowControls): the keys', and the bar's
    // JumpTo a part of the length. A seek they ask for lands at settle(),
    // once for all those of a pass; time() meanwhile is where it will land.
    using app::ShowControls::control;
    void control(app::ShowControl request, double amount) override;
    void settle() override;

private:
    void applyGain();
    long steps() const;

    app::Demo& demo_;
    HeardPositions positions_;
    bool paused_ = false;
    float volume_ = 1.0f;
    bool muted_ = false;
    long landings_ = 0;
    bool inRequest_ = false;   // within control(): a seek waits for settle()
    bool pending_ = false;     // a seek waits
    double pendingTime_ = 0.0; // where it lands
};

} // namespace show
