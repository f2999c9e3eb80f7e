// The show's sound on the browser's audio thread. The page posts the sound
// module's bytes (dunes-sound.wasm: the player's loader, sequencer and mixer
// with the song, show/web_sound.cpp) with the rate and the frame the song
// starts from; the worklet instantiates the module itself and mixes the
// song here, a 20 ms block whenever the last is used up. Whatever the
// page's own thread is busy with, the sound goes on.
//
// The worklet mixes a second ahead of what it plays, and tells the page of
// each block as it mixes it: its index, the song position at its end and
// the song frame it starts at. And it tells the page where the song stands
// against the context's clock (an anchor): the context time at which a
// song frame plays, how many frames have played before it since the song
// started (the show's clock, which seeks do not move and pauses hold), and
// whether the song runs on from there or holds. One
// comes with the first frame played, one with each pause and resume, one
// with each seek. The page works out from its clock which block is audible
// now, and the picture follows that position: the page's thread may take
// its messages late (a slow frame, a busy machine) by up to the second
// ahead and still know it.
//
// 'pause' holds silence from the next quantum on, the song where it
// stands (a song may start so, and its first frame is then the first
// heard after it is let go); 'seek' starts the song again from a frame,
// heard once it is mixed up to there (the old sound plays on meanwhile;
// each seek has a number of its own, the generation, which its blocks and
// anchors carry); 'stop' silences it for good.

class DunesSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.exports = null;
    this.sound = 0;         // the module's player (dunes_soundCreate)
    this.heap = null;       // Int16Array over the module's memory (which never grows)
    this.ring = [];         // aheadBlocks blocks: those mixed and not yet played out
    this.aheadBlocks = 50;  // a second of 20 ms blocks
    // Blocks a seek mixes unheard per quantum of 128 frames (2.9 ms): some
    // 0.04 ms each, so a seek to the show's end is ready within a second.
    this.seekBlocksPerQuantum = 24;
    this.head = 0;          // the ring's block playing
    this.count = 0;         // blocks in the ring from head on
    this.blockFrames = 0;
    this.offset = 0;        // frames of the head block already played
    this.blocks = 0;        // blocks mixed since the start or the last seek
    this.base = 0;          // the song frame of the first of them
    this.played = 0;        // frames played since then
    this.total = 0;         // frames played since the song started, seeks or not, pauses not
    this.generation = 0;
    this.started = false;   // the first frame has played
    this.announced = false; // the first anchor has gone out
    this.paused = false;
    this.pauseWanted = false;
    this.seekWanted = -1;
    this.seekGeneration = 0;
    this.seekBlock = -1;    // the spare's next block while a seek is prepared; -1: not begun
    this.spare = 0;         // a second player of the module, which prepares a seek
    this.spareStarted = false;
    this.rate = 0;
    this.stopped = false;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.stop) {
      this.stopped = true;
      this.exports = null;
      return;
    }
    if (message.pause !== undefined) {
      this.pauseWanted = !!message.pause;
      return;
    }
    if (message.seek !== undefined) {
      // A later seek takes the place of one still being prepared.
      this.seekWanted = Math.max(0, message.seek);
      this.seekGeneration = message.generation;
      this.seekBlock = -1;
      return;
    }
    try {
      // No emscripten runtime: the module asks only for the clock and exit
      // of WASI, which the player never calls.
      const module = new WebAssembly.Module(message.bytes);
      const imports = {};
      for (const entry of WebAssembly.Module.imports(module)) {
        imports[entry.module] = imports[entry.module] || {};
        imports[entry.module][entry.name] = () => 0;
      }
      const exports = new WebAssembly.Instance(module, imports).exports;
      exports._initialize();
      this.sound = exports.dunes_soundCreate();
      this.spare = exports.dunes_soundCreate();
      this.rate = message.rate;
      this.blockFrames = this.sound ? exports.dunes_soundStart(this.sound, message.rate, message.fromFrame) : 0;
      if (this.blockFrames <= 0) throw new Error('the sound module did not start the song');
      this.exports = exports;
      this.paused = this.pauseWanted = !!message.paused;
      this.heap = new Int16Array(exports.memory.buffer);
      this.ring = [];
      for (let k = 0; k < this.aheadBlocks; k++) this.ring.push(new Int16Array(this.blockFrames * 2));
      this.restart(message.fromFrame);
    } catch (error) {
      this.port.postMessage({ failed: String(error) });
    }
  }

  // The ring empties: the blocks mixed from now on start at fromFrame
  // (rounded down to its block, as the module starts there).
  restart(fromFrame) {
    this.head = 0;
    this.count = 0;
    this.offset = 0;
    this.blocks = 0;
    this.played = 0;
    this.base = Math.floor(Math.max(0, fromFrame) / this.blockFrames) * this.blockFrames;
    // A few blocks at once; the rest of the second ahead over the next
    // quanta, so that no one quantum mixes a second of song.
    this.mixAhead(4);
  }

  // Mixes up to most blocks while less than a second lies ahead. A block
  // stays valid in the module only until the next is mixed: each is copied
  // into the ring.
  mixAhead(most) {
    const e = this.exports, heap = this.heap, values = this.blockFrames * 2;
    for (let mixed = 0; mixed < most && this.count < this.aheadBlocks; mixed++) {
      const from = e.dunes_soundNextBlock(this.sound) >> 1;
      const to = this.ring[(this.head + this.count) % this.aheadBlocks];
      for (let j = 0; j < values; j++) to[j] = heap[from + j];
      this.count++;
      this.port.postMessage({ block: this.blocks, position: e.dunes_soundPosition(this.sound),
                              frame: this.base + this.blocks * this.blockFrames, generation: this.generation });
      this.blocks++;
    }
  }

  // Where the song stands from this quantum on.
  anchor() {
    this.port.postMessage({ anchor: { time: currentTime, frame: this.base + this.played, total: this.total,
                                      playing: !this.paused, generation: this.generation } });
  }

  // A seek is prepared on the spare player a few blocks a quantum, mixed
  // from the song's start unheard as a start there would be, while the old
  // sound plays on; once it reaches the moment the two players change
  // places and the new sound plays from the next quantum. Mixed in one go,
  // a seek far into the song held the audio thread up for 200 ms and more,
  // which the output heard as silence. True once the new sound is ready;
  // false while not, or when the module failed (stopped then).
  prepareSeek() {
    const e = this.exports;
    if (this.seekBlock < 0) {
      const started = this.spareStarted ? e.dunes_soundSeek(this.spare, 0)
        : e.dunes_soundStart(this.spare, this.rate, 0);
      if (started <= 0) {
        this.port.postMessage({ failed: 'the sound module did not seek' });
        this.stopped = true;
        return false;
      }
      this.spareStarted = true;
      this.seekBlock = 0;
    }
    const target = Math.floor(this.seekWanted / this.blockFrames);
    for (let k = 0; k < this.seekBlocksPerQuantum && this.seekBlock < target; k++, this.seekBlock++)
      e.dunes_soundNextBlock(this.spare);
    if (this.seekBlock < target) return false;
    [this.sound, this.spare] = [this.spare, this.sound];
    this.generation = this.seekGeneration;
    this.restart(this.seekWanted);
    this.seekWanted = -1;
    this.seekBlock = -1;
    return true;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    if (!this.exports || this.stopped) return !this.stopped;
    let moved = false;
    if (this.seekWanted >= 0) {
      if (this.prepareSeek()) moved = true;
      else if (this.stopped) return false;
    }
    if (this.pauseWanted !== this.paused) {
      this.paused = this.pauseWanted;
      moved = true;
    }
    if (!this.started && !this.paused) {
      // The song's first frame heard (a song started held waits in silence).
      this.started = true;
      this.port.postMessage({ firstTime: currentTime });
      moved = true;
    }
    if (!this.announced) {
      this.announced = true;
      moved = true;
    }
    if (moved) this.anchor();
    if (this.paused) {
      left.fill(0);
      right.fill(0);
      return true;
    }
    if (this.count < this.aheadBlocks) this.mixAhead(2);
    for (let i = 0; i < left.length; i++) {
      if (this.offset == this.blockFrames) {
        this.head = (this.head + 1) % this.aheadBlocks;
        this.count--;
        this.offset = 0;
        this.mixAhead(1);
      }
      const block = this.ring[this.head], at = 2 * this.offset++;
      left[i] = block[at] / 32768;
      right[i] = block[at + 1] / 32768;
    }
    this.played += left.length;
    this.total += left.length;
    return true;
  }
}

registerProcessor('dunes-sound', DunesSound);
