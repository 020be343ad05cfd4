// wave_worklet.js - the sound card's side of the browser's wave device: plays
// the 16-bit stereo frames the page sends (as interleaved floats), silence
// when none are there, and tells the page how many frames it has played.
// When the page asks for it (processorOptions.record, set for its end-to-end
// test), it also keeps every frame it output, silence included, and hands
// them back as one interleaved Float32Array ({recorded}) when stopped.
const REPORT_EVERY = 4; // render quanta (128 frames each) between reports

class RingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunks = [];
    this.offset = 0; // frames of chunks[0] already played
    this.played = 0;
    this.quanta = 0;
    this.stopped = false;
    const record = options && options.processorOptions && options.processorOptions.record === true;
    this.recorded = record ? [] : null; // interleaved copies of the output, one a render quantum
    this.port.onmessage = (event) => {
      if (event.data === 'stop') {
        this.stopped = true;
        this.chunks = [];
        this.handBackRecording();
      } else {
        this.chunks.push(event.data);
      }
    };
  }

  handBackRecording() {
    if (!this.recorded) return;
    let length = 0;
    for (const quantum of this.recorded) length += quantum.length;
    const all = new Float32Array(length);
    let at = 0;
    for (const quantum of this.recorded) {
      all.set(quantum, at);
      at += quantum.length;
    }
    this.recorded = null;
    this.port.postMessage({recorded: all}, [all.buffer]);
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
    if (this.recorded) {
      const quantum = new Float32Array(2 * left.length);
      for (let i = 0; i < left.length; i++) {
        quantum[2 * i] = left[i];
        quantum[2 * i + 1] = right[i];
      }
      this.recorded.push(quantum);
    }
    if (++this.quanta % REPORT_EVERY === 0) this.port.postMessage(this.played);
    return true;
  }
}

registerProcessor('ring-player', RingPlayer);
