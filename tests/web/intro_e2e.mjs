// intro_e2e.mjs - the browser build as a viewer meets it, in headless Chromium
// (Debian's /usr/bin/chromium, driven by puppeteer-core), the page served from
// 127.0.0.1: the cover with the title and the keys; a click starts the intro
// and its sound; the tunnel, border, logo band and text area are drawn; the
// tunnel moves; the arrows steer it; Space shows the counter; the audio
// context runs, the played count advances and the samples are not silent;
// Escape leads to the end picture and the offer to watch again, which starts
// a second run; no page errors on the way. Then, in a browser without Web
// Audio, the intro's error is shown in the page and on the console.
//   node tests/web/intro_e2e.mjs BUILD_WEB_FOLDER
import {openPage} from './browser.mjs';

let failed = false;
const pass = (text) => console.log('ok: ' + text);
const fail = (text) => { console.log('FAIL: ' + text); failed = true; };
const check = (condition, good, bad) => (condition ? pass(good) : fail(bad));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The rectangles of the screen, in the intro's pixels: x, y, width, height.
const TUNNEL = [10, 5, 300, 135];
const PARTS = {tunnel: TUNNEL, border: [0, 0, 320, 5], 'logo band': [0, 140, 320, 100], 'text area': [30, 43, 260, 55]};

// A shot is the canvas's 320 x 240 RGBA pixels.
function pixelsIn(rect, each) {
  const [x0, y0, w, h] = rect;
  for (let y = y0; y < y0 + h; y++)
    for (let x = x0; x < x0 + w; x++) each((y * 320 + x) * 4);
}
function litShare(shot, rect) {
  let lit = 0;
  pixelsIn(rect, (i) => { lit += (shot[i] | shot[i + 1] | shot[i + 2]) !== 0; });
  return lit / (rect[2] * rect[3]);
}
function diffShare(a, b, rect) {
  let differ = 0;
  pixelsIn(rect, (i) => { differ += a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]; });
  return differ / (rect[2] * rect[3]);
}
function colourCount(shot, rect, [r, g, b]) {
  let count = 0;
  pixelsIn(rect, (i) => { count += shot[i] === r && shot[i + 1] === g && shot[i + 2] === b; });
  return count;
}

let opened;
try {
  opened = await openPage(process.argv[2]);
} catch (error) {
  console.error('FAIL: ' + error.message + '\nusage: node tests/web/intro_e2e.mjs BUILD_WEB_FOLDER');
  process.exit(1);
}
const {browser, url} = opened;
const errors = [];
try {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  page.on('pageerror', (error) => errors.push('page error: ' + error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push('console error: ' + message.text()); });
  page.on('requestfailed', (request) => errors.push('request failed: ' + request.url()));

  const stats = () => page.evaluate(() => ({...window.introStats}));
  const shot = async () => new Uint8Array(await page.evaluate(() => Array.from(
    document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data)));
  // Polls the page until the expression is true or the time is up.
  const waitFor = (expression, seconds) =>
    page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}).then(() => true, () => false);
  const keys = async (...names) => { for (const name of names) { await page.keyboard.press(name); await sleep(50); } };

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

  // A click starts it: every part of the screen drawn.
  await page.click('#cover');
  const started = await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 30, 60);
  check(started, 'a click starts the intro', `after the click: ${JSON.stringify(await stats())}`);
  const a = await shot();
  for (const [name, rect] of Object.entries(PARTS)) {
    const share = litShare(a, rect);
    check(share >= 0.9, `${name} drawn (${share.toFixed(3)} lit)`, `${name} only ${share.toFixed(3)} lit`);
  }

  // A second later the tunnel has moved, and the sound plays.
  const soundBefore = await stats();
  await sleep(1000);
  const b = await shot();
  const moving = diffShare(a, b, TUNNEL);
  check(moving >= 0.5, `the tunnel moves (${moving.toFixed(3)} of it changed in a second)`, `the tunnel barely changed: ${moving}`);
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
  await sleep(500);
  const c = await shot();
  await sleep(500);
  const frozen = diffShare(c, await shot(), TUNNEL);
  await keys('ArrowDown');
  await sleep(500);
  const e = await shot();
  await sleep(500);
  const f = await shot();
  const travel = diffShare(e, f, TUNNEL);
  check(frozen < 0.5 && travel > frozen + 0.3,
        `arrows stop the tunnel (${frozen.toFixed(3)} changed) and start it again (${travel.toFixed(3)} changed)`,
        `arrows: stopped ${frozen}, travelling ${travel}`);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  check(scrolled[0] === 0 && scrolled[1] === 0, 'the arrows do not scroll the page', `the page scrolled to ${scrolled}`);

  // Space shows the counter in the top-left corner: white figures with their
  // dark grey (10, 10, 10) outline.
  const COUNTER = [0, 0, 170, 8];
  const OUTLINE = [10, 10, 10];
  const before = colourCount(f, COUNTER, OUTLINE);
  await keys('Space');
  let after = before;
  let g = f;
  for (let tries = 0; tries < 50 && after <= before + 20; tries++) {
    await sleep(100);
    g = await shot();
    after = colourCount(g, COUNTER, OUTLINE);
  }
  check(after > before + 20, `Space shows the counter (${before} -> ${after} outline pixels)`, `Space: outline pixels ${before} -> ${after}`);

  // Escape: the circle opens onto the end picture, then the offer to watch again.
  await keys('Escape');
  const ended = await waitFor(() => window.introStats.state === 'ended', 60);
  const end = await stats();
  check(ended && end.exitStatus === 1, 'Escape ends the intro (status 1)', `after Escape: ${JSON.stringify(end)}`);
  const j = await shot();
  const endLit = litShare(j, [0, 0, 320, 240]);
  const fromEffects = diffShare(g, j, TUNNEL);
  check(endLit >= 0.5 && fromEffects >= 0.5,
        `the end picture stays shown (${endLit.toFixed(3)} lit, ${fromEffects.toFixed(3)} changed from the effects)`,
        `end picture: ${endLit} lit, ${fromEffects} changed from the effects`);
  const offer = await page.evaluate(() => {
    const button = document.getElementById('again');
    return !document.getElementById('end').hidden && button.getBoundingClientRect().width > 0 ? button.innerText : null;
  });
  check(offer === 'Watch again', 'the page offers to watch again', `the offer: ${offer}`);

  // Watching again starts a second run from its beginning.
  await page.click('#again');
  const again = await waitFor(() => window.introStats.state === 'running' && window.introStats.runs === 2 &&
                                    window.introStats.frames >= 30, 60);
  const second = await shot();
  check(again && litShare(second, TUNNEL) >= 0.9, 'watching again starts a second run',
        `second run: ${JSON.stringify(await stats())}`);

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
  const shown = await bare.evaluate(() => (document.getElementById('error').hidden ? null
    : document.getElementById('error-caption').innerText + ': ' + document.getElementById('error-text').innerText));
  check(refused && shown === 'ERROR: No sound support detected!',
        'without Web Audio the page shows "No sound support detected!"', `without Web Audio the page shows ${shown}`);
  check(bareConsole.length === 1 && bareConsole[0] === 'ERROR: No sound support detected!',
        'and the console has it', `the console has ${JSON.stringify(bareConsole)}`);
} catch (error) {
  fail('the test itself failed: ' + error.stack);
} finally {
  await opened.close();
}
check(errors.length === 0, 'no page errors', errors.join('\n'));
process.exit(failed ? 1 : 0);
