// web_bench.mjs - the browser build measured in headless Chromium (Debian's
// /usr/bin/chromium, driven by puppeteer-core from tests/web), the page
// served from 127.0.0.1:
//   - the passes' milliseconds a frame (from the back buffer's lock to its
//     unlock, the drawing the intro does each frame), over a few seconds;
//   - the time from navigation to the first frame (median of several fresh
//     loads), the cover clicked as soon as it is ready: the page's own time
//     (the cover's wait for the click not counted, since that is the
//     viewer's), its two parts, and the whole time with the test driver's
//     click;
//   - the bytes of the script and the wasm, and of the whole page;
//   - the one-file page (brontavel-quorimanth.html) opened from file://: its
//     time from opening to the first frame, measured the same way, and its
//     bytes.
//   node bench/web_bench.mjs BUILD_WEB_FOLDER
import {readFileSync} from 'node:fs';
import {gzipSync} from 'node:zlib';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {openPage} from '../tests/web/browser.mjs';

const LOADS = 7;
const ONE_FILE = 'brontavel-quorimanth.html';
const RUN_SECONDS = 5;

const folder = process.argv[2];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(1).padStart(7) + ' ms';

let opened;
try {
  opened = await openPage(folder);
} catch (error) {
  console.error('web_bench: ' + error.message + '\nusage: node bench/web_bench.mjs BUILD_WEB_FOLDER');
  process.exit(1);
}
const {browser, url} = opened;
let status = 0;
try {
  // Fresh loads: each in a context of its own, so nothing is cached.
  const loads = [];
  const oneFileLoads = [];
  let passes = null;
  // One fresh load of address up to its first frame: the page's own figures;
  // then, if asked, the passes once the intro has run for a while.
  async function load(address, into, measurePasses) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(address, {waitUntil: 'domcontentloaded'});
    await page.waitForFunction(() => window.introStats.state === 'cover', {polling: 'raf', timeout: 30000});
    await page.click('#cover');
    await page.waitForFunction(() => window.introStats.firstFrameMs !== null, {polling: 'raf', timeout: 30000});
    into.push(await page.evaluate(() => ({...window.introStats})));
    if (process.env.WEB_BENCH_VERBOSE) console.log(JSON.stringify(into[into.length - 1]));
    if (measurePasses) {
      await page.evaluate(() => { window.introStats.frames = 0; window.introStats.drawMsTotal = 0; });
      await new Promise((done) => setTimeout(done, RUN_SECONDS * 1000));
      passes = await page.evaluate(() => ({...window.introStats}));
    }
    await context.close();
  }
  for (let n = 0; n < LOADS; n++) await load(url, loads, n === LOADS - 1);
  const oneFileUrl = pathToFileURL(resolve(folder, ONE_FILE)).href;
  for (let n = 0; n < LOADS; n++) await load(oneFileUrl, oneFileLoads, false);
  const drawMs = passes.drawMsTotal / passes.frames;
  const firstFrame = median(loads.map((s) => s.coverMs + s.firstFrameMs - s.startMs));
  console.log(`Chromium ${(await browser.version()).replace(/^[^/]*\//, '')}, page from 127.0.0.1`);
  console.log(`passes a frame            ${ms(drawMs)}   (${passes.frames} frames in ${RUN_SECONDS} s; target under 1 ms)`);
  console.log(`navigation to first frame ${ms(firstFrame)}   (the page's own time, median of ${LOADS} fresh loads; target under 500 ms)`);
  console.log(`  navigation to cover     ${ms(median(loads.map((s) => s.coverMs)))}   (page, script and wasm loaded, wasm compiled)`);
  console.log(`  click to first frame    ${ms(median(loads.map((s) => s.firstFrameMs - s.startMs)))}   (sound started, intro set up, first frame drawn)`);
  console.log(`  with the driver's click ${ms(median(loads.map((s) => s.firstFrameMs)))}   (the cover clicked by puppeteer as soon as it saw it)`);
  const size = (name) => readFileSync(join(folder, name));
  const bytes = (names) => names.reduce((sum, name) => sum + size(name).length, 0);
  const zipped = (names) => names.reduce((sum, name) => sum + gzipSync(size(name), {level: 9}).length, 0);
  const code = ['intro.js', 'intro.wasm'];
  const all = [...code, 'index.html', 'page.js', 'wave_worklet.js'];
  console.log(`script and wasm           ${String(bytes(code)).padStart(7)} bytes (${zipped(code)} gzipped); ` +
              `intro.js ${size('intro.js').length}, intro.wasm ${size('intro.wasm').length}`);
  console.log(`the whole page            ${String(bytes(all)).padStart(7)} bytes (${zipped(all)} gzipped)`);
  const oneFileFirst = median(oneFileLoads.map((s) => s.coverMs + s.firstFrameMs - s.startMs));
  console.log(`one file from file://     ${ms(oneFileFirst)}   (opening to the first frame, the page's own time, ` +
              `median of ${LOADS} fresh loads; sound through ${oneFileLoads[0].soundPath})`);
  console.log(`  opening to cover        ${ms(median(oneFileLoads.map((s) => s.coverMs)))}   ` +
              `(the file read, the wasm decoded from base64 and compiled)`);
  console.log(`  click to first frame    ${ms(median(oneFileLoads.map((s) => s.firstFrameMs - s.startMs)))}`);
  console.log(`  with the driver's click ${ms(median(oneFileLoads.map((s) => s.firstFrameMs)))}`);
  console.log(`the one file              ${String(bytes([ONE_FILE])).padStart(7)} bytes (${zipped([ONE_FILE])} gzipped)`);
} catch (error) {
  console.error('web_bench: ' + error.stack);
  status = 1;
} finally {
  await opened.close();
}
process.exit(status);
