// What the program asks of the page around it (platform/web/*.cpp): the
// sound through Web Audio, the page's notices, message boxes.
//
// Sound. The page makes the AudioContext (at the output rate, so the browser does
// any resampling), loads the worklet (page/dunes-audio.js) and fetches the
// sound module's bytes (dunes-sound.wasm) on the click that starts the show;
// browsers allow sound only after such a gesture. The worklet mixes the song
// itself on the browser's audio thread ($DunesSong): the page only starts,
// pauses and seeks it and learns from it which song position each block
// ends on. The audible block is the one playing at the context's clock less
// the output's latency.
//
// Without an AudioContext (no sound) the player runs in the program with
// a device whose position runs with the page's clock ($DunesAudio): a pump
// moves it on and lets the writer refill behind it.

var DunesPage = {
  $DunesSong: {
    context: null,
    node: null,
    rate: 0,
    fromFrame: 0,
    firstTime: -1,         // the context's time of the first frame played
    generation: 0,         // the seek asked for last (0: the start)
    anchors: [],           // of that generation: {time, frame, total, playing}, oldest first
    clockAnchors: [],      // the last few of any generation, for the show's clock
    starts: [],            // per block of that generation: the song frame it starts at
    positions: [],         // per block of that generation: order * 256 + row at its end
    next: 0,               // the block found audible last
    paused: false,
    gain: 1,               // the page's volume (dunes_songGain)
    failed: false,
    lookFrame: -1,         // the song frame the picture of this frame shows
    lookGeneration: -1,    // the seek it was looked at in
    lookClock: 0,          // frames played (pauses not) since the song started, then
    lookAt: -1,            // performance.now() of the last look
    lookHeard: -1,         // the context time heard at the last look
    frameGap: 0,           // seconds between the page's frames lately, on average

    // The page reads the output's latency once, as the context starts
    // (Module.audioLatency; Firefox is not asked, see page/index.html): in
    // Firefox a read of outputLatency waits on the sound server while
    // holding the audio graph's lock, and a read that meets the worklet's
    // callback mid-block hangs the page for good.
    latency: function() {
      return Module['audioLatency'] || 0;
    },

    // The output's own timestamp (the context time whose sound leaves the
    // device, and when, in performance.now()'s milliseconds), taken once a
    // frame as it is looked at; stampAt < 0 where the browser gives none yet.
    // Firefox takes the output's latency off both: the context time it
    // gives is the one heard now, but the time it gives for it is now less
    // that latency too, which would have it heard a latency early (the
    // picture drawn that much ahead of the sound). Its context clock stands
    // still within a task, so the latency is its clock less that context
    // time, read together.
    stampContext: 0,
    stampAt: -1,
    stampShifted: false,   // Firefox's
    // Firefox is not asked at all: like a read of its output latency, a call
    // right after the song's node was made hung the page for good (two
    // loads in forty of the soak test, the call never returning). There the
    // context's clock less the latency read stands for it.
    takeStamp: function() {
      var s = DunesSong, c = s.context;
      var stamp = c && c.getOutputTimestamp && !s.stampShifted ? c.getOutputTimestamp() : null;
      if (!stamp || !(stamp.performanceTime > 0)) {
        s.stampAt = -1;
        return;
      }
      s.stampContext = stamp.contextTime;
      s.stampAt = stamp.performanceTime + (s.stampShifted ? Math.max(0, c.currentTime - stamp.contextTime) * 1000 : 0);
    },

    // The context time being heard now: from the frame's timestamp, so that
    // no latency is guessed, else the context's clock less the latency read.
    heardNow: function() {
      var s = DunesSong;
      if (s.stampAt >= 0) return s.stampContext + (performance.now() - s.stampAt) / 1000;
      return s.context.currentTime - s.latency();
    },

    // The song frame audible ahead seconds from now (at the context's clock
    // less the output's latency), from the last anchor the worklet sent
    // before then; -1 while none of the latest seek has been heard.
    audibleFrame: function(ahead) {
      var s = DunesSong;
      if (!s.context) return -1;
      var t = s.heardNow() + (ahead || 0);
      for (var k = s.anchors.length - 1; k >= 0; k--) {
        var a = s.anchors[k];
        if (a.time <= t) return a.playing ? a.frame + (t - a.time) * s.rate : a.frame;
      }
      return -1;
    },

    // Frames played since the song started, pauses not, seeks regardless,
    // ahead seconds from now: the clock the show's scenes keep, which runs
    // with the sound even where the context's clock runs slow (Firefox on a
    // loaded machine).
    playedFrames: function(ahead) {
      var s = DunesSong;
      if (!s.context) return 0;
      var t = s.heardNow() + (ahead || 0);
      for (var k = s.clockAnchors.length - 1; k >= 0; k--) {
        var a = s.clockAnchors[k];
        if (a.time <= t) return a.playing ? a.total + (t - a.time) * s.rate : a.total;
      }
      return 0;
    },

    // Frames the context's clock has run since the song's first frame was
    // heard, pauses and seeks regardless; may be negative while the first
    // ones are still on their way out.
    clockFrames: function() {
      var s = DunesSong;
      if (s.firstTime < 0) return 0;
      return (s.heardNow() - s.firstTime) * s.rate;
    },

    heard: function(event) {
      var s = DunesSong, m = event.data;
      if (m.failed) {
        console.error('overthedunes: the sound did not start: ' + m.failed);
        s.failed = true;
      } else if (m.firstTime !== undefined) {
        s.firstTime = m.firstTime;
      } else if (m.anchor !== undefined) {
        if (m.anchor.generation == s.generation) s.anchors.push(m.anchor);
        s.clockAnchors.push(m.anchor);
        if (s.clockAnchors.length > 16) s.clockAnchors.shift();
      } else if (m.generation == s.generation) {
        s.starts[m.block] = m.frame;
        s.positions[m.block] = m.position;
      }
    },

    status: function() {
      var s = DunesSong, audible = s.audibleFrame();
      return {firstTime: s.firstTime, contextTime: s.context ? s.context.currentTime : -1,
              latency: s.context ? s.context.currentTime - s.heardNow() : 0, audible: s.clockFrames(),
              frame: audible, ahead: s.frameGap, blocks: s.positions.length, rate: s.rate, fromFrame: s.fromFrame,
              paused: s.paused, generation: s.generation, state: s.context ? s.context.state : 'none'};
    }
  },

  dunes_pageHasSound: function(rate) {
    var ctx = Module['audioContext'];
    return ctx && ctx.sampleRate == rate && Module['soundModule'] ? 1 : 0;
  },

  // Starts the song in the page's worklet; 0 when the page has no sound.
  dunes_songStart__deps: ['$DunesSong'],
  dunes_songStart: function(rate, fromFrame) {
    var s = DunesSong, ctx = Module['audioContext'], bytes = Module['soundModule'];
    if (!ctx || ctx.sampleRate != rate || !bytes) return 0;
    s.context = ctx;
    s.rate = rate;
    s.fromFrame = fromFrame;
    s.firstTime = -1;
    s.generation = 0;
    s.anchors = [];
    s.clockAnchors = [];
    s.starts = [];
    s.positions = [];
    s.next = 0;
    s.failed = false;
    s.lookFrame = -1;
    s.lookGeneration = -1;
    s.lookClock = 0;
    s.lookAt = -1;
    s.stampAt = -1;
    s.stampShifted = /Firefox\//.test(navigator.userAgent);
    s.node = new AudioWorkletNode(ctx, 'dunes-sound', {numberOfInputs: 0, outputChannelCount: [2]});
    s.node.port.onmessage = s.heard;
    // Whoever listens to the show's sound (a recorder, an analyser) may
    // connect to the node here, before its first frame.
    window.dispatchEvent(new CustomEvent('dunes-sound', {detail: {context: ctx, node: s.node}}));
    // The page's volume is a gain after the node, where it has one.
    if (Module['audioOutput']) Module['audioOutput'].gain.value = s.gain;
    s.node.connect(Module['audioOutput'] || ctx.destination);
    // Held from its first quantum on when the song was held before it
    // started (dunes_songPause).
    s.node.port.postMessage({bytes: bytes, rate: rate, fromFrame: fromFrame, paused: s.paused});
    Module['audioStatus'] = s.status;
    Module['audioHeardAtLook'] = function() { return s.lookHeard; };
    return 1;
  },

  // Holds the song where it stands, in silence (1), or lets it run on (0);
  // before the song starts, whether it starts held.
  dunes_songPause__deps: ['$DunesSong'],
  dunes_songPause: function(paused) {
    var s = DunesSong;
    s.paused = !!paused;
    if (s.node) s.node.port.postMessage({pause: s.paused});
  },

  // The song heard from fromFrame on (rounded down to its block): what was
  // mixed ahead is dropped, and the position is not yet known again until
  // the worklet has played the first frame from there.
  dunes_songSeek__deps: ['$DunesSong'],
  dunes_songSeek: function(fromFrame) {
    var s = DunesSong;
    if (!s.node) return;
    s.generation++;
    s.anchors = [];
    s.starts = [];
    s.positions = [];
    s.next = 0;
    s.node.port.postMessage({seek: fromFrame, generation: s.generation});
  },

  // A frame starts: the song frame its picture is to show is the one heard
  // when the picture reaches the screen. That is not when the page's script
  // is done with it: the GL work runs on after it (on a software renderer
  // some 15 to 70 ms, which the picture would otherwise trail the sound
  // by), then the browser composites. The browser begins its next frame
  // once this one is on its way to the screen, so the picture is taken as
  // seen a frame's gap from its look, the gap judged from the last frames.
  dunes_songLook__deps: ['$DunesSong'],
  dunes_songLook: function() {
    var s = DunesSong, now = performance.now();
    if (s.lookAt >= 0) s.frameGap += (Math.min(0.25, (now - s.lookAt) / 1000) - s.frameGap) * 0.2;
    s.lookAt = now;
    s.takeStamp();
    s.lookHeard = s.heardNow();
    // Never back within one seek: the gap, judged anew each frame, may
    // shrink by more than the time that passed, and a position going back
    // is the song starting over to the show.
    var frame = s.audibleFrame(s.frameGap);
    if (s.lookGeneration == s.generation && frame >= 0 && frame < s.lookFrame) frame = s.lookFrame;
    s.lookFrame = frame;
    s.lookGeneration = s.generation;
    s.lookClock = Math.max(s.lookClock, s.playedFrames(s.frameGap));
  },

  // The show's clock at the last look: frames played since the song
  // started, pauses not.
  dunes_songClock__deps: ['$DunesSong'],
  dunes_songClock: function() { return DunesSong.lookClock; },

  // order * 256 + row at the end of the block heard as the frame of the
  // last look is seen; -1 while none has started (since the start or the
  // last seek), -2 when the worklet failed.
  dunes_songPosition__deps: ['$DunesSong'],
  dunes_songPosition: function() {
    var s = DunesSong;
    if (s.failed) return -2;
    var audible = s.lookFrame;
    if (s.positions.length == 0 || audible < 0) return -1;
    while (s.next + 1 < s.positions.length && s.starts[s.next + 1] <= audible) s.next++;
    return s.positions[s.next];
  },

  // The song frame of the last look, counted from the song's start (not
  // from where it was started).
  dunes_songFrames__deps: ['$DunesSong'],
  dunes_songFrames: function() { return Math.max(0, DunesSong.lookFrame); },

  // The page's volume: a gain after the song's node (made by the page as
  // the sound starts, Module.audioOutput); kept for one made later.
  dunes_songGain__deps: ['$DunesSong'],
  dunes_songGain: function(gain) {
    DunesSong.gain = gain;
    if (Module['audioOutput']) Module['audioOutput'].gain.value = gain;
  },

  dunes_toggleFullscreen: function() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function() {});
    } else {
      return 0;
    }
    return 1;
  },

  dunes_fullscreen: function() { return document.fullscreenElement ? 1 : 0; },

  dunes_songPlaying__deps: ['$DunesSong'],
  dunes_songPlaying: function() { return DunesSong.node ? 1 : 0; },

  dunes_songStop__deps: ['$DunesSong'],
  dunes_songStop: function() {
    var s = DunesSong;
    if (!s.node) return;
    s.node.port.postMessage({stop: true});
    s.node.port.onmessage = null;
    s.node.disconnect();
    s.node = null;
  },

  $DunesAudio: {
    rate: 0,
    ring: 0,               // byte address of the ring in the program's memory
    ringFrames: 0,
    refill: 0,             // the program's writer: a function pointer, and its argument
    user: 0,
    live: false,           // playing
    lastAudible: 0,
    followed: 0,           // the position the writer has been shown, counted from play
    clockStart: 0,
    held: false,           // the clock stands still at lastAudible
    pumping: false,

    // Frames audible now, counted from play.
    audible: function() {
      var a = DunesAudio;
      if (!a.live) return 0;
      if (a.held) return a.lastAudible;
      var frames = Math.floor((performance.now() - a.clockStart) / 1000 * a.rate);
      frames = Math.max(a.lastAudible, frames);
      a.lastAudible = frames;
      return frames;
    },

    // Brings the writer up to the audible position. The writer follows the
    // position it is shown in steps of 10 ms: like the output thread, which
    // looks every 5 ms, it expects the position to move on by less than two
    // of its blocks between two looks, or it waits a lap at the ring's end.
    // The page's thread may have been away much longer, drawing a frame.
    pump: function() {
      var a = DunesAudio;
      if (!a.live || a.pumping) return;
      a.pumping = true;
      var target = a.audible(), step = Math.floor(a.rate / 100);
      do {
        a.followed = Math.min(target, a.followed + step);
        if (a.refill) {{{ makeDynCall('vi', 'a.refill') }}}(a.user);
      } while (a.followed < target);
      a.pumping = false;
    }
  },

  // The clock device: the position runs with the page's clock from play on.
  dunes_audioOpen__deps: ['$DunesAudio'],
  dunes_audioOpen: function(rate) {
    DunesAudio.rate = rate;
    return 1;
  },

  dunes_audioPlay__deps: ['$DunesAudio'],
  dunes_audioPlay: function(ring, frames, refill, user) {
    var a = DunesAudio;
    a.ring = ring;
    a.ringFrames = frames;
    a.refill = refill;
    a.user = user;
    a.lastAudible = 0;
    a.followed = 0;
    a.live = true;
    a.clockStart = performance.now();
    if (a.held) a.lastAudible = 0;
  },

  // The position the writer has been shown (the audible one as of the last
  // pump).
  // Held, the clock stands still; let go, it runs on from there.
  dunes_audioHold__deps: ['$DunesAudio'],
  dunes_audioHold: function(held) {
    var a = DunesAudio;
    if (!!held == a.held) return;
    if (held) {
      a.audible();
      a.held = true;
    } else {
      a.held = false;
      a.clockStart = performance.now() - a.lastAudible / a.rate * 1000;
    }
  },

  dunes_audioPlayedFrames__deps: ['$DunesAudio'],
  dunes_audioPlayedFrames: function() {
    var a = DunesAudio;
    return a.live ? a.followed : 0;
  },

  dunes_audioPump__deps: ['$DunesAudio'],
  dunes_audioPump: function() { DunesAudio.pump(); },

  dunes_audioStop__deps: ['$DunesAudio'],
  dunes_audioStop: function() {
    var a = DunesAudio;
    a.live = false;
    a.ring = 0;
  },

  // The canvas's backing store: its CSS box times the pixel ratio, at most
  // 2560 x 1920 (page/index.html works it out), once the program asks what
  // it draws into; a smaller size while the program steps down. The program
  // is told the full size (its drawable), whatever the step-down's size: it
  // chooses the smaller picture from the full one.
  $DunesCanvas: {
    sized: false,          // the program draws at the canvas's own size
    renderWidth: 0,        // the step-down's size; 0: the full size
    renderHeight: 0,
    reported: '',          // the full size the program was last told of

    full: function() {
      return Module['canvasSize'] ? Module['canvasSize']() : [Module['canvas'].width, Module['canvas'].height];
    },

    // Gives the backing store the size it is to have now; returns the full size.
    apply: function() {
      var c = DunesCanvas, canvas = Module['canvas'], full = c.full();
      var size = c.renderWidth > 0 ? [c.renderWidth, c.renderHeight] : full;
      if (canvas.width != size[0]) canvas.width = size[0];
      if (canvas.height != size[1]) canvas.height = size[1];
      return full;
    }
  },

  dunes_canvasSize__deps: ['$DunesCanvas'],
  dunes_canvasSize: function(width, height) {
    var c = DunesCanvas;
    c.sized = true;
    var size = c.apply();
    c.reported = size[0] + 'x' + size[1];
    {{{ makeSetValue('width', '0', 'size[0]', 'i32') }}};
    {{{ makeSetValue('height', '0', 'size[1]', 'i32') }}};
  },

  // 1, with the new full size, when it has changed since the program last
  // asked (the window or the pixel ratio changed).
  dunes_canvasResized__deps: ['$DunesCanvas'],
  dunes_canvasResized: function(width, height) {
    var c = DunesCanvas;
    if (!c.sized) return 0;
    var size = c.apply();
    if (size[0] + 'x' + size[1] == c.reported) return 0;
    c.reported = size[0] + 'x' + size[1];
    {{{ makeSetValue('width', '0', 'size[0]', 'i32') }}};
    {{{ makeSetValue('height', '0', 'size[1]', 'i32') }}};
    return 1;
  },

  // The step-down's size (0 x 0: the full size again), for the frames from
  // the next on. The backing store changes as the next frame starts (the
  // program's look for a resize, dunes_canvasResized): changed now, it
  // would be cleared under the frame just drawn, which the page then shows
  // black.
  dunes_canvasRenderSize__deps: ['$DunesCanvas'],
  dunes_canvasRenderSize: function(width, height) {
    var c = DunesCanvas;
    c.renderWidth = width;
    c.renderHeight = height;
    if (Module['onShowEvent']) Module['onShowEvent']('renderSize', width > 0 ? width * 10000 + height : 0);
  },

  // The page's notices: what it shows and logs (page/index.html).
  dunes_tellPage: function(what, value) {
    var text = UTF8ToString(what);
    if (Module['onShowEvent']) Module['onShowEvent'](text, value);
  },

  dunes_sayOnPage: function(text) {
    var t = UTF8ToString(text);
    if (Module['onRefused']) Module['onRefused'](t);
  },

  dunes_showMessage: function(title, text) {
    var t = UTF8ToString(title), m = UTF8ToString(text);
    console.error(t + ': ' + m);
    if (Module['onMessageBox']) Module['onMessageBox'](t, m);
    else alert(t + '\n\n' + m);
  },

  dunes_askYesNo: function(title, text) {
    return confirm(UTF8ToString(title) + '\n\n' + UTF8ToString(text)) ? 1 : 0;
  },

  dunes_setTitle: function(text) { document.title = UTF8ToString(text); }
};

mergeInto(LibraryManager.library, DunesPage);
