// What the program asks of the page around it (platform/web/*.cpp): the
// sound through Web Audio, the page's notices, message boxes.
//
// Sound. The page makes the AudioContext (at 44000 Hz, so the browser does
// any resampling) and loads the worklet (page/dunes-audio.js) on the click
// that starts the show; browsers allow sound only after such a gesture. The
// player's ring lives in the program's memory. The page copies what lies
// ahead of the audible position into messages for the worklet, which plays
// them on the browser's audio thread whatever the page's own thread is busy
// with, and tells back how much it has played. Before each copy the
// program's writer refills what has been played (the refill callback), so
// only written frames are copied. The audible position is what the worklet
// has played, carried forward with the context's clock since its last word
// and less the output's latency; the program sees it as of the last pump.
//
// Without an AudioContext (no sound, or ?frame=) the position runs with the
// page's clock instead.

var DunesPage = {
  $DunesAudio: {
    leadFrames: 44000,     // sound handed to the worklet ahead of the audible position (1 s of the 2 s ring)
    chunkFrames: 4400,     // frames a message
    rate: 0,
    context: null,
    node: null,
    ring: 0,               // byte address of the ring in the program's memory
    ringFrames: 0,
    refill: 0,             // the program's writer: a function pointer, and its argument
    user: 0,
    live: false,           // playing
    sentFrames: 0,         // ring frames copied to the worklet since play
    played: 0,             // frames the worklet had played by its last report
    reportTime: 0,         // the context's time of that report
    starved: 0,            // frames of silence the worklet played for want of sound
    firstTime: -1,         // the context's time of the first frame the worklet played
    lastAudible: 0,
    followed: 0,           // the position the writer has been shown, counted from play
    clockStart: 0,
    pumping: false,

    latency: function() {
      var ctx = DunesAudio.context;
      return (ctx.baseLatency || 0) + (ctx.outputLatency || 0);
    },

    // Frames audible now, counted from play.
    audible: function() {
      var a = DunesAudio;
      if (!a.live) return 0;
      var frames;
      if (a.context) {
        var since = Math.max(0, a.context.currentTime - a.reportTime);
        frames = Math.min(a.played + since * a.rate, a.sentFrames) - a.latency() * a.rate;
      } else {
        frames = (performance.now() - a.clockStart) / 1000 * a.rate;
      }
      frames = Math.max(a.lastAudible, Math.floor(frames));
      a.lastAudible = frames;
      return frames;
    },

    // Brings the writer up to the audible position, then hands the worklet
    // what lies ahead, up to the lead. The writer follows the position it
    // is shown in steps of 10 ms: like the output thread, which looks every
    // 5 ms, it expects the position to move on by less than two of its
    // blocks between two looks, or it waits a lap at the ring's end (and
    // the page would copy stale sound). The page's thread may have been
    // away much longer, drawing a frame.
    pump: function() {
      var a = DunesAudio;
      if (!a.live || a.pumping) return;
      a.pumping = true;
      var target = a.audible(), step = Math.floor(a.rate / 100);
      do {
        a.followed = Math.min(target, a.followed + step);
        if (a.refill) {{{ makeDynCall('vi', 'a.refill') }}}(a.user);
      } while (a.followed < target);
      if (a.context) a.send(a.followed + a.leadFrames);
      a.pumping = false;
    },

    // Copies the ring on from what was sent up to the frame until.
    send: function(until) {
      var a = DunesAudio;
      while (a.sentFrames < until) {
        var frames = Math.min(a.chunkFrames, until - a.sentFrames);
        var chunk = new Float32Array(frames * 2);
        var at = a.sentFrames % a.ringFrames;
        for (var i = 0; i < frames; i++) {
          var from = (a.ring >> 1) + 2 * at;
          chunk[2 * i] = HEAP16[from] / 32768;
          chunk[2 * i + 1] = HEAP16[from + 1] / 32768;
          if (++at == a.ringFrames) at = 0;
        }
        a.node.port.postMessage(chunk, [chunk.buffer]);
        a.sentFrames += frames;
      }
    },

    heard: function(event) {
      var a = DunesAudio, report = event.data;
      a.played = report.played;
      a.starved = report.starved;
      a.firstTime = report.firstTime;
      a.reportTime = report.time;
      a.pump();
    }
  },

  dunes_audioOpen__deps: ['$DunesAudio'],
  dunes_audioOpen: function(rate) {
    var a = DunesAudio;
    a.rate = rate;
    a.context = null;
    var ctx = Module['audioContext'];
    if (ctx && ctx.sampleRate == rate && Module['audioWorkletReady']) a.context = ctx;
    return 1;
  },

  // Starts playing the ring from its first frame.
  dunes_audioPlay__deps: ['$DunesAudio'],
  dunes_audioPlay: function(ring, frames, refill, user) {
    var a = DunesAudio;
    a.ring = ring;
    a.ringFrames = frames;
    a.refill = refill;
    a.user = user;
    a.sentFrames = 0;
    a.played = 0;
    a.starved = 0;
    a.firstTime = -1;
    a.lastAudible = 0;
    a.followed = 0;
    a.live = true;
    if (!a.context) {
      a.clockStart = performance.now();
      return;
    }
    a.node = new AudioWorkletNode(a.context, 'dunes-output', {numberOfInputs: 0, outputChannelCount: [2]});
    a.node.port.onmessage = a.heard;
    a.reportTime = a.context.currentTime;
    a.pump();
    a.node.connect(a.context.destination);
    Module['audioStatus'] = function() {
      return {played: a.played, starved: a.starved, sent: a.sentFrames, firstTime: a.firstTime,
              audible: a.audible(), contextTime: a.context.currentTime, latency: a.latency(), rate: a.rate,
              state: a.context.state};
    };
  },

  // The position the writer has been shown (the audible one as of the last
  // pump).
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
    if (a.node) {
      a.node.port.onmessage = null;
      a.node.disconnect();
      a.node = null;
    }
  },

  // The page's notices: what it shows and logs (page/index.html).
  dunes_tellPage: function(what, value) {
    var text = UTF8ToString(what);
    if (Module['onShowEvent']) Module['onShowEvent'](text, value);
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
