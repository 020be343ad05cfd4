// web_library.js - the page's side of the browser backend, linked into the
// module (emcc --js-library): the canvas, the animation frames the flips wait
// for, and the wave device over Web Audio. What the page shows around the
// canvas (the cover, the error, the end) is page.js's, reached through
// Module.page.
//
// Sound: the ring lives in the module's memory and is read a little ahead of
// the sound card (LEAD_FRAMES, far less than the ring's two seconds, so only
// blocks already mixed are read). Where the page is a secure context an
// AudioWorklet plays what it is sent and reports the frames played; else a
// ScriptProcessor copies from the ring in its callback. Each callback first
// runs the background work (the mixing step), which refills what was played.
// When the page asks (Module.page.recordSound), the worklet keeps what it
// played and hands it to Module.page.soundRecorded once stopped.
mergeInto(LibraryManager.library, {
  $introWave: {
    LEAD_FRAMES: 11025, // a quarter of a second at 44100 Hz
    CHUNK_FRAMES: 1024,
    node: null,
    ring: 0,        // the ring's address in the module's memory
    ringFrames: 0,
    played: 0,      // frames the sound card has played
    sent: 0,        // frames handed to the worklet
    // Reads count frames of the ring from frame position on (wrapping) as
    // floats, left and right apart or interleaved, and notes the loudest.
    readRing: function(position, count, left, right, interleaved) {
      var samples = HEAP16.subarray(introWave.ring >> 1, (introWave.ring >> 1) + introWave.ringFrames * 2);
      var frame = position % introWave.ringFrames;
      var peak = 0;
      for (var i = 0; i < count; i++) {
        var l = samples[2 * frame], r = samples[2 * frame + 1];
        if (interleaved) {
          interleaved[2 * i] = l / 32768;
          interleaved[2 * i + 1] = r / 32768;
        } else {
          left[i] = l / 32768;
          right[i] = r / 32768;
        }
        peak = Math.max(peak, Math.abs(l), Math.abs(r));
        if (++frame === introWave.ringFrames) frame = 0;
      }
      Module.page.soundPlayed(peak);
    },
    feedWorklet: function() {
      while (introWave.node && introWave.sent - introWave.played < introWave.LEAD_FRAMES) {
        var chunk = new Float32Array(introWave.CHUNK_FRAMES * 2);
        introWave.readRing(introWave.sent, introWave.CHUNK_FRAMES, null, null, chunk);
        introWave.node.port.postMessage(chunk, [chunk.buffer]);
        introWave.sent += introWave.CHUNK_FRAMES;
      }
    },
  },

  web_wave_open__deps: ['$introWave'],
  web_wave_open: function(rate) {
    var context = Module.page.audioContext;
    if (!context || context.sampleRate !== rate) {
      if (context) console.error('intro: the audio context plays at ' + context.sampleRate + ' Hz, not ' + rate);
      return 0;
    }
    return 1;
  },

  web_wave_start__deps: ['$introWave', 'web_background_run'],
  web_wave_start: function(ring, bytes) {
    var context = Module.page.audioContext;
    introWave.ring = ring;
    introWave.ringFrames = bytes / 4;
    introWave.played = 0;
    introWave.sent = 0;
    if (Module.page.workletReady) {
      var node = new AudioWorkletNode(context, 'ring-player', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: {record: Module.page.recordSound === true}});
      node.port.onmessage = function(event) {
        // A recording comes after the stop, when the node is no longer the current one.
        if (event.data && event.data.recorded) {
          Module.page.soundRecorded(event.data.recorded);
          return;
        }
        if (node !== introWave.node) return;
        introWave.played = event.data;
        Module.page.soundProgress(introWave.played);
        _web_background_run();
        introWave.feedWorklet();
      };
      introWave.node = node;
      introWave.feedWorklet();
      Module.page.soundPath('AudioWorklet');
    } else {
      var node = context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = function(event) {
        if (node !== introWave.node) return;
        var out = event.outputBuffer;
        _web_background_run();
        introWave.readRing(introWave.played, out.length, out.getChannelData(0), out.getChannelData(1), null);
        introWave.played += out.length;
        Module.page.soundProgress(introWave.played);
      };
      introWave.node = node;
      Module.page.soundPath('ScriptProcessor');
    }
    introWave.node.connect(context.destination);
    return 1;
  },

  web_wave_position__deps: ['$introWave'],
  web_wave_position: function() {
    // Four bytes a frame, wrapping at 2^32 as the native devices' counts do.
    var bytes = (introWave.played % 1073741824) * 4;
    return bytes >>> 0;
  },

  web_wave_stop__deps: ['$introWave'],
  web_wave_stop: function() {
    var node = introWave.node;
    if (!node) return;
    introWave.node = null;
    if (node.port) node.port.postMessage('stop');
    node.disconnect();
  },

  web_window_show: function(title) { Module.page.showWindow(UTF8ToString(title)); },
  web_show_cursor: function(shown) { Module.page.showCursor(shown !== 0); },
  web_error_box: function(text, caption) { Module.page.showError(UTF8ToString(text), UTF8ToString(caption)); },

  web_present: function(pixels, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.page.present(new ImageData(bytes, width, height));
  },

  // The module sleeps (asyncify) until the browser's next animation frame.
  web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function(time) { wakeUp(time); });
    });
  },

  // The module sleeps until the page has queued a notification for it (the
  // page hidden, it draws nothing and would otherwise only pump).
  web_wait_event: function() {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.waitEvent(wakeUp); });
  },

  web_frame_drawn: function(drawing_ms) { Module.page.frameDrawn(drawing_ms); },
});
