// Takes the page's icon out of the show's Windows icon (data/overthedunes.ico,
// whose images are PNGs): the one of the size asked for, as it is, for the
// tab and the media session's artwork.
//
//   node icon_png.js ICO SIZE OUT.png

'use strict';

const fs = require('fs');

const [ico, size, out] = process.argv.slice(2);
const bytes = fs.readFileSync(ico);
const fail = (message) => {
  process.stderr.write(`icon_png: ${ico}: ${message}\n`);
  process.exit(1);
};
if (bytes.length < 6 || bytes.readUInt16LE(0) !== 0 || bytes.readUInt16LE(2) !== 1) fail('not an icon file');
const count = bytes.readUInt16LE(4);
for (let k = 0; k < count; k++) {
  const entry = 6 + 16 * k;
  if (entry + 16 > bytes.length) fail('its directory is cut short');
  const width = bytes[entry] || 256;
  const length = bytes.readUInt32LE(entry + 8), offset = bytes.readUInt32LE(entry + 12);
  if (width !== Number(size)) continue;
  const image = bytes.subarray(offset, offset + length);
  if (offset + length > bytes.length || !image.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')))
    fail(`its ${size} px image is no PNG`);
  fs.writeFileSync(`${out}.part`, image);
  fs.renameSync(`${out}.part`, out);
  process.exit(0);
}
fail(`it has no ${size} px image`);
