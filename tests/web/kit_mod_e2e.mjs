// kit_mod_e2e.mjs - the page of the intro built from the tests' kit with a
// MOD song (make test-web builds it in build-web/modkit/), served from
// 127.0.0.1 to headless Chromium: a click starts it, and after a few seconds
// Escape ends it; the sound its worklet played is xmrender's render of the
// MOD, compared by the Linux build's e2e_match. A missing program, page or
// browser fails the test with what is missing. KEEP_WORK=1 keeps the sound
// in the work folder.
//   node tests/web/kit_mod_e2e.mjs PAGE_DIR E2E_MATCH XMRENDER SONG.mod
import {collectPageErrors, openPageOrFail} from './browser.mjs';
import {run, workFolder, writeFloatWav} from './shots.mjs';
import {existsSync} from 'node:fs';

let failed = false;
const pass = (text) => console.log('ok: ' + text);
const fail = (text) => { console.log('FAIL: ' + text); failed = true; };
const check = (condition, good, bad) => (condition ? pass(good) : fail(bad));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const USAGE = 'usage: node tests/web/kit_mod_e2e.mjs PAGE_DIR E2E_MATCH XMRENDER SONG.mod';
const [pageDir, MATCH, XMRENDER, SONG] = process.argv.slice(2);
for (const [what, path] of [['e2e_match', MATCH], ['xmrender', XMRENDER], ['the song', SONG]]) {
  if (!path || !existsSync(path)) {
    console.log(`FAIL: no ${what} at ${path} (make test-web builds it)\n${USAGE}`);
    process.exit(1);
  }
}

const work = workFolder('web-kit-mod-');
const {file, finish} = work;
const opened = await openPageOrFail(pageDir, USAGE, finish);
const {browser, url} = opened;
const errors = [];
try {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  collectPageErrors(page, errors);
  // The worklet keeps what it plays, for the comparison with the song.
  await page.evaluateOnNewDocument(() => { window.introRecordSound = true; });
  const waitFor = (expression, seconds, ...args) =>
    page.waitForFunction(expression, {timeout: seconds * 1000, polling: 100}, ...args).then(() => true, () => false);

  await page.goto(url);
  check(await waitFor(() => window.introStats.state === 'cover', 60), 'the page shows its cover',
        `no cover: ${JSON.stringify(await page.evaluate(() => window.introStats))}`);
  await page.click('#cover');
  check(await waitFor(() => window.introStats.state === 'running' && window.introStats.frames >= 1, 60),
        'a click starts the intro', `after the click: ${JSON.stringify(await page.evaluate(() => window.introStats))}`);
  await sleep(4000);
  await page.keyboard.press('Escape');
  check(await waitFor(() => window.introStats.state === 'ended', 60), 'Escape ends the intro',
        `after Escape: ${JSON.stringify(await page.evaluate(() => window.introStats))}`);
  if (!await waitFor(() => window.introRecordings.length >= 1, 10)) {
    fail('the worklet handed back no recording');
  } else {
    const text = await page.evaluate(() => {
      const value = window.introRecordings[0];
      const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
      let out = '';
      for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(out);
    });
    const samples = Buffer.from(text, 'base64');
    writeFloatWav(file('sound.wav'), samples);
    const seconds = samples.length / 8 / 44100;
    const rendered = run(XMRENDER, SONG, file('song.wav'), '--seconds', String(Math.ceil(seconds) + 5), '--quiet');
    const result = rendered.ok ? run(MATCH, 'sound', file('sound.wav'), file('song.wav')) : rendered;
    check(result.ok, `the sound is the MOD's render (${seconds.toFixed(1)} s played): ${result.text}`,
          `the sound does not match the MOD's render (${seconds.toFixed(1)} s played): ${result.text}`);
  }
  check(errors.length === 0, 'no page errors', errors.join('; '));
} catch (error) {
  fail(String(error && error.stack || error));
} finally {
  await opened.close();
}
finish(failed ? 1 : 0);
