// one_file_e2e.mjs - the browser build's one-file page
// (brontavel-quorimanth.html) as a viewer who downloaded it meets it: copied
// alone into an empty folder and opened from file:// in headless Chromium
// (Debian's /usr/bin/chromium, driven by puppeteer-core). A click starts the
// intro; the tunnel is drawn and the canvas shows the headless capture's
// steady pixels exactly; the played count advances with samples that are not
// silent; the page asks for nothing but itself; no page errors. Chromium
// counts a page from disk as a secure context, so its sound goes through the
// worklet the page carries; the same page where the context is not secure
// plays through a ScriptProcessor, and is checked the same way. On an
// emulated phone, a tap starts it and its "End" control ends it.
//   node tests/web/one_file_e2e.mjs BUILD_WEB|PAGE.html [E2E_MATCH INTRO_CAPTURE]
// PAGE.html is a one-file page of another name (make dist's).
// The host programs default to those of the Linux build in build/. A missing
// program, page or browser fails the test with what is missing. KEEP_WORK=1
// keeps the shots in the work folder.
import {launchBrowser} from './browser.mjs';
import {litShare, makeEffectsReference, run, workFolder, writePpm} from './shots.mjs';
import {copyFileSync, existsSync, mkdirSync} from 'node:fs';
import {basename, dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

let failed = false;
const pass = (text) => console.log('ok: ' + text);
const fail = (text) => { console.log('FAIL: ' + text); failed = true; };
const check = (condition, good, bad) => (condition ? pass(good) : fail(bad));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const SOURCE_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const USAGE = 'usage: node tests/web/one_file_e2e.mjs BUILD_WEB|PAGE.html [E2E_MATCH INTRO_CAPTURE]';
const [pageArg, MATCH = join(SOURCE_DIR, 'build/tests/e2e_match'),
  CAPTURE = join(SOURCE_DIR, 'build/intro-capture')] = process.argv.slice(2);
const [pageDir, ONE_FILE] = pageArg && pageArg.endsWith('.html') ? [dirname(pageArg), basename(pageArg)]
  : [pageArg, 'brontavel-quorimanth.html'];
for (const [what, path] of [['one-file page (make web)', join(pageDir || '', ONE_FILE)], ['e2e_match', MATCH],
  ['intro-capture', CAPTURE]]) {
  if (!pageDir || !existsSync(path)) {
    console.log(`FAIL: no ${what} at ${path}\n${USAGE}`);
    process.exit(1);
  }
}

const TUNNEL = [10, 5, 300, 135];

const work = workFolder('web-one-file-');
const {file, finish} = work;
const sample = makeEffectsReference(CAPTURE, MATCH, work);
// The tunnel wanted as lit as the capture shows it (0.9 of the project's).
const TUNNEL_WANTED = Math.min(0.9, 0.9 * litShare(sample, TUNNEL));

// The page alone in a folder of its own: anything it fetched from beside it
// would fail as well as show among the requests.
mkdirSync(file('download'));
copyFileSync(join(pageDir, ONE_FILE), file(join('download', ONE_FILE)));
const url = pathToFileURL(file(join('download', ONE_FILE))).href;

// name, what runs before the page's own scripts, the sound path expected.
const CASES = [
  ['from disk', null, 'AudioWorklet'],
  ['from disk, not a secure context', () => Object.defineProperty(window, 'isSecureContext', {value: false}),
    'ScriptProcessor'],
];

let browser;
try {
  browser = await launchBrowser();
} catch (error) {
  console.log('FAIL: ' + error.message + '\n' + USAGE);
  finish(1);
}
try {
  for (const [name, before, soundPath] of CASES) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 800, height: 600});
    const errors = [];
    const requests = [];
    page.on('pageerror', (error) => errors.push('page error: ' + error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push('console error: ' + message.text()); });
    page.on('request', (request) => requests.push(request.url()));
    if (before) await page.evaluateOnNewDocument(before);
    const stats = () => page.evaluate(() => ({...window.introStats, context: page.audioContext && page.audioContext.state}));
    const waitFor = (expression, seconds) =>
      page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}).then(() => true, () => false);

    await page.goto(url);
    const covered = await waitFor(() => window.introStats.state === 'cover', 60);
    await page.click('#cover');
    const started = covered && await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 1, 60);
    check(started, `${name}: a click starts the intro`, `${name}: after the click: ${JSON.stringify(await stats())}`);

    // The canvas's pixels: the tunnel drawn, the capture's steady pixels exactly.
    const pixels = new Uint8Array(await page.evaluate(() =>
      Array.from(document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data)));
    const shot = file(`${name.replace(/\W+/g, '-')}.ppm`);
    writePpm(shot, pixels);
    const lit = litShare(pixels, TUNNEL);
    const same = run(MATCH, 'same', shot, file('steady.ppm'), '--mask', file('steady.pgm'));
    check(lit >= TUNNEL_WANTED && same.ok,
          `${name}: the tunnel drawn (${lit.toFixed(3)} lit, ${TUNNEL_WANTED.toFixed(3)} wanted), the capture's picture: ${same.text}`,
          `${name}: tunnel ${lit.toFixed(3)} lit; ${same.text}`);

    // A second of sound.
    const first = await stats();
    await sleep(1000);
    const second = await stats();
    const played = second.framesPlayed - first.framesPlayed;
    check(second.context === 'running' && second.soundPath === soundPath && played >= 22050 && second.soundPeak >= 300,
          `${name}: the sound plays through ${soundPath}, the played count advances (${played} frames in a second, ` +
          `peak ${second.soundPeak})`,
          `${name}: context ${second.context}, path ${second.soundPath}, played ${first.framesPlayed} -> ` +
          `${second.framesPlayed}, peak ${second.soundPeak}`);

    const others = requests.filter((each) => each !== url);
    check(requests.length === 1 && others.length === 0, `${name}: no request but the page itself`,
          `${name}: requests ${JSON.stringify(requests)}`);
    check(errors.length === 0, `${name}: no page errors`, `${name}: ${errors.join('\n')}`);
    await context.close();
  }

  // On a phone, the same touch controls: a tap starts it, "End" ends it.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  const errors = [];
  page.on('pageerror', (error) => errors.push('page error: ' + error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push('console error: ' + message.text()); });
  const waitFor = (expression, seconds) =>
    page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}).then(() => true, () => false);
  const tap = async (selector) => {
    const box = await page.evaluate((query) => {
      const rect = document.querySelector(query).getBoundingClientRect();
      return {x: rect.x + rect.width / 2, y: rect.y + rect.height / 2};
    }, selector);
    await page.touchscreen.tap(box.x, box.y);
  };
  await page.goto(url);
  const covered = await waitFor(() => window.introStats.state === 'cover', 60);
  await tap('#cover');
  const started = covered && await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 1, 60);
  const end = await page.evaluate(() => {
    const button = document.getElementById('touch-end');
    return !button.closest('[hidden]') && button.getBoundingClientRect().width > 0 ? button.innerText : null;
  });
  if (end === 'End') await tap('#touch-end');
  const ended = started && end === 'End' && await waitFor(() => window.introStats.state === 'ended' &&
                                                              !document.getElementById('end').hidden, 60);
  check(ended && errors.length === 0, 'on a phone: a tap starts it, its "End" control ends it, no page errors',
        `on a phone: started ${started}, End control ${JSON.stringify(end)}, ended ${ended}, ` +
        `${JSON.stringify(await page.evaluate(() => window.introStats))} ${errors.join('\n')}`);
  await context.close();
} catch (error) {
  fail('the test itself failed: ' + error.stack);
} finally {
  await browser.close();
}
finish(failed ? 1 : 0);
