// wave_worklet.js - the sound card's side of the browser's wave device: plays
// the 16-bit stereo frames the page sends (as interleaved floats), silence
// when none are there, and tells the page how many frames it has played.
const REPORT_EVERY = 4; // render quanta (128 frames each) between reports

class RingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0; // frames of chunks[0] already played
    this.played = 0;
    this.quanta = 0;
    this.stopped = false;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') {
        this.stopped = true;
        this.chunks = [];
      } else {
        this.chunks.push(event.data);
      }
    };
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    const left = outputs[0][0];
    const right = outputs[0][1];
    for (let i = 0; i < left.length; i++) {
      const chunk = this.chunks[0];
      if (!chunk) {
        left[i] = right[i] = 0;
        continue;
      }
      left[i] = chunk[2 * this.offset];
      right[i] = chunk[2 * this.offset + 1];
      this.played++;
      if (++this.offset * 2 >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (++this.quanta % REPORT_EVERY === 0) this.port.postMessage(this.played);
    return true;
  }
}

registerProcessor('ring-player', RingPlayer);
