// page.js - the web page around the intro: the cover with the title and the
// keys, the start on a click or a key (which also lets the sound start), the
// canvas scaled to the largest 4:3 size that fits the window, full screen,
// the intro's keys, the error panel, and the offer to watch again at the end.
// The intro itself is the WebAssembly module (intro.js, intro.wasm); it
// reaches this page through Module.page (platform/web/web_library.js).
// In the one-file page (tools/web/one_file.mjs) the wasm and the worklet's
// source are elements of the page itself, read instead of fetched, so that
// it plays opened straight from disk.
'use strict';

const INTRO_RATE = 44100; // the rate the intro mixes its song at

// What the page has seen, for the curious and for the tests and benchmarks.
const introStats = {
  state: 'loading', // loading, cover, starting, running, ended, error
  runs: 0,
  frames: 0,           // pictures presented in this run
  drawMsTotal: 0,      // time spent drawing them (the passes)
  coverMs: null,       // page time the cover became ready for a start
  firstFrameMs: null,  // page time of the first picture of the first run
  startMs: null,       // page time of the start gesture
  soundPath: null,     // AudioWorklet or ScriptProcessor
  framesPlayed: 0,     // sound frames the card has played in this run
  soundPeak: 0,        // the loudest sample read for the card in this run
  exitStatus: null,
  error: null,
};
window.introStats = introStats;

const canvas = document.getElementById('canvas');
const context2d = canvas.getContext('2d');
const cover = document.getElementById('cover');
const coverPrompt = document.getElementById('cover-prompt');
const endPanel = document.getElementById('end');
const errorPanel = document.getElementById('error');

// Browser key names to the intro's key codes (letters as their capitals).
const KEY_CODES = {Escape: 0x1B, ' ': 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28};
function keyCode(key) {
  if (key in KEY_CODES) return KEY_CODES[key];
  if (key.length === 1 && /[a-z0-9]/i.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}

function fitCanvas() {
  const width = Math.min(window.innerWidth, Math.floor(window.innerHeight * 4 / 3));
  canvas.style.width = width + 'px';
  canvas.style.height = Math.floor(width * 3 / 4) + 'px';
}
window.addEventListener('resize', fitCanvas);
fitCanvas();

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  document.documentElement.requestFullscreen().then(() => {
    // Where the browser allows it, Escape then reaches the intro instead of
    // leaving full screen (holding it still leaves).
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
  }, () => {});
}
canvas.addEventListener('dblclick', toggleFullScreen);

// A test that wants to hear what the worklet played sets
// window.introRecordSound before the page loads; each run's sound, as
// interleaved stereo floats, is then kept in window.introRecordings.
window.introRecordings = [];

const page = {
  audioContext: null,
  workletReady: false,
  recordSound: window.introRecordSound === true,
  showWindow(title) {
    document.title = title;
    cover.hidden = true;
    endPanel.hidden = true;
    errorPanel.hidden = true;
    introStats.state = 'running';
  },
  showCursor(shown) { canvas.style.cursor = shown ? '' : 'none'; },
  showError(text, caption) {
    console.error(caption + ': ' + text);
    introStats.error = text;
    introStats.state = 'error';
    document.getElementById('error-caption').textContent = caption;
    document.getElementById('error-text').textContent = text;
    errorPanel.hidden = false;
  },
  present(imageData) {
    context2d.putImageData(imageData, 0, 0);
    introStats.frames++;
    if (introStats.firstFrameMs === null) introStats.firstFrameMs = performance.now();
  },
  frameDrawn(ms) { introStats.drawMsTotal += ms; },
  soundPath(path) { introStats.soundPath = path; },
  soundProgress(frames) { introStats.framesPlayed = frames; },
  soundPlayed(peak) { introStats.soundPeak = Math.max(introStats.soundPeak, peak); },
  soundRecorded(samples) { window.introRecordings.push(samples); },
};

// The one-file page's parts: its wasm (base64) and its worklet's source.
const inlineWasm = document.getElementById('intro-wasm');
const inlineWorklet = document.getElementById('wave-worklet');
function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
function workletUrl() {
  if (!inlineWorklet) return 'wave_worklet.js';
  // A data: URL, since a page opened from disk has an opaque origin, from
  // which a blob: URL's module does not load.
  return 'data:text/javascript,' + encodeURIComponent(inlineWorklet.textContent);
}

let moduleReady = false;
let running = false;

var Module = {
  page: page,
  canvas: canvas,
  onRuntimeInitialized() {
    moduleReady = true;
    introStats.coverMs = performance.now();
    introStats.state = 'cover';
    coverPrompt.textContent = 'Click or press a key to start.';
    prepareSound();
  },
  print(text) { console.log(text); },
  printErr(text) { console.error(text); },
};
if (inlineWasm) Module.wasmBinary = decodeBase64(inlineWasm.textContent);

// The audio context and the worklet's code are made while the cover waits,
// so the start does not wait for them; the browser lets the context play once
// it is resumed inside the start gesture. Where it cannot be made before a
// gesture, it is made in the gesture itself.
let soundPrepared = null;
async function makeSound() {
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return true; // the intro then says it has no sound
  try {
    page.audioContext = new AudioContextClass({sampleRate: INTRO_RATE});
  } catch (error) {
    console.warn('intro: no audio context yet: ' + error);
    return false;
  }
  if (window.isSecureContext && page.audioContext.audioWorklet) {
    try {
      await page.audioContext.audioWorklet.addModule(workletUrl());
      page.workletReady = true;
    } catch (error) {
      console.warn('intro: no AudioWorklet, playing through a ScriptProcessor: ' + error);
    }
  }
  return true;
}
function prepareSound() {
  if (!soundPrepared) soundPrepared = makeSound().then((made) => { if (!made) soundPrepared = null; });
  return soundPrepared;
}

async function start() {
  if (!moduleReady || running) return;
  running = true;
  introStats.state = 'starting';
  introStats.runs++;
  introStats.frames = 0;
  introStats.drawMsTotal = 0;
  introStats.framesPlayed = 0;
  introStats.soundPeak = 0;
  if (introStats.startMs === null) introStats.startMs = performance.now();
  // Resumed while the gesture is handled, before anything is awaited.
  if (page.audioContext) page.audioContext.resume().catch(() => {});
  await prepareSound();
  if (page.audioContext) await page.audioContext.resume().catch(() => {});
  const status = await Module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  running = false;
  introStats.exitStatus = status;
  if (status === 1) {
    introStats.state = 'ended';
    canvas.style.cursor = '';
    endPanel.hidden = false;
    document.getElementById('again').focus();
  } else if (introStats.state !== 'error') {
    page.showError('The intro could not start.', 'ERROR');
  }
}

cover.addEventListener('click', start);
document.getElementById('again').addEventListener('click', start);
document.getElementById('retry').addEventListener('click', start);

window.addEventListener('keydown', (event) => {
  if (event.key === 'f' || event.key === 'F') {
    toggleFullScreen();
  }
  if (introStats.state === 'cover') {
    if (!event.ctrlKey && !event.altKey && !event.metaKey) start();
    return;
  }
  if (!running) return;
  const code = keyCode(event.key);
  // The intro's keys belong to it: the page neither scrolls nor leaves.
  if (code) {
    event.preventDefault();
    Module._web_key_down(code);
  }
});
