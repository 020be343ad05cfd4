// one_file.mjs - folds the browser build's site (index.html, page.js,
// intro.js, intro.wasm, wave_worklet.js) into one HTML file that needs no
// server: the scripts inline, the wasm as base64 and the worklet's source in
// elements page.js reads instead of fetching them. Opened from disk it makes
// no request at all. Relies on index.html loading page.js and intro.js with
// one script tag each and preloading intro.wasm with one link; any other
// shape stops the build rather than writing a page that would fetch.
//   node tools/web/one_file.mjs SITE_FOLDER OUT.html
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node tools/web/one_file.mjs SITE_FOLDER OUT.html');
  process.exit(2);
}
const read = (name) => readFileSync(join(site, name), 'utf8');

// A script's text may not close its element or open an HTML comment; both
// can only stand in strings, regular expressions or comments in a script,
// where the escaped forms mean the same.
const inline = (text) => text.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--');

// Replaces the one occurrence of what, or stops.
function replaceOnce(html, what, by) {
  const at = html.indexOf(what);
  if (at < 0 || html.indexOf(what, at + what.length) >= 0) {
    console.error(`one_file: index.html should hold ${JSON.stringify(what)} exactly once`);
    process.exit(1);
  }
  return html.slice(0, at) + by + html.slice(at + what.length);
}

let html = read('index.html');
html = replaceOnce(html, '<link rel="preload" href="intro.wasm" as="fetch" type="application/wasm" crossorigin>\n', '');
html = replaceOnce(html, '<script src="page.js"></script>',
  '<script id="wave-worklet" type="text/plain">\n' + inline(read('wave_worklet.js')) + '</script>\n' +
  '<script id="intro-wasm" type="application/octet-stream">' +
  readFileSync(join(site, 'intro.wasm')).toString('base64') + '</script>\n' +
  '<script>\n' + inline(read('page.js')) + '</script>');
html = replaceOnce(html, '<script src="intro.js"></script>', '<script>\n' + inline(read('intro.js')) + '\n</script>');
if (/\b(src|href)="(?!data:)/.test(html.replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, ''))) {
  console.error('one_file: the page still refers to another file');
  process.exit(1);
}
writeFileSync(out, html);
