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
    // The step of the Left and Right keys.
    static constexpr double seekStepSeconds = 5.0;

    // demo must outlive the transport, and its scenes be built.
    explicit Transport(app::Demo& demo);

    // Finds the song position of every moment of the show (mixing the song
    // once, unheard). False with a reason when the embedded song does not
    // play; nothing else works then.
    bool open(std::string& error);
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
    // By seconds from now, held within the show: before its start lands on
    // the start, past its end on lastMoment().
    void seekBy(double seconds);
    // To the start of the scene delta scenes from the one playing (PgUp -1,
    // PgDn +1), held within the first and last scenes.
    void seekScene(int delta);

    // Seconds into the show of the moment playing (held while paused).
    double time() const;
    // Seconds from the show's start to its end (showEndSeconds),
    // and the last moment a seek lands on; 0 before open.
    double duration() const { return positions_.showEnd(); }
    double lastMoment() const;
    // The scene playing (0 ... sceneCount - 1), and the moment scene starts at.
    int scene() const;
    double sceneStart(int scene) const { return positions_.sceneStart(scene); }

    // The gain after the mix, 0 to 1; 1, unmuted, leaves every sample as
    // mixed. Muting keeps the volume for when the sound comes back.
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    // The keys' requests (app::ShowControls).
    void control(app::ShowControl request) override;

private:
    void applyGain();
    long steps() const;

    app::Demo& demo_;
    HeardPositions positions_;
    bool paused_ = false;
    float volume_ = 1.0f;
    bool muted_ = false;
};

} // namespace show
