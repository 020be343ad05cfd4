// shots.mjs - what the browser build's end-to-end tests share: a shot (the
// canvas's 320 x 240 RGBA pixels) measured in rectangles of the screen, the
// files the Linux build's host programs read (PPM, PGM, float WAV), and
// running those programs.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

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
// Returns a frame of the capture (its 300th) as RGBA pixels, for what the
// assets' pictures let a part show lit (a maker's tunnel may be black).
export function makeEffectsReference(capture, match, {file, finish}) {
  const captured = run(capture, '--out', file('effects'), '--frames', '560', '--ppm');
  const steady = captured.ok && run(match, 'steady', file('effects'), file('steady.ppm'), file('steady.pgm'));
  if (!captured.ok || !steady.ok) {
    console.log('FAIL: the reference capture of the effects: ' + (captured.ok ? steady.text : captured.text));
    finish(1);
  }
  const ppm = readFileSync(file('effects/frame-000300.ppm'));
  const rgb = ppm.subarray(ppm.length - 320 * 240 * 3);
  const sample = new Uint8Array(320 * 240 * 4);
  for (let i = 0; i < 320 * 240; i++) {
    sample[i * 4] = rgb[i * 3];
    sample[i * 4 + 1] = rgb[i * 3 + 1];
    sample[i * 4 + 2] = rgb[i * 3 + 2];
    sample[i * 4 + 3] = 255;
  }
  rmSync(file('effects'), {recursive: true});
  return sample;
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

// A PNG screenshot (8-bit RGB or RGBA, not interlaced, as Chromium writes
// them) as {width, height, rgba}.
export function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error(`a PNG of depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]} is not read here`);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = value & 255;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba.set(rows.subarray(i * channels, i * channels + 3), i * 4);
    rgba[i * 4 + 3] = 255;
  }
  return {width, height, rgba};
}

// The screenshot's picture as the intro's 320 x 240 pixels, when it is a
// whole multiple of them and each is one whole block of device pixels of one
// colour. {shot, text}: shot is null when not, and text says where.
export function wholeBlocks({width, height, rgba}) {
  const scale = width / 320;
  if (!Number.isInteger(scale) || height !== 240 * scale)
    return {shot: null, text: `the picture is ${width} x ${height} device pixels, not a whole multiple of 320 x 240`};
  const shot = new Uint8Array(320 * 240 * 4);
  for (let y = 0; y < 240; y++)
    for (let x = 0; x < 320; x++) {
      const corner = (y * scale * width + x * scale) * 4;
      shot.set(rgba.subarray(corner, corner + 4), (y * 320 + x) * 4);
      for (let dy = 0; dy < scale; dy++)
        for (let dx = 0; dx < scale; dx++) {
          const d = corner + (dy * width + dx) * 4;
          if (rgba[d] !== rgba[corner] || rgba[d + 1] !== rgba[corner + 1] || rgba[d + 2] !== rgba[corner + 2])
            return {shot: null, text: `the intro's pixel (${x}, ${y}) is not one colour: device pixel ` +
              `(${x * scale + dx}, ${y * scale + dy}) is ${rgba[d]},${rgba[d + 1]},${rgba[d + 2]}, ` +
              `its block's corner ${rgba[corner]},${rgba[corner + 1]},${rgba[corner + 2]}`};
        }
    }
  return {shot, text: `${width} x ${height} device pixels, each of the intro's pixels a ${scale} x ${scale} block of one colour`};
}
