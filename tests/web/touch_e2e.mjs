// touch_e2e.mjs - the browser build's page on a phone, emulated in headless
// Chromium (a phone's viewport, touch events), the page served from
// 127.0.0.1, in portrait and in landscape: a tap on the cover starts the
// intro with its sound; the picture is the largest 4:3 that fits, the touch
// controls beside it; every swipe is one press of its arrow in the intro's
// key queue, and swipes stop and start the tunnel as the arrow keys do (the
// keys still work); the counter button and a two-finger tap toggle the
// counter; turning the phone re-lays the page, the picture still 4:3, the
// same run going on; with the page hidden (another tab in front, or only
// told so while animation frames still come) no frame is drawn while the
// sound plays on, and shown again the frames come back; a screen wake lock
// is held while it plays; on a 4:3 tablet the controls lie over the picture,
// fade and come back on a touch, and "Full screen" works;
// "End" ends the intro on the end picture (assets/herz.bmp, exactly)
// with the offer to watch again and no control left over it. No page errors.
//   node tests/web/touch_e2e.mjs BUILD_WEB [E2E_MATCH END_PICTURE]
// A missing program, page or browser fails the test with what is missing.
// KEEP_WORK=1 keeps the shots in the work folder.
import {collectPageErrors, openPageOrFail} from './browser.mjs';
import {canvasPixels, colourCount, diffShare, run, workFolder, writeMaskWithout, writePpm} from './shots.mjs';
import {existsSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

let failed = false;
const pass = (text) => console.log('ok: ' + text);
const fail = (text) => { console.log('FAIL: ' + text); failed = true; };
const check = (condition, good, bad) => (condition ? pass(good) : fail(bad));

const SOURCE_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const USAGE = 'usage: node tests/web/touch_e2e.mjs BUILD_WEB [E2E_MATCH END_PICTURE]';
const [pageDir, MATCH = join(SOURCE_DIR, 'build/tests/e2e_match'),
  END_PICTURE = join(SOURCE_DIR, 'assets/herz.bmp')] = process.argv.slice(2);
for (const [what, path] of [['e2e_match', MATCH], ['the end picture', END_PICTURE]]) {
  if (!existsSync(path)) {
    console.log(`FAIL: no ${what} at ${path}\n${USAGE}`);
    process.exit(1);
  }
}

const TUNNEL = [10, 5, 300, 135];
const COUNTER = [0, 0, 170, 8];
const COUNTER_COVER = [0, 0, 72, 10];
const OUTLINE = [10, 10, 10]; // the counter's figures' dark grey outline
const KEY = {left: 0x25, up: 0x26, right: 0x27, down: 0x28, space: 0x20, escape: 0x1B};

// A phone, held one way and then turned; a 4:3 tablet, whose picture leaves
// no room beside it.
const PORTRAIT = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false};
const LANDSCAPE = {width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true};
const TABLET = {width: 1024, height: 768, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true};
// The viewport a case starts in; whether it steers (swipes, the counter),
// is turned (to which viewport), is hidden and shown; whether its controls
// lie over the picture (and fade).
const CASES = [
  {name: 'portrait', viewport: PORTRAIT, steer: true, turned: LANDSCAPE, hideAndShow: true, over: false},
  {name: 'landscape', viewport: LANDSCAPE, steer: true, turned: PORTRAIT, hideAndShow: false, over: false},
  {name: 'tablet', viewport: TABLET, steer: false, turned: null, hideAndShow: false, over: true},
];

const work = workFolder('web-touch-');
const {file, finish} = work;
writeMaskWithout(file('uncovered.pgm'), COUNTER_COVER);

const opened = await openPageOrFail(pageDir, USAGE, finish);
const {browser, url} = opened;
const errors = [];

async function phoneCase({name, viewport, steer, turned, hideAndShow, over}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  collectPageErrors(page, errors, `${name}: `);
  page.on('requestfailed', (request) => errors.push(`${name}: request failed: ${request.url()}`));
  await page.setViewport(viewport);
  const client = await page.createCDPSession();

  const stats = () => page.evaluate(() => ({...window.introStats, context: page.audioContext && page.audioContext.state}));
  const waitFor = (expression, seconds, ...args) =>
    page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}, ...args).then(() => true, () => false);
  let shots = 0;
  const shot = async () => {
    const pixels = await canvasPixels(page);
    writePpm(file(`${name}-${shots++}.ppm`), pixels);
    return pixels;
  };
  // Two shots at least ten frames apart: how much of the tunnel changed.
  const tunnelChange = async () => {
    const first = await shot();
    const frames = (await stats()).frames;
    await waitFor((n) => window.introStats.frames >= n, 10, frames + 10);
    return diffShare(first, await shot(), TUNNEL);
  };
  // Polls until the tunnel stands still (or travels): the last change seen.
  const tunnelUntil = async (still) => {
    let change = await tunnelChange();
    for (let tries = 0; tries < 20 && (still ? change >= 0.5 : change < 0.8); tries++) change = await tunnelChange();
    return change;
  };
  const box = (selector) => page.evaluate((query) => {
    const element = document.querySelector(query);
    const rect = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return {x: rect.x, y: rect.y, width: rect.width, height: rect.height, opacity: style.opacity,
      shown: !element.closest('[hidden]') && rect.width > 0 && style.opacity !== '0' && style.visibility !== 'hidden',
      text: element.innerText};
  }, selector);
  const tap = async (selector) => {
    const {x, y, width, height} = await box(selector);
    await page.touchscreen.tap(x + width / 2, y + height / 2);
  };
  // A swipe over the picture: the finger down at its middle, moved 60 CSS
  // pixels in four steps, lifted.
  const swipe = async (dx, dy) => {
    const canvas = await box('#canvas');
    const x = canvas.x + canvas.width / 2, y = canvas.y + canvas.height / 2;
    await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    for (let step = 1; step <= 4; step++)
      await client.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: x + dx * step / 4, y: y + dy * step / 4}]});
    await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
  const twoFingerTap = async () => {
    const canvas = await box('#canvas');
    const x = canvas.x + canvas.width / 2, y = canvas.y + canvas.height / 2;
    await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: x - 40, y, id: 1}, {x: x + 40, y, id: 2}]});
    await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
  const queued = () => page.evaluate(() => window.queuedKeys.splice(0));
  // The picture is the largest 4:3 that fits the viewport, and the controls
  // lie beside it, not over it.
  const layout = async (size) => {
    const canvas = await box('#canvas');
    const controls = await box('#controls');
    const width = Math.min(size.width, size.height * 4 / 3);
    const fits = Math.abs(canvas.width - width) <= 1 && Math.abs(canvas.width * 3 - canvas.height * 4) < 0.01 &&
      canvas.x >= 0 && canvas.y >= 0 && canvas.x + canvas.width <= size.width + 0.01 &&
      canvas.y + canvas.height <= size.height + 0.01;
    const apart = controls.x >= canvas.x + canvas.width || controls.x + controls.width <= canvas.x ||
      controls.y >= canvas.y + canvas.height || controls.y + controls.height <= canvas.y;
    return {fits, apart, shown: controls.shown, text: `canvas ${JSON.stringify(canvas)}, controls ${JSON.stringify(controls)}`};
  };
  const sizeName = (size) => `${size.width}x${size.height}`;

  // A tap on the cover starts the intro, and with it the sound.
  await page.goto(url);
  const covered = await waitFor(() => window.introStats.state === 'cover', 60);
  await tap('#cover');
  const started = covered && await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 1 &&
                                                 page.audioContext.state === 'running', 60);
  check(started, `${name}: a tap starts the intro and its sound`, `${name}: after the tap: ${JSON.stringify(await stats())}`);
  if (!started) return context.close();
  // Every key the intro is handed, from here on.
  // (The module's export replaces itself on its first call: the spy stays
  // in front of whatever it is.)
  await page.evaluate(() => {
    let keyDown = Module._web_key_down;
    const spy = (code) => { window.queuedKeys.push(code); return keyDown(code); };
    window.queuedKeys = [];
    Object.defineProperty(Module, '_web_key_down', {get: () => spy, set: (value) => { keyDown = value; }});
  });
  const laid = await layout(viewport);
  const end = await box('#touch-end');
  const held = await waitFor(() => window.introStats.wakeLock === 'held', 10);
  check(laid.fits && laid.apart === !over && laid.shown && end.shown && end.text === 'End' && held,
        `${name}: the largest 4:3 picture that fits ${sizeName(viewport)}, the controls ` +
        `${over ? 'over its corner' : 'beside it'}, "End" among them; the screen kept awake`,
        `${name}: ${laid.text}, End ${JSON.stringify(end)}, wake lock ${(await stats()).wakeLock}`);

  let keys;
  if (over) {
    // Over the picture, the controls fade a few seconds after the last touch
    // and come back on the next one, which presses no key.
    const faded = await waitFor(() => getComputedStyle(document.getElementById('controls')).opacity === '0', 20);
    const canvas = await box('#canvas');
    await page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    const back = await waitFor(() => getComputedStyle(document.getElementById('controls')).opacity === '1', 10);
    keys = await queued();
    check(faded && back && keys.length === 0, `${name}: the controls fade, and a tap on the picture brings them back`,
          `${name}: faded ${faded}, back ${back}, keys ${keys}`);
    // Full screen on request.
    await tap('#touch-full');
    const full = await waitFor(() => document.fullscreenElement !== null, 10);
    check(full, `${name}: "Full screen" makes the page full screen`, `${name}: not full screen after the button`);
  }

  // Swipes, as the arrows: six Left, three Right, six Up, three Down stop
  // the tunnel whatever its start; one more Down sets it travelling again.
  // Each swipe is one press, in the intro's key queue.
  const steering = async () => {
    const SWIPES = [[-60, 0, 6, KEY.left], [60, 0, 3, KEY.right], [0, -60, 6, KEY.up], [0, 60, 3, KEY.down]];
    const expected = [];
    for (const [dx, dy, times, code] of SWIPES) {
      for (let i = 0; i < times; i++) {
        await swipe(dx, dy);
        expected.push(code);
      }
    }
    keys = await queued();
    check(JSON.stringify(keys) === JSON.stringify(expected), `${name}: each swipe is one press of its arrow`,
          `${name}: swipes gave ${JSON.stringify(keys)}, not ${JSON.stringify(expected)}`);
    const stopped = await tunnelUntil(true);
    await swipe(0, 60);
    const travelling = await tunnelUntil(false);
    await page.keyboard.press('ArrowUp');
    const stoppedByKey = await tunnelUntil(true);
    keys = await queued();
    check(stopped < 0.5 && travelling >= 0.8 && stoppedByKey < 0.5 &&
          JSON.stringify(keys) === JSON.stringify([KEY.down, KEY.up]),
          `${name}: swipes stop the tunnel (${stopped.toFixed(3)} changed) and start it (${travelling.toFixed(3)}), ` +
          `the Up key stops it again (${stoppedByKey.toFixed(3)})`,
          `${name}: stopped ${stopped}, travelling ${travelling}, stopped by the key ${stoppedByKey}, keys ${keys}`);
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
    check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, `${name}: the swipes neither scroll nor zoom the page`,
          `${name}: scrolled to ${scrolled}`);

    // The counter: the button shows it, a two-finger tap hides it, another
    // shows it again (left on to the end).
    const outline = async () => colourCount(await shot(), COUNTER, OUTLINE);
    const outlineUntil = async (test) => {
      let count = await outline();
      for (let tries = 0; tries < 50 && !test(count); tries++) {
        await waitFor((n) => window.introStats.frames >= n, 5, (await stats()).frames + 2);
        count = await outline();
      }
      return count;
    };
    const without = await outline();
    await tap('#touch-counter');
    const shown = await outlineUntil((count) => count > without + 20);
    await twoFingerTap();
    const hidden = await outlineUntil((count) => count <= without + 5);
    await twoFingerTap();
    const again = await outlineUntil((count) => count > without + 20);
    keys = await queued();
    check(shown > without + 20 && hidden <= without + 5 && again > without + 20 &&
          JSON.stringify(keys) === JSON.stringify([KEY.space, KEY.space, KEY.space]),
          `${name}: the counter button shows the counter, two-finger taps hide and show it ` +
          `(${without} -> ${shown} -> ${hidden} -> ${again} outline pixels)`,
          `${name}: counter outline ${without} -> ${shown} -> ${hidden} -> ${again}, keys ${keys}`);
  };

  // Turned: laid out anew, the same run going on.
  const turning = async () => {
    const before = await stats();
    await page.setViewport(turned);
    const relaid = await waitFor((width, height) => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return Math.abs(box.width - Math.min(width, height * 4 / 3)) <= 1;
    }, 10, turned.width, turned.height);
    const going = await waitFor((n) => window.introStats.frames >= n, 10, before.frames + 10);
    const after = await stats();
    const laid = await layout(turned);
    check(relaid && going && laid.fits && laid.apart && laid.shown && after.runs === before.runs &&
          after.state === 'running' && after.frames > before.frames,
          `${name}: turned to ${sizeName(turned)}, the picture is the largest 4:3 that fits, the controls beside it, ` +
          `the intro runs on (${before.frames} -> ${after.frames} frames)`,
          `${name}: turned: ${laid.text}, before ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
  };

  // Another tab in front: the page is hidden, no frame is drawn, the sound
  // plays on, the wake lock is let go; in front again, the frames come back
  // and the wake lock is held again.
  const hidingAndShowing = async () => {
    const other = await context.newPage();
    await other.bringToFront();
    const hiddenSeen = await waitFor(() => document.visibilityState === 'hidden', 10);
    const atHide = await stats();
    const soundOn = await waitFor((n) => window.introStats.framesPlayed >= n, 20, atHide.framesPlayed + 44100);
    const whileHidden = await stats();
    check(hiddenSeen && soundOn && whileHidden.framesHidden <= 1 && whileHidden.frames <= atHide.frames + 1 &&
          whileHidden.wakeLock !== 'held',
          `${name}: hidden, no frame drawn (${atHide.frames} -> ${whileHidden.frames}) while a second of sound played ` +
          `(${atHide.framesPlayed} -> ${whileHidden.framesPlayed}), no wake lock held`,
          `${name}: hidden ${hiddenSeen}: at the hide ${JSON.stringify(atHide)}, later ${JSON.stringify(whileHidden)}`);
    await page.bringToFront();
    await other.close();
    const back = await waitFor((n) => document.visibilityState === 'visible' && window.introStats.frames >= n &&
                               window.introStats.wakeLock === 'held', 20, whileHidden.frames + 10);
    const shownAgain = await stats();
    check(back && shownAgain.state === 'running' && shownAgain.runs === 1,
          `${name}: shown again, the frames come back (${whileHidden.frames} -> ${shownAgain.frames}), the screen kept awake`,
          `${name}: shown again: ${JSON.stringify(shownAgain)}`);

    // Some browsers go on giving a hidden page animation frames: told it is
    // hidden while they still come, the intro draws nothing either.
    const toldHidden = (hidden) => page.evaluate((value) => {
      if (value) {
        Object.defineProperty(document, 'hidden', {get: () => true, configurable: true});
        Object.defineProperty(document, 'visibilityState', {get: () => 'hidden', configurable: true});
      } else {
        delete document.hidden;
        delete document.visibilityState;
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await page.evaluate(() => {
      window.animationFrames = 0;
      const count = () => { window.animationFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await toldHidden(true);
    const atTold = await page.evaluate(() => ({...window.introStats, animationFrames: window.animationFrames}));
    const played = await waitFor((n) => window.introStats.framesPlayed >= n && window.animationFrames >= 30, 20,
                                 atTold.framesPlayed + 44100);
    const told = await page.evaluate(() => ({...window.introStats, animationFrames: window.animationFrames}));
    await toldHidden(false);
    const resumed = await waitFor((n) => window.introStats.frames >= n, 20, told.frames + 10);
    check(played && told.frames <= atTold.frames + 1 && resumed,
          `${name}: told it is hidden while animation frames still come (${told.animationFrames}), no frame drawn ` +
          `(${atTold.frames} -> ${told.frames}) while a second of sound played; shown, the frames come back`,
          `${name}: told hidden: at first ${JSON.stringify(atTold)}, later ${JSON.stringify(told)}, resumed ${resumed}`);
  };

  if (steer) await steering();
  if (turned) await turning();
  if (hideAndShow) await hidingAndShowing();

  // "End": the controls go at once, the intro ends on the end picture (where
  // the counter cannot be), with the offer to watch again, nothing over it and
  // the wake lock let go.
  await tap('#touch-end');
  const gone = await waitFor(() => document.getElementById('controls').hidden, 5);
  const ended = await waitFor(() => window.introStats.state === 'ended', 60);
  const endShot = file(`${name}-end.ppm`);
  writePpm(endShot, await canvasPixels(page));
  const same = run(MATCH, 'same', endShot, END_PICTURE, '--mask', file('uncovered.pgm'));
  const again2 = await box('#again');
  const controls = await box('#controls');
  const last = await stats();
  keys = await queued();
  check(gone && ended && same.ok && again2.shown && again2.text === 'Watch again' && !controls.shown &&
        last.wakeLock !== 'held' && keys[0] === KEY.escape,
        `${name}: "End" ends on the end picture (${same.text}), "Watch again" offered, no control over it`,
        `${name}: End: controls gone ${gone}, ended ${ended} (${JSON.stringify(last)}), picture: ${same.text}, ` +
        `again ${JSON.stringify(again2)}, controls ${JSON.stringify(controls)}, keys ${keys}`);
  await context.close();
}

try {
  for (const each of CASES) await phoneCase(each);
} catch (error) {
  fail('the test itself failed: ' + error.stack);
} finally {
  await opened.close();
}
check(errors.length === 0, 'no page errors', errors.join('\n'));
finish(failed ? 1 : 0);
