// shots.mjs - what the browser build's end-to-end tests share: a shot (the
// canvas's 320 x 240 RGBA pixels) measured in rectangles of the screen, the
// files the Linux build's host programs read (PPM, PGM, float WAV), and
// running those programs.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

// A shot is the canvas's 320 x 240 RGBA pixels.
export function pixelsIn(rect, each) {
  const [x0, y0, w, h] = rect;
  for (let y = y0; y < y0 + h; y++)
    for (let x = x0; x < x0 + w; x++) each((y * 320 + x) * 4);
}
export function litShare(shot, rect) {
  let lit = 0;
  pixelsIn(rect, (i) => { lit += (shot[i] | shot[i + 1] | shot[i + 2]) !== 0; });
  return lit / (rect[2] * rect[3]);
}
export function diffShare(a, b, rect) {
  let differ = 0;
  pixelsIn(rect, (i) => { differ += a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]; });
  return differ / (rect[2] * rect[3]);
}
export function colourCount(shot, rect, [r, g, b]) {
  let count = 0;
  pixelsIn(rect, (i) => { count += shot[i] === r && shot[i + 1] === g && shot[i + 2] === b; });
  return count;
}

// The files the host programs read: a shot as a binary PPM, a mask as a PGM,
// interleaved stereo floats as a 44100 Hz float WAV.
export function writePpm(path, shot) {
  const header = Buffer.from('P6\n320 240\n255\n');
  const rgb = Buffer.alloc(320 * 240 * 3);
  for (let i = 0; i < 320 * 240; i++) {
    rgb[3 * i] = shot[4 * i];
    rgb[3 * i + 1] = shot[4 * i + 1];
    rgb[3 * i + 2] = shot[4 * i + 2];
  }
  writeFileSync(path, Buffer.concat([header, rgb]));
}
export function writeMaskWithout(path, [x0, y0, w, h]) {
  const mask = Buffer.alloc(320 * 240, 255);
  for (let y = y0; y < y0 + h; y++) mask.fill(0, y * 320 + x0, y * 320 + x0 + w);
  writeFileSync(path, Buffer.concat([Buffer.from('P5\n320 240\n255\n'), mask]));
}
export function writeFloatWav(path, samples) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + samples.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(3, 20); // IEEE float
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(44100, 24);
  header.writeUInt32LE(44100 * 8, 28);
  header.writeUInt16LE(8, 32);
  header.writeUInt16LE(32, 34);
  header.write('data', 36);
  header.writeUInt32LE(samples.length, 40);
  writeFileSync(path, Buffer.concat([header, samples]));
}

// Runs a host program: {ok, text} with what it printed.
export function run(program, ...args) {
  const result = spawnSync(program, args, {encoding: 'utf8'});
  const text = ((result.stdout || '') + (result.stderr || '') || String(result.error || '')).trim();
  return {ok: result.status === 0, text};
}

// A scratch folder for a test: {file(name), finish(status)}; finish leaves
// with the status, the folder removed unless KEEP_WORK is set.
export function workFolder(prefix) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  return {
    file: (name) => join(work, name),
    finish(status) {
      if (process.env.KEEP_WORK) console.log(`kept ${work}: ${readdirSync(work).join(' ')}`);
      else rmSync(work, {recursive: true, force: true});
      process.exit(status);
    },
  };
}

// The reference for the effects, from the headless backend: what every frame
// of them shows (the pixels alike in the capture's first 560 frames, more than
// a lap of the flares' path), as steady.ppm and its mask steady.pgm in the
// work folder; the test fails when it cannot be made.
export function makeEffectsReference(capture, match, {file, finish}) {
  const captured = run(capture, '--out', file('effects'), '--frames', '560', '--ppm');
  const steady = captured.ok && run(match, 'steady', file('effects'), file('steady.ppm'), file('steady.pgm'));
  if (!captured.ok || !steady.ok) {
    console.log('FAIL: the reference capture of the effects: ' + (captured.ok ? steady.text : captured.text));
    finish(1);
  }
  rmSync(file('effects'), {recursive: true});
}

// The canvas's pixels in a puppeteer page, fetched as base64 (far quicker
// than an array of numbers).
export async function canvasPixels(page) {
  const text = await page.evaluate(() => {
    const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  return new Uint8Array(Buffer.from(text, 'base64'));
}
