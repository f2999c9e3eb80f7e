// The show's sound on the browser's audio thread. The page posts the sound
// module's bytes (dunes-sound.wasm: the player's loader, sequencer and mixer
// with the song, show/web_sound.cpp) with the rate and the frame the song
// starts from; the worklet instantiates the module itself and mixes the
// song here, a 20 ms block whenever the last is used up. Whatever the
// page's own thread is busy with, the sound goes on.
//
// The worklet mixes a second ahead of what it plays, and tells the page of
// each block as it mixes it: its index, the song position at its end and
// the frame it will start at; and once, the context time of the first frame
// played. The page works out from its clock which block is audible now, and
// the picture follows that position: the page's thread may take its
// messages late (a slow frame, a busy machine) by up to the second ahead
// and still know it. 'stop' silences it.

class DunesSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.exports = null;
    this.heap = null;       // Int16Array over the module's memory (which never grows)
    this.ring = [];         // aheadBlocks blocks: those mixed and not yet played out
    this.aheadBlocks = 50;  // a second of 20 ms blocks
    this.head = 0;          // the ring's block playing
    this.count = 0;         // blocks in the ring from head on
    this.blockFrames = 0;
    this.offset = 0;        // frames of the head block already played
    this.blocks = 0;        // blocks mixed
    this.played = 0;        // frames played since the first
    this.firstTime = -1;
    this.stopped = false;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.stop) {
      this.stopped = true;
      this.exports = null;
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
      this.blockFrames = exports.dunes_soundStart(message.rate, message.fromFrame);
      if (this.blockFrames <= 0) throw new Error('the sound module did not start the song');
      this.exports = exports;
      this.heap = new Int16Array(exports.memory.buffer);
      this.ring = [];
      for (let k = 0; k < this.aheadBlocks; k++) this.ring.push(new Int16Array(this.blockFrames * 2));
      this.mixAhead();
    } catch (error) {
      this.port.postMessage({ failed: String(error) });
    }
  }

  // Mixes blocks until a second lies ahead. A block stays valid in the
  // module only until the next is mixed: each is copied into the ring.
  mixAhead() {
    const e = this.exports, heap = this.heap, values = this.blockFrames * 2;
    while (this.count < this.aheadBlocks) {
      const from = e.dunes_soundNextBlock() >> 1;
      const to = this.ring[(this.head + this.count) % this.aheadBlocks];
      for (let j = 0; j < values; j++) to[j] = heap[from + j];
      this.count++;
      this.port.postMessage({ block: this.blocks, position: e.dunes_soundPosition(),
                              frame: this.blocks * this.blockFrames });
      this.blocks++;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    if (!this.exports || this.stopped) return !this.stopped;
    if (this.firstTime < 0) {
      this.firstTime = currentTime;
      this.port.postMessage({ firstTime: currentTime });
    }
    for (let i = 0; i < left.length; i++) {
      if (this.offset == this.blockFrames) {
        this.head = (this.head + 1) % this.aheadBlocks;
        this.count--;
        this.offset = 0;
        this.mixAhead();
      }
      const block = this.ring[this.head], at = 2 * this.offset++;
      left[i] = block[at] / 32768;
      right[i] = block[at + 1] / 32768;
    }
    this.played += left.length;
    return true;
  }
}

registerProcessor('dunes-sound', DunesSound);
