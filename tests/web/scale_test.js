// The canvas draws at the screen's own pixels: at a pixel ratio of 2 its
// 640 x 480 box on the page gets a 1280 x 960 backing store (?scale=fixed
// keeps the step-down off, which a software renderer would otherwise
// bring in), and the picture is drawn at that size, not stretched: the
// frame at ?frame=T matches `dunes frame --size 1280x960` better than it
// matches the 640 x 480 frame doubled, and shrunk 2 x 2 it still matches
// the 640 x 480 frame.
//
//   node scale_test.js WEB_DIR DUNES OUT_DIR

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { browserName, serve, launch, openPage, waitUntil, canvasRgb, fail } = require('./browser');

const time = 44.5; // scene 4
const leastPsnr = 30;

function psnr(a, b) {
  let squares = 0;
  for (let i = 0; i < a.length; i++) squares += (a[i] - b[i]) ** 2;
  const mse = squares / a.length;
  return mse === 0 ? Infinity : 10 * Math.log10(255 * 255 / mse);
}

// Each pixel repeated 2 x 2: width x height RGB to its double.
function double(rgb, width, height) {
  const out = Buffer.alloc(width * height * 12);
  for (let y = 0; y < 2 * height; y++) {
    for (let x = 0; x < 2 * width; x++) {
      rgb.copy(out, (y * 2 * width + x) * 3, ((y >> 1) * width + (x >> 1)) * 3, ((y >> 1) * width + (x >> 1)) * 3 + 3);
    }
  }
  return out;
}

// The mean of each 2 x 2 block: width x height RGB to its half.
function halve(rgb, width, height) {
  const out = Buffer.alloc(width / 2 * height / 2 * 3);
  for (let y = 0; y < height / 2; y++) {
    for (let x = 0; x < width / 2; x++) {
      for (let c = 0; c < 3; c++) {
        const at = (dy, dx) => rgb[((2 * y + dy) * width + 2 * x + dx) * 3 + c];
        out[(y * width / 2 + x) * 3 + c] = Math.round((at(0, 0) + at(0, 1) + at(1, 0) + at(1, 1)) / 4);
      }
    }
  }
  return out;
}

(async () => {
  const [webDir, dunes, outFolder] = process.argv.slice(2);
  const outDir = path.join(outFolder, browserName);
  fs.mkdirSync(outDir, { recursive: true });
  const frame = (size) => {
    const file = path.join(outDir, `native-${size}.ppm`);
    execFileSync(dunes, ['frame', '--quiet', '--time', String(time), '--size', size, '-o', file]);
    const [width, height] = size.split('x').map(Number);
    return fs.readFileSync(file).subarray(-width * height * 3);
  };
  const native = frame('640x480');
  const large = frame('1280x960');

  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  try {
    const prepare = (page) => page.setViewport({ width: 640, height: 480, deviceScaleFactor: 2 });
    const { page, console } = await openPage(browser.browser, `${server.url}?frame=${time}&scale=fixed`, prepare);
    await waitUntil(page, console, 'window.dunesState.moment', 300000);
    const size = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return { width: canvas.width, height: canvas.height, boxWidth: canvas.clientWidth,
               boxHeight: canvas.clientHeight, ratio: window.devicePixelRatio };
    });
    if (size.ratio !== 2) fail(`the page's pixel ratio is ${size.ratio}`);
    if (size.boxWidth !== 640 || size.boxHeight !== 480) fail(`the canvas's box is ${size.boxWidth} x ${size.boxHeight}`);
    if (size.width !== 1280 || size.height !== 960)
      fail(`a 640 x 480 box at a pixel ratio of 2 has a ${size.width} x ${size.height} backing store`);
    const web = await canvasRgb(page);
    const sharp = psnr(web, large);
    const stretched = psnr(web, double(native, 640, 480));
    const shrunk = psnr(halve(web, 1280, 960), native);
    process.stdout.write(`pixel ratio 2: a ${size.width} x ${size.height} backing store in a ${size.boxWidth} x ` +
                         `${size.boxHeight} box; against dunes frame at 1280 x 960 ${sharp.toFixed(1)} dB, ` +
                         `at 640 x 480 doubled ${stretched.toFixed(1)} dB, shrunk 2 x 2 against 640 x 480 ` +
                         `${shrunk.toFixed(1)} dB\n`);
    if (!(sharp >= leastPsnr)) fail(`the picture at 1280 x 960 is off dunes frame at that size: ${sharp.toFixed(1)} dB`);
    if (!(sharp > stretched)) fail('the picture at 1280 x 960 is nearer the 640 x 480 frame stretched than the large one');
    if (!(shrunk >= leastPsnr)) fail(`the picture shrunk to 640 x 480 is off dunes frame: ${shrunk.toFixed(1)} dB`);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
