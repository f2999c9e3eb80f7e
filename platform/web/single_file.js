// Writes the whole show as one page that plays when opened from disk
// (overthedunes.html): the page (page/index.html) with its facts script as
// it is, its poster and icon as data: URLs, and the program, its
// WebAssembly, the sound module and the audio worklet inside it, each
// gzip-compressed and in base64. The page unpacks them as it opens
// (DecompressionStream) and hands them over as window.dunesFiles: the
// scripts as data: URLs, the modules as their bytes. Nothing is fetched, so
// file:// does as well as a server.
//
//   node single_file.js BIN_DIR OUT.html

'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [binDir, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(binDir, name));
const packed = (name) => zlib.gzipSync(read(name), { level: 9 }).toString('base64');

const files = [
  // name, kind: a script gets a URL, a module stays bytes
  ['overthedunes.js', 'script'],
  ['overthedunes.wasm', 'bytes'],
  ['dunes-sound.wasm', 'bytes'],
  ['dunes-audio.js', 'script'],
];

const unpacker = `<script>
'use strict';
// The show's files, packed inside this page (platform/web/single_file.js).
window.dunesFiles = (async () => {
  const packed = {
${files.map(([name, kind]) => `    ${JSON.stringify(name)}: [${JSON.stringify(kind)}, '${packed(name)}'],`).join('\n')}
  };
  const unpack = async ([kind, base64]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    const buffer = await new Response(stream).arrayBuffer();
    if (kind === 'bytes') return buffer;
    // A data: URL rather than a blob: one, which a page opened from disk
    // (an opaque origin) may not load into its audio worklet.
    const text = new Uint8Array(buffer);
    let binary = '';
    for (let i = 0; i < text.length; i += 32768) binary += String.fromCharCode.apply(null, text.subarray(i, i + 32768));
    return 'data:text/javascript;base64,' + btoa(binary);
  };
  const names = Object.keys(packed);
  const unpacked = await Promise.all(names.map((name) => unpack(packed[name])));
  return Object.fromEntries(names.map((name, i) => [name, unpacked[i]]));
})();
</script>
`;

// The facts script is small and plain: it goes in as it is.
const factsTag = '<script src="dunes-facts.js"></script>';
let page = read('index.html').toString('utf8');
if (!page.includes(factsTag)) {
  process.stderr.write(`single_file: the page does not load its facts (${factsTag})\n`);
  process.exit(1);
}
page = page.replace(factsTag, `<script>\n${read('dunes-facts.js').toString('utf8')}</script>`);
// A page opened from disk is shared as a file, not previewed as a card:
// the card's image goes, so that the poster is inside only once. The
// poster and the icon, named once each in the page's style and markup, go
// in as data: URLs (already compressed: as they are).
page = page.split('\n').filter((line) => !line.startsWith('<meta property="og:image')).join('\n');
for (const [name, type] of [['poster.jpg', 'image/jpeg'], ['icon-128.png', 'image/png']]) {
  if (!page.includes(name)) {
    process.stderr.write(`single_file: the page does not name its ${name}\n`);
    process.exit(1);
  }
  page = page.split(name).join(`data:${type};base64,${read(name).toString('base64')}`);
}
const at = page.indexOf('<script>');
if (at < 0) {
  process.stderr.write('single_file: the page has no script to put the files before\n');
  process.exit(1);
}
const whole = page.slice(0, at) + unpacker + page.slice(at);
const temporary = `${out}.part`;
fs.writeFileSync(temporary, whole);
fs.renameSync(temporary, out);
process.stdout.write(`single_file: ${out}, ${whole.length} bytes\n`);
