// web_screenshot.mjs - the browser build's page as headless Chromium shows it
// a few seconds after the start, as a PNG (the README's picture of it).
//   node tools/web/web_screenshot.mjs BUILD_WEB_FOLDER OUT.png [SECONDS]
// puppeteer-core comes from tests/web (make web-driver).
import {openPage} from '../../tests/web/browser.mjs';

const [folder, out, seconds = '4'] = process.argv.slice(2);
if (!folder || !out || !(Number(seconds) >= 0)) {
  console.error('usage: node tools/web/web_screenshot.mjs BUILD_WEB_FOLDER OUT.png [SECONDS]');
  process.exit(2);
}
let opened;
try {
  opened = await openPage(folder);
} catch (error) {
  console.error('web_screenshot: ' + error.message);
  process.exit(1);
}
let status = 0;
try {
  const page = await opened.browser.newPage();
  await page.setViewport({width: 800, height: 600});
  await page.goto(opened.url);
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
  await opened.close();
}
process.exit(status);
