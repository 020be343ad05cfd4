// page.js - the web page around the intro: the cover with the title and the
// keys, the start on a click, a tap or a key (which also lets the sound
// start), the canvas scaled to the largest 4:3 size that fits the window,
// full screen, the intro's keys, the error panel, and the offer to watch
// again at the end. On a touch screen, swipes and a few buttons stand for the
// keys; they go through the intro's one key queue, as the keys do. A hidden
// page is the intro's window minimized; a screen wake lock is held while the
// intro plays.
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
  framesHidden: 0,     // pictures presented while the page was hidden
  wakeLock: null,      // held, released, or unavailable (no wake lock here, or refused)
};
window.introStats = introStats;

const canvas = document.getElementById('canvas');
const context2d = canvas.getContext('2d');
const cover = document.getElementById('cover');
const coverPrompt = document.getElementById('cover-prompt');
const endPanel = document.getElementById('end');
const errorPanel = document.getElementById('error');
const screenBox = document.getElementById('screen');
const controls = document.getElementById('controls');
const fullButton = document.getElementById('touch-full');

let moduleReady = false;
let running = false;

// Browser key names to the intro's key codes (letters as their capitals).
const KEY_CODES = {Escape: 0x1B, ' ': 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28};
function keyCode(key) {
  if (key in KEY_CODES) return KEY_CODES[key];
  if (key.length === 1 && /[a-z0-9]/i.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}

// The touch controls are offered once the page knows it is on a touch
// screen (a coarse pointer, or a touch seen); with a mouse and a keyboard
// they never show. They sit beside the picture where there is room (below it
// in portrait, at its side in landscape), else over its corner, and then fade
// a few seconds after the last touch.
const CONTROLS_FADE_MS = 3000;
const CONTROLS_MARGIN = 8;
let touchScreen = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
let ending = false; // the end asked for: nothing more appears over the picture
let controlsOverPicture = false;
let fadeTimer = null;

function controlsWanted() {
  return touchScreen && running && introStats.state === 'running' && !ending;
}

// The largest 4:3 picture that fits, in whole device pixels (a multiple of
// 4 wide, so that its height is whole too), then the controls in the space
// left. Called again on every resize and rotation; the intro runs on.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(Math.floor(window.innerWidth * ratio), Math.floor(window.innerHeight * ratio * 4 / 3));
  const width = Math.floor(fit / 4) * 4;
  canvas.style.width = width / ratio + 'px';
  canvas.style.height = width * 3 / 4 / ratio + 'px';
  placeControls(width / ratio, width * 3 / 4 / ratio);
}

function placeControls(pictureWidth, pictureHeight) {
  controls.hidden = !controlsWanted();
  if (controls.hidden) return;
  const style = controls.style;
  style.left = style.right = style.top = style.bottom = style.transform = '';
  const freeBelow = (window.innerHeight - pictureHeight) / 2;
  const freeSide = (window.innerWidth - pictureWidth) / 2;
  controls.classList.remove('column');
  controlsOverPicture = false;
  if (freeBelow >= controls.offsetHeight + 2 * CONTROLS_MARGIN) {
    style.left = '50%';
    style.transform = 'translateX(-50%)';
    style.bottom = (freeBelow - controls.offsetHeight) / 2 + 'px';
  } else {
    controls.classList.add('column');
    if (freeSide >= controls.offsetWidth + 2 * CONTROLS_MARGIN) {
      style.top = '50%';
      style.transform = 'translateY(-50%)';
      style.right = (freeSide - controls.offsetWidth) / 2 + 'px';
    } else {
      controls.classList.remove('column');
      controlsOverPicture = true;
      style.right = freeSide + CONTROLS_MARGIN + 'px';
      style.bottom = freeBelow + CONTROLS_MARGIN + 'px';
    }
  }
  showControls();
}

// Shown again (on a touch); over the picture, they fade after a while.
function showControls() {
  controls.classList.remove('faded');
  clearTimeout(fadeTimer);
  if (controlsOverPicture) fadeTimer = setTimeout(() => controls.classList.add('faded'), CONTROLS_FADE_MS);
}

function noteTouch() {
  if (!touchScreen) {
    touchScreen = true;
    fitCanvas();
  } else if (!controls.hidden) {
    showControls();
  }
}
window.addEventListener('touchstart', noteTouch, {capture: true, passive: true});
window.addEventListener('pointerdown', (event) => { if (event.pointerType === 'touch') noteTouch(); },
                        {capture: true, passive: true});
window.addEventListener('resize', fitCanvas);
if (screen.orientation) screen.orientation.addEventListener('change', fitCanvas);
if (touchScreen) document.getElementById('touch-help').hidden = false;

function toggleFullScreen() {
  if (!document.fullscreenEnabled) return;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return;
  }
  document.documentElement.requestFullscreen().then(() => {
    // Where the browser allows it, Escape then reaches the intro instead of
    // leaving full screen (holding it still leaves).
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
  }, () => {});
}
canvas.addEventListener('dblclick', toggleFullScreen);
fullButton.hidden = !document.fullscreenEnabled;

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
    fitCanvas();
    holdWakeLock();
  },
  showCursor(shown) { canvas.style.cursor = shown ? '' : 'none'; },
  showError(text, caption) {
    console.error(caption + ': ' + text);
    introStats.error = text;
    introStats.state = 'error';
    document.getElementById('error-caption').textContent = caption;
    document.getElementById('error-text').textContent = text;
    errorPanel.hidden = false;
    fitCanvas();
  },
  present(imageData) {
    context2d.putImageData(imageData, 0, 0);
    introStats.frames++;
    if (document.hidden) introStats.framesHidden++;
    if (introStats.firstFrameMs === null) introStats.firstFrameMs = performance.now();
  },
  frameDrawn(ms) { introStats.drawMsTotal += ms; },
  soundPath(path) { introStats.soundPath = path; },
  soundProgress(frames) { introStats.framesPlayed = frames; },
  soundPlayed(peak) { introStats.soundPeak = Math.max(introStats.soundPeak, peak); },
  soundRecorded(samples) { window.introRecordings.push(samples); },
  // The intro waits for the page's next report (it draws nothing while the
  // page is hidden).
  waitEvent(wakeUp) { pendingWake = wakeUp; },
};

// Wakes the intro when it waits for a report; from a microtask, so that it
// runs outside the handler that reported (and unthrottled in a hidden page).
let pendingWake = null;
function wakeIntro() {
  const wakeUp = pendingWake;
  pendingWake = null;
  if (wakeUp) Promise.resolve().then(() => wakeUp());
}

// One press of a key, from the keyboard or a touch control: into the
// intro's key queue.
function sendKey(code) {
  if (!running || introStats.state !== 'running') return;
  if (code === KEY_CODES.Escape && !ending) {
    ending = true;
    fitCanvas(); // the controls go: nothing moves over the end picture
  }
  Module._web_key_down(code);
  wakeIntro();
}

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

var Module = {
  page: page,
  canvas: canvas,
  onRuntimeInitialized() {
    moduleReady = true;
    introStats.coverMs = performance.now();
    introStats.state = 'cover';
    coverPrompt.textContent = touchScreen ? 'Tap to start.' : 'Click or press a key to start.';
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
  ending = false;
  const status = await Module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  running = false;
  pendingWake = null;
  releaseWakeLock();
  fitCanvas();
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
    sendKey(code);
  }
});

// Touch: a swipe of SWIPE_PX or more, anywhere on the screen, is one press
// of the arrow it points to (the finger moving up is Up); a short tap with
// two fingers is Space. One gesture, one press: it counts once, when it has
// come far enough, until every finger has left.
const SWIPE_PX = 30;
const TWO_FINGER_TAP_MS = 500;
let gesture = null;
function swipeKey(dx, dy) {
  if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) return 0;
  if (Math.abs(dx) >= Math.abs(dy)) return dx > 0 ? KEY_CODES.ArrowRight : KEY_CODES.ArrowLeft;
  return dy > 0 ? KEY_CODES.ArrowDown : KEY_CODES.ArrowUp;
}
function followTouches(touches) {
  if (!gesture || gesture.counted || gesture.fingers !== 1) return;
  for (const touch of touches) {
    if (touch.identifier !== gesture.id) continue;
    const code = swipeKey(touch.clientX - gesture.x, touch.clientY - gesture.y);
    if (code) {
      gesture.counted = true;
      sendKey(code);
    }
  }
}
screenBox.addEventListener('touchstart', (event) => {
  event.preventDefault(); // no scrolling, zooming or mouse events from it
  if (!gesture) {
    const touch = event.changedTouches[0];
    gesture = {id: touch.identifier, x: touch.clientX, y: touch.clientY, fingers: 0, counted: false,
               startMs: performance.now()};
  }
  gesture.fingers = Math.max(gesture.fingers, event.touches.length);
}, {passive: false});
screenBox.addEventListener('touchmove', (event) => {
  event.preventDefault();
  followTouches(event.changedTouches);
}, {passive: false});
screenBox.addEventListener('touchend', (event) => {
  event.preventDefault();
  followTouches(event.changedTouches);
  if (!gesture || event.touches.length > 0) return;
  if (gesture.fingers === 2 && !gesture.counted && performance.now() - gesture.startMs <= TWO_FINGER_TAP_MS)
    sendKey(KEY_CODES[' ']);
  gesture = null;
}, {passive: false});
screenBox.addEventListener('touchcancel', (event) => { if (event.touches.length === 0) gesture = null; });

document.getElementById('touch-counter').addEventListener('click', () => sendKey(KEY_CODES[' ']));
document.getElementById('touch-end').addEventListener('click', () => sendKey(KEY_CODES.Escape));
fullButton.addEventListener('click', toggleFullScreen);

// Hidden (another tab, the screen locked) is the intro's window minimized:
// it draws nothing until shown again. The sound goes on where the browser
// lets it; a context the browser stopped is resumed when shown.
document.addEventListener('visibilitychange', () => {
  if (moduleReady) {
    Module._web_page_shown(document.hidden ? 0 : 1);
    wakeIntro();
  }
  if (document.hidden) {
    releaseWakeLock();
  } else if (running) {
    holdWakeLock();
    if (page.audioContext && page.audioContext.state === 'suspended') page.audioContext.resume().catch(() => {});
  }
});

// The screen stays lit while the intro plays, where the browser has a wake
// lock and grants it; it is let go at the end and when the page is hidden
// (the browser lets it go then too), and taken again when shown.
let wakeLock = null;
let wakeLockAsked = false;
async function holdWakeLock() {
  if (wakeLock || wakeLockAsked || !running || document.hidden) return;
  if (!navigator.wakeLock) {
    introStats.wakeLock = 'unavailable';
    return;
  }
  wakeLockAsked = true;
  let lock = null;
  try {
    lock = await navigator.wakeLock.request('screen');
  } catch (error) {
    introStats.wakeLock = 'unavailable';
  }
  wakeLockAsked = false;
  if (!lock) return;
  if (!running || document.hidden) {
    lock.release().catch(() => {});
    introStats.wakeLock = 'released';
    return;
  }
  wakeLock = lock;
  introStats.wakeLock = 'held';
  // The browser lets it go by itself too (the page hidden).
  lock.addEventListener('release', () => {
    if (wakeLock !== lock) return;
    wakeLock = null;
    introStats.wakeLock = 'released';
  });
}
function releaseWakeLock() {
  if (!wakeLock) return;
  const lock = wakeLock;
  wakeLock = null;
  introStats.wakeLock = 'released';
  lock.release().catch(() => {});
}

fitCanvas();
