// serve_web_test.mjs - the static server of the browser build: files of its
// folder with their types, and nothing outside the folder however the path
// is written.
//   node --test tests/web/serve_web_test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, mkdirSync, writeFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {request} from 'node:http';
import {serve} from '../../tools/web/serve_web.mjs';

// A raw GET, so the path reaches the server exactly as written here.
function get(port, path) {
  return new Promise((done, failed) => {
    const call = request({host: '127.0.0.1', port, path, method: 'GET'}, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => done({status: response.statusCode, type: response.headers['content-type'], body}));
    });
    call.on('error', failed);
    call.end();
  });
}

test('serves the folder and nothing outside it', async () => {
  const top = mkdtempSync(join(tmpdir(), 'serve-web-'));
  const site = join(top, 'site');
  mkdirSync(join(site, 'sub'), {recursive: true});
  writeFileSync(join(site, 'index.html'), 'page');
  writeFileSync(join(site, 'intro.wasm'), 'wasm');
  writeFileSync(join(site, 'sub', 'index.html'), 'inner');
  writeFileSync(join(top, 'secret.txt'), 'secret');
  writeFileSync(join(top, 'site-other.txt'), 'beside');
  const server = await serve(site, 0);
  const port = server.address().port;
  try {
    const cases = [
      // path, status, body, content type
      ['/', 200, 'page', 'text/html; charset=utf-8'],
      ['/intro.wasm', 200, 'wasm', 'application/wasm'],
      ['/sub/', 200, 'inner', 'text/html; charset=utf-8'],
      ['/sub', 404],
      ['/missing.js', 404],
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/sub/..%2f..%2fsecret.txt', 404],
      ['/..%5csecret.txt', 404],
      ['/../site-other.txt', 404],
      ['/%E0%A4%A', 400],
    ];
    for (const [path, status, body, type] of cases) {
      const answer = await get(port, path);
      assert.equal(answer.status, status, path);
      if (body !== undefined) assert.equal(answer.body, body, path);
      if (type !== undefined) assert.equal(answer.type, type, path);
      assert.ok(!answer.body.includes('secret') && !answer.body.includes('beside'), path);
    }
  } finally {
    server.close();
    rmSync(top, {recursive: true, force: true});
  }
});
