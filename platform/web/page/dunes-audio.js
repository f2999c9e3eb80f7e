// The show's sound on the browser's audio thread. The page posts the sound
// module's bytes (dunes-sound.wasm: the player's loader, sequencer and mixer
// with the song, show/web_sound.cpp) with the rate and the frame the song
// starts from; the worklet instantiates the module itself and mixes the
// song here, a 20 ms block whenever the last is used up. Whatever the
// page's own thread is busy with, the sound goes on.
//
// Back to the page go, for each block as it starts to play, its index, the
// song position at its end and the frame it starts at, and once the context
// time of the first frame played: the page works out from its clock what is
// audible now, and the picture follows that position. 'stop' silences it.

class DunesSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.exports = null;
    this.block = null;      // Int16Array over the module's memory: the block playing
    this.blockFrames = 0;
    this.offset = 0;        // frames of the block already played
    this.blocks = 0;        // blocks started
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
    } catch (error) {
      this.port.postMessage({ failed: String(error) });
    }
  }

  nextBlock() {
    const e = this.exports;
    const address = e.dunes_soundNextBlock();
    this.block = new Int16Array(e.memory.buffer, address, this.blockFrames * 2);
    this.offset = 0;
    this.port.postMessage({ block: this.blocks++, position: e.dunes_soundPosition(), frame: this.played });
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    if (!this.exports || this.stopped) return !this.stopped;
    if (this.firstTime < 0) {
      this.firstTime = currentTime;
      this.port.postMessage({ firstTime: currentTime });
    }
    for (let i = 0; i < left.length; i++) {
      if (!this.block || this.offset == this.blockFrames) this.nextBlock();
      const at = 2 * this.offset++;
      left[i] = this.block[at] / 32768;
      right[i] = this.block[at + 1] / 32768;
    }
    this.played += left.length;
    return true;
  }
}

registerProcessor('dunes-sound', DunesSound);
