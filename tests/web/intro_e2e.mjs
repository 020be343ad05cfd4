// intro_e2e.mjs - the browser build as a viewer meets it, in headless Chromium
// (Debian's /usr/bin/chromium, driven by puppeteer-core), the page served from
// 127.0.0.1: the cover with the title and the keys; a click starts the intro
// and its sound; the tunnel, border, logo band and text area are drawn, and
// what every moment of the effects shows is the headless capture's picture,
// pixel for pixel, on the canvas's 320 x 240 pixels and on the screen at
// device scale factors 1, 2 and 3 (each of the intro's pixels a whole block
// of device pixels of one colour), and no touch control over it; the tunnel
// moves; the arrows steer it; Space shows the counter, left on to the end;
// the audio context runs and the played count advances; Escape opens the
// circle onto the end picture, assets/herz.bmp exactly where the counter does
// not cover it, standing still; the sound the worklet played is xmrender's
// render of the song (a two-second stretch of it correlates, each side with
// its own, as loud); watching again starts over, the counter off and the
// song from its beginning; no page errors on the way. Then, in a browser
// without Web Audio, the intro's error is shown in the page and on the
// console.
//   node tests/web/intro_e2e.mjs BUILD_WEB [E2E_MATCH INTRO_CAPTURE XMRENDER SONG END_PICTURE]
// The host programs default to those of the Linux build in build/, the song
// and the end picture to assets/music.xm and assets/herz.bmp. A missing
// program, page or browser fails the test with what is missing. KEEP_WORK=1
// keeps the shots and the sound in the work folder.
import {collectPageErrors, openPageOrFail} from './browser.mjs';
import {colourCount, decodePng, diffShare, litShare, makeEffectsReference, run, wholeBlocks, workFolder, writeFloatWav,
  writeMaskWithout, writePpm} from './shots.mjs';
import {existsSync, readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

let failed = false;
const pass = (text) => console.log('ok: ' + text);
const fail = (text) => { console.log('FAIL: ' + text); failed = true; };
const check = (condition, good, bad) => (condition ? pass(good) : fail(bad));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const SOURCE_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const USAGE = 'usage: node tests/web/intro_e2e.mjs BUILD_WEB [E2E_MATCH INTRO_CAPTURE XMRENDER SONG END_PICTURE]';
const [pageDir, MATCH = join(SOURCE_DIR, 'build/tests/e2e_match'), CAPTURE = join(SOURCE_DIR, 'build/intro-capture'),
  XMRENDER = join(SOURCE_DIR, 'build/xmrender'), SONG = join(SOURCE_DIR, 'assets/music.xm'),
  END_PICTURE = join(SOURCE_DIR, 'assets/herz.bmp')] = process.argv.slice(2);
// The intro plays its song in the mode the assets' list names; the reference
// renders are made in the same one.
const SONG_MODE = /^music-mode +complete/m.test(readFileSync(join(SOURCE_DIR, 'assets/resources.list'), 'utf8'))
  ? ['--full'] : [];
for (const [what, path] of [['e2e_match', MATCH], ['intro-capture', CAPTURE], ['xmrender', XMRENDER], ['the song', SONG],
  ['the end picture', END_PICTURE]]) {
  if (!existsSync(path)) {
    console.log(`FAIL: no ${what} at ${path} (make test-web builds the host programs in build/)\n${USAGE}`);
    process.exit(1);
  }
}

// The rectangles of the screen, in the intro's pixels: x, y, width, height.
const TUNNEL = [10, 5, 300, 135];
const PARTS = {tunnel: TUNNEL, border: [0, 0, 320, 5], 'logo band': [0, 140, 320, 100], 'text area': [30, 43, 260, 55]};
// Where the counter's figures are looked for, and what they can cover (its
// label and three digits, 70 x 8 at 1, 1).
const COUNTER = [0, 0, 170, 8];
const COUNTER_COVER = [0, 0, 72, 10];
const OUTLINE = [10, 10, 10]; // the figures' dark grey outline
const MIDDLE = [140, 100, 40, 40]; // the first of the end picture the opening circle shows

const work = workFolder('web-e2e-');
const {file, finish} = work;
makeEffectsReference(CAPTURE, MATCH, work);
// The end picture is compared where the counter, on to the end, cannot be.
writeMaskWithout(file('uncovered.pgm'), COUNTER_COVER);

const opened = await openPageOrFail(pageDir, USAGE, finish);
const {browser, url} = opened;
const errors = [];
try {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  collectPageErrors(page, errors);
  page.on('requestfailed', (request) => errors.push('request failed: ' + request.url()));
  // The worklet keeps what it plays, for the comparison with the song.
  await page.evaluateOnNewDocument(() => { window.introRecordSound = true; });

  const stats = () => page.evaluate(() => ({...window.introStats}));
  // Bytes from the page as base64: far quicker than arrays of numbers.
  const base64Of = (expression) => page.evaluate((source) => {
    const value = new Function('return ' + source)();
    const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, expression);
  // shot(name): the canvas's pixels, also written as work/NAME.ppm.
  const shot = async (name) => {
    const pixels = new Uint8Array(Buffer.from(await base64Of(
      "document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data"), 'base64'));
    writePpm(file(name + '.ppm'), pixels);
    return pixels;
  };
  // exact(name, reference, ...options): e2e_match same on the shot written as name.
  const exact = (name, reference, ...options) => run(MATCH, 'same', file(name + '.ppm'), reference, ...options);
  // Polls the page until the expression is true or the time is up.
  const waitFor = (expression, seconds, ...args) =>
    page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}, ...args).then(() => true, () => false);
  // Runs the async test until it holds or the time is up; whether it held.
  // A loaded machine may take its time to draw what a key asked for.
  const within = async (seconds, test) => {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      if (await test()) return true;
      if (Date.now() >= until) return false;
      await sleep(100);
    }
  };
  const keys = async (...names) => { for (const name of names) { await page.keyboard.press(name); await sleep(50); } };
  // The sound the worklet played in run number (1, 2), written as name.wav:
  // its length in seconds, or null when none came.
  const recording = async (number, name) => {
    if (!await waitFor((n) => window.introRecordings.length >= n, 10, number)) return null;
    const samples = Buffer.from(await base64Of(`window.introRecordings[${number - 1}]`), 'base64');
    writeFloatWav(file(name + '.wav'), samples);
    return samples.length / 8 / 44100;
  };

  // The cover: the title and the keys, until a click.
  await page.goto(url);
  const covered = await waitFor(() => window.introStats.state === 'cover', 60);
  const cover = await page.evaluate(() => {
    const element = document.getElementById('cover');
    return {shown: !element.hidden && element.getBoundingClientRect().width > 0, text: element.innerText};
  });
  check(covered && cover.shown && cover.text.includes('Brontavel / Quorimanth') &&
        ['Left', 'Up', 'Space', 'Escape'].every((key) => cover.text.includes(key)),
        'the cover shows the title and the keys', `cover: state ${(await stats()).state}, text ${JSON.stringify(cover.text)}`);
  const canvasBox = await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return {width: box.width, height: box.height, rendering: getComputedStyle(document.getElementById('canvas')).imageRendering};
  });
  check(canvasBox.width === 800 && canvasBox.height === 600 && canvasBox.rendering === 'pixelated',
        'the canvas fills the 800x600 window at 4:3, pixelated',
        `canvas ${canvasBox.width}x${canvasBox.height}, ${canvasBox.rendering}`);

  // A click starts it: every part of the screen drawn, and from the first
  // picture on, the capture's steady pixels exactly.
  await page.click('#cover');
  const started = await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 1, 60);
  check(started, 'a click starts the intro', `after the click: ${JSON.stringify(await stats())}`);
  // With a mouse and a keyboard, no touch control covers the picture.
  const touchControls = await page.evaluate(() => {
    const element = document.getElementById('controls');
    return element.hidden || element.getBoundingClientRect().width === 0 ? null : element.innerText;
  });
  check(touchControls === null, 'no touch control over the picture with a mouse and a keyboard',
        `touch controls shown: ${JSON.stringify(touchControls)}`);
  const a = await shot('a');
  for (const [name, rect] of Object.entries(PARTS)) {
    const share = litShare(a, rect);
    check(share >= 0.9, `${name} drawn (${share.toFixed(3)} lit)`, `${name} only ${share.toFixed(3)} lit`);
  }
  let result = exact('a', file('steady.ppm'), '--mask', file('steady.pgm'));
  check(result.ok, `the effects show the capture's picture: ${result.text}`,
        `the effects differ from the capture: ${result.text}`);

  // On the screen, in device pixels: at device scale factors 1, 2 and 3, a
  // 700 x 480 window shows the picture 640 x 480 large, centred, at whole
  // device pixels, each of the intro's pixels a whole block of one colour
  // (2, 4 and 6 device pixels a side); where every moment of the effects is
  // alike, the blocks are the capture's pixels.
  for (const scale of [1, 2, 3]) {
    await page.setViewport({width: 700, height: 480, deviceScaleFactor: scale});
    const laid = await waitFor(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return box.width === 640 && box.height === 480;
    }, 10);
    const box = await page.evaluate(() => {
      const {x, y, width, height} = document.getElementById('canvas').getBoundingClientRect();
      return {x, y, width, height};
    });
    const where = `the canvas at ${box.x},${box.y} ${box.width}x${box.height} CSS pixels`;
    if (!laid || !Number.isInteger(box.x * scale) || !Number.isInteger(box.y * scale)) {
      fail(`at device scale ${scale}, ${where}: not 640x480 at whole device pixels`);
      continue;
    }
    const png = await page.screenshot({type: 'png', clip: {...box, scale: 1}});
    const blocks = wholeBlocks(decodePng(png));
    if (blocks.shot) writePpm(file(`scale${scale}.ppm`), blocks.shot);
    result = blocks.shot ? exact(`scale${scale}`, file('steady.ppm'), '--mask', file('steady.pgm')) : {ok: false, text: 'not compared'};
    check(blocks.shot && result.ok, `at device scale ${scale}, ${where}: ${blocks.text}; ${result.text}`,
          `at device scale ${scale}, ${where}: ${blocks.text}; ${result.text}`);
  }
  await page.setViewport({width: 800, height: 600});

  // A second later the tunnel has moved, and the sound plays.
  const soundBefore = await stats();
  let moving = 0;
  const moved = await within(20, async () => {
    const first = await shot('a2');
    await sleep(1000);
    moving = diffShare(first, await shot('b'), TUNNEL);
    return moving >= 0.5;
  });
  check(moved, `the tunnel moves (${moving.toFixed(3)} of it changed in a second)`, `the tunnel barely changed: ${moving}`);
  const sound = await page.evaluate(() => ({...window.introStats, context: page.audioContext && page.audioContext.state}));
  check(sound.context === 'running', 'the audio context runs', `audio context: ${sound.context}`);
  check(sound.soundPath === 'AudioWorklet', 'the sound plays through an AudioWorklet (127.0.0.1 is a secure context)',
        `sound path: ${sound.soundPath}`);
  const played = sound.framesPlayed - soundBefore.framesPlayed;
  check(played >= 22050, `the played count advances (${played} sound frames in a second)`,
        `played count ${soundBefore.framesPlayed} -> ${sound.framesPlayed}`);
  check(sound.soundPeak >= 300, `the samples are not silent (peak ${sound.soundPeak} of 32767)`,
        `the samples are silent (peak ${sound.soundPeak})`);

  // The arrows steer: both speeds brought to 0 freeze the tunnel (only the
  // text and the flares over it still change), one more Down sets it
  // travelling again.
  await keys('ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'ArrowRight',
             'ArrowRight', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown',
             'ArrowDown');
  // change(first, second): the share of the tunnel that changed in half a second.
  const change = async (first, second) => {
    const one = await shot(first);
    await sleep(500);
    return diffShare(one, await shot(second), TUNNEL);
  };
  let frozen = 1;
  await within(20, async () => (frozen = await change('c', 'd')) < 0.5);
  await keys('ArrowDown');
  let travel = 0;
  await within(20, async () => (travel = await change('e', 'f')) > frozen + 0.3);
  check(frozen < 0.5 && travel > frozen + 0.3,
        `arrows stop the tunnel (${frozen.toFixed(3)} changed) and start it again (${travel.toFixed(3)} changed)`,
        `arrows: stopped ${frozen}, travelling ${travel}`);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  check(scrolled[0] === 0 && scrolled[1] === 0, 'the arrows do not scroll the page', `the page scrolled to ${scrolled}`);

  // Space shows the counter in the top-left corner: white figures with their
  // dark grey outline. It stays on to the end of this run.
  const before = colourCount(await shot('f0'), COUNTER, OUTLINE);
  await keys('Space');
  let after = before;
  for (let tries = 0; tries < 50 && after <= before + 20; tries++) {
    await sleep(100);
    after = colourCount(await shot('g'), COUNTER, OUTLINE);
  }
  check(after > before + 20, `Space shows the counter (${before} -> ${after} outline pixels)`, `Space: outline pixels ${before} -> ${after}`);

  // Escape: the circle opens onto the end picture (a shot shows it in the
  // middle and the effects still around it), which then fills the screen:
  // assets/herz.bmp exactly where the counter is not, standing still for
  // half a second and more, the counter still on.
  // The canvas is polled until the run has ended, each new picture kept;
  // they are compared afterwards, so that the polling is quick enough to see
  // the circle (3.3 s) even on a busy machine.
  await keys('Escape');
  const polled = [];
  let previous = null;
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    const name = `end-${polled.length}`;
    const pixels = await shot(name);
    if (!previous || Buffer.compare(previous, pixels) !== 0) polled.push({name, at: Date.now()});
    previous = pixels;
    if ((await stats()).state !== 'running') break;
    await sleep(20);
  }
  let opening = 0;
  let shown = -1;
  let last = '';
  for (let i = 0; i < polled.length && shown < 0; i++) {
    const whole = exact(polled[i].name, END_PICTURE, '--mask', file('uncovered.pgm'));
    if (whole.ok) shown = i;
    else if (exact(polled[i].name, END_PICTURE, '--rect', ...MIDDLE.map(String)).ok) opening++;
    last = whole.text;
  }
  check(opening > 0, `the circle opens onto the end picture (${opening} of ${polled.length} pictures seen)`,
        `no picture of the ${polled.length} seen showed the end picture in the middle with the effects around it`);
  if (shown >= 0) {
    // Every picture after it and one more 0.6 s after the run are the end
    // picture too.
    await sleep(600);
    const k = await shot('k');
    const later = [...polled.slice(shown + 1), {name: 'k', at: Date.now()}];
    const moved = later.map(({name}) => ({name, ...exact(name, END_PICTURE, '--mask', file('uncovered.pgm'))}))
      .find((each) => !each.ok);
    const span = (later[later.length - 1].at - polled[shown].at) / 1000;
    check(!moved && span >= 0.5,
          `the end picture is shown and stands still (${later.length} more pictures over ${span.toFixed(1)} s): ${last}`,
          `the end picture did not stay: ${moved ? moved.name + ' ' + moved.text : 'for ' + span + ' s only'}`);
    const outline = colourCount(k, COUNTER, OUTLINE);
    check(outline > 20, `the counter is still on over the end picture (${outline} outline pixels)`,
          `the counter went off before the end (${outline} outline pixels)`);
  } else {
    fail(`the end picture never showed: ${last}`);
  }
  const ended = await waitFor(() => window.introStats.state === 'ended', 60);
  const end = await stats();
  check(ended && end.exitStatus === 1, 'Escape ends the intro (status 1)', `after Escape: ${JSON.stringify(end)}`);
  const offer = await page.evaluate(() => {
    const button = document.getElementById('again');
    return !document.getElementById('end').hidden && button.getBoundingClientRect().width > 0 ? button.innerText : null;
  });
  check(offer === 'Watch again', 'the page offers to watch again', `the offer: ${offer}`);

  // What the worklet played is the song as xmrender renders it.
  const seconds = await recording(1, 'sound');
  if (seconds === null) {
    fail('the worklet handed back no recording of the first run');
  } else {
    const rendered = run(XMRENDER, SONG, file('song.wav'), '--seconds', String(Math.ceil(seconds) + 5), '--quiet', ...SONG_MODE);
    result = rendered.ok ? run(MATCH, 'sound', file('sound.wav'), file('song.wav')) : rendered;
    check(result.ok, `the sound is the song's render (${seconds.toFixed(1)} s played): ${result.text}`,
          `the sound does not match the song's render (${seconds.toFixed(1)} s played): ${result.text}`);
  }

  // Watching again starts over: a second run whose first pictures are the
  // capture's again, the counter off; its sound is the song from its start.
  await page.click('#again');
  const again = await waitFor(() => window.introStats.state === 'running' && window.introStats.runs === 2 &&
                                    window.introStats.frames >= 30, 60);
  check(again, 'watching again starts a second run', `second run: ${JSON.stringify(await stats())}`);
  const second = await shot('second');
  const outline = colourCount(second, COUNTER, OUTLINE);
  result = exact('second', file('steady.ppm'), '--mask', file('steady.pgm'), '--rect', ...COUNTER.map(String));
  check(result.ok && outline <= 20, `the counter is off in the second run (${outline} outline pixels; its corner ${result.text})`,
        `the counter's corner in the second run: ${outline} outline pixels; ${result.text}`);
  result = exact('second', file('steady.ppm'), '--mask', file('steady.pgm'));
  check(result.ok, `the second run shows the capture's picture: ${result.text}`,
        `the second run differs from the capture: ${result.text}`);
  await sleep(1000);
  await keys('Escape');
  const ended2 = await waitFor(() => window.introStats.state === 'ended' && window.introStats.runs === 2, 60);
  check(ended2, 'Escape ends the second run', `after the second Escape: ${JSON.stringify(await stats())}`);
  const seconds2 = await recording(2, 'sound2');
  if (seconds2 === null) {
    fail('the worklet handed back no recording of the second run');
  } else {
    // Only the song's first three seconds: a run that went on from the
    // first's place in the song would not find them.
    const rendered = run(XMRENDER, SONG, file('start.wav'), '--seconds', '3', '--quiet', ...SONG_MODE);
    result = rendered.ok ? run(MATCH, 'sound', file('sound2.wav'), file('start.wav')) : rendered;
    check(result.ok, `the second run's sound is the song from its start: ${result.text}`,
          `the second run's sound is not the song's start: ${result.text}`);
  }

  // Without Web Audio the intro cannot start: its error is in the page and
  // on the console, and nothing else goes wrong.
  const bare = await browser.newPage();
  const bareConsole = [];
  bare.on('pageerror', (error) => errors.push('page error (no Web Audio): ' + error.message));
  bare.on('console', (message) => { if (message.type() === 'error') bareConsole.push(message.text()); });
  await bare.evaluateOnNewDocument(() => { delete window.AudioContext; delete window.webkitAudioContext; });
  await bare.goto(url);
  await bare.waitForFunction(() => window.introStats.state === 'cover', {timeout: 60000});
  await bare.click('#cover');
  const refused = await bare.waitForFunction(() => window.introStats.state === 'error', {timeout: 60000})
    .then(() => true, () => false);
  const shownError = await bare.evaluate(() => (document.getElementById('error').hidden ? null
    : document.getElementById('error-caption').innerText + ': ' + document.getElementById('error-text').innerText));
  check(refused && shownError === 'ERROR: No sound support detected!',
        'without Web Audio the page shows "No sound support detected!"', `without Web Audio the page shows ${shownError}`);
  check(bareConsole.length === 1 && bareConsole[0] === 'ERROR: No sound support detected!',
        'and the console has it', `the console has ${JSON.stringify(bareConsole)}`);
} catch (error) {
  fail('the test itself failed: ' + error.stack);
} finally {
  await opened.close();
}
check(errors.length === 0, 'no page errors', errors.join('\n'));
finish(failed ? 1 : 0);
