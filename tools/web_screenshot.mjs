// web_screenshot.mjs - the browser build's page as headless Chromium shows it
// a few seconds after the start, as a PNG (the README's picture of it).
//   node tools/web_screenshot.mjs BUILD_WEB_FOLDER OUT.png [SECONDS]
// puppeteer-core comes from tests/web (make web-driver).
import {createRequire} from 'node:module';
import {serve} from './serve_web.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const [folder, out, seconds = '4'] = process.argv.slice(2);
if (!folder || !out || !(Number(seconds) >= 0)) {
  console.error('usage: node tools/web_screenshot.mjs BUILD_WEB_FOLDER OUT.png [SECONDS]');
  process.exit(2);
}
const server = await serve(folder, 0);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
let status = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.introStats.state === 'cover', {timeout: 60000});
  await page.click('#cover');
  await page.waitForFunction(() => window.introStats.state === 'running', {timeout: 60000});
  await new Promise((done) => setTimeout(done, Number(seconds) * 1000));
  await page.screenshot({path: out});
  console.log(`${out} written`);
} catch (error) {
  console.error('web_screenshot: ' + error.message);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
