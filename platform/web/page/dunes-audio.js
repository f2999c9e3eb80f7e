// The show's sound on the browser's audio thread: plays the chunks of
// interleaved stereo the page sends (Float32Array, left and right), in
// order, and reports every few blocks how many frames it has played, how
// many it had to fill with silence for want of sound since the first, and
// the context's time of that first frame.

class DunesOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;  // frames of chunks[0] already played
    this.played = 0;
    this.starved = 0;
    this.blocks = 0;
    this.firstTime = -1;
    this.port.onmessage = (event) => this.chunks.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    for (let i = 0; i < left.length; i++) {
      const chunk = this.chunks[0];
      if (!chunk) {
        left[i] = 0;
        right[i] = 0;
        if (this.played > 0) this.starved++;
        continue;
      }
      if (this.firstTime < 0) this.firstTime = currentTime + i / sampleRate;
      left[i] = chunk[2 * this.offset];
      right[i] = chunk[2 * this.offset + 1];
      this.played++;
      if (++this.offset * 2 >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    // About every 23 ms at 44000 Hz.
    if (++this.blocks % 8 == 0)
      this.port.postMessage({played: this.played, starved: this.starved, firstTime: this.firstTime,
                             time: currentTime + left.length / sampleRate});
    return true;
  }
}

registerProcessor('dunes-output', DunesOutput);
