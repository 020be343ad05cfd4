// browser.mjs - the browser build's page served from 127.0.0.1 (a secure
// context, so its sound goes through an AudioWorklet) and Debian's Chromium,
// headless, driven by puppeteer-core (pinned by package-lock.json beside this
// file; no browser is downloaded). For the end-to-end test, the page
// benchmark and the screenshot. The one-file page is opened from disk in a
// browser of its own, with no server.
import puppeteer from 'puppeteer-core';
import {existsSync} from 'node:fs';
import {join} from 'node:path';
import {serve} from '../../tools/web/serve_web.mjs';

const CHROMIUM = '/usr/bin/chromium';

// Starts headless Chromium; throws with a clear message when there is none.
export async function launchBrowser() {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is not installed (scripts/setup web-test)`);
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    // Root in a container needs no sandbox. Without the autoplay policy the
    // context may start suspended even after the click in some launches;
    // these runs are about the page, not that policy.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

// Serves folder and starts the browser: {browser, url, close()}. Throws with
// a clear message when the folder holds no page or there is no Chromium.
export async function openPage(folder) {
  if (!folder || !existsSync(join(folder, 'index.html')) || !existsSync(join(folder, 'intro.wasm')))
    throw new Error(`${folder} holds no page (index.html and intro.wasm; make web)`);
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is not installed (scripts/setup web-test)`);
  const server = await serve(folder, 0);
  let browser;
  try {
    browser = await launchBrowser();
  } catch (error) {
    server.close();
    throw error;
  }
  return {
    browser,
    url: `http://127.0.0.1:${server.address().port}/`,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// openPage for a test: on failure prints FAIL with the reason and the
// test's usage, and ends it through finish(1).
export async function openPageOrFail(folder, usage, finish) {
  try {
    return await openPage(folder);
  } catch (error) {
    console.log('FAIL: ' + error.message + '\n' + usage);
    finish(1);
  }
}

// Keeps the page's uncaught errors and console errors in errors, each
// behind prefix.
export function collectPageErrors(page, errors, prefix = '') {
  page.on('pageerror', (error) => errors.push(prefix + 'page error: ' + error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(prefix + 'console error: ' + message.text()); });
}
