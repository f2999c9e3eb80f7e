// The canvas draws at the screen's own pixels: at a pixel ratio of 2 its
// 640 x 480 box on the page gets a 1280 x 960 backing store (?scale=fixed
// keeps the step-down off, which a software renderer would otherwise
// bring in), and the picture fills it: the frame at ?frame=T, shrunk 2 x 2,
// matches `dunes frame` at 640 x 480.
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
  const nativeFile = path.join(outDir, 'native.ppm');
  execFileSync(dunes, ['frame', '--time', String(time), '-o', nativeFile]);
  const native = fs.readFileSync(nativeFile).subarray(-640 * 480 * 3);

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
    const figure = psnr(halve(web, 1280, 960), native);
    process.stdout.write(`pixel ratio 2: a ${size.width} x ${size.height} backing store in a ${size.boxWidth} x ` +
                         `${size.boxHeight} box; shrunk 2 x 2 it matches dunes frame at ${figure.toFixed(1)} dB\n`);
    if (!(figure >= leastPsnr)) fail(`the picture at 1280 x 960 is off dunes frame: ${figure.toFixed(1)} dB`);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
