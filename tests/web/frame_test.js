// ?frame=T draws what `dunes frame --time T` draws: for one moment in each
// of the eight scenes, the page's canvas against the native build's frame,
// PSNR at least 30 dB each.
//
//   node frame_test.js WEB_DIR DUNES OUT_DIR
//
// Both frames of each moment are left in OUT_DIR/BROWSER (scene-N-web.ppm,
// scene-N-native.ppm) with a table of the figures (psnr.txt).

'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { browserName, serve, launch, openPage, waitUntil, glErrors, canvasRgb, fail } = require('./browser');

// A moment a few seconds into each scene (scene N starts at order
// 0, 2, 4, 6, 10, 12, 14, 16; an order lasts 6.955 s).
const moments = [12.3, 16.5, 30.5, 44.5, 72.0, 86.0, 100.0, 113.5];
// SCENES=2,5 narrows the run while working on those.
const scenes = process.env.SCENES ? process.env.SCENES.split(',').map(Number) : moments.map((_, i) => i + 1);
const leastPsnr = 30;
const width = 640, height = 480;

function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.toString('latin1', 0, 32).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header || +header[1] !== width || +header[2] !== height) fail(`${file} is not a ${width}x${height} PPM`);
  return bytes.subarray(header[0].length);
}

function writePpm(file, rgb) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`, 'latin1'), rgb]));
}

function psnr(a, b) {
  let squares = 0;
  for (let i = 0; i < a.length; i++) squares += (a[i] - b[i]) ** 2;
  const mse = squares / a.length;
  return mse === 0 ? Infinity : 10 * Math.log10(255 * 255 / mse);
}

(async () => {
  const [webDir, dunes, outFolder] = process.argv.slice(2);
  const outDir = path.join(outFolder, browserName);
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(path.resolve(webDir));
  const chrome = await launch();
  const rows = [];
  let failed = false;
  try {
    for (const scene of scenes) {
      const time = moments[scene - 1];
      const nativeFile = path.join(outDir, `scene-${scene}-native.ppm`);
      // The status line goes to standard error, as every status line of dunes does.
      const run = spawnSync(dunes, ['frame', '--time', String(time), '-o', nativeFile], { encoding: 'utf8' });
      const said = (run.stderr || '').replace(/^dunes frame: /, '');
      if (run.status !== 0 || !said.startsWith(`scene ${scene} `))
        fail(`dunes frame --time ${time} drew ${said.trim()}, not scene ${scene}`);

      const started = Date.now();
      const { page, console } = await openPage(chrome.browser, `${server.url}?frame=${time}`);
      await waitUntil(page, console, 'window.dunesState.moment', 300000);
      const state = await page.evaluate(() => window.dunesState);
      if (state.moment !== scene) fail(`?frame=${time} drew scene ${state.moment}, not ${scene}`);
      const errors = glErrors(console);
      if (errors.length) fail(`?frame=${time}: ${errors.map((l) => l.text).join('\n')}`);
      const web = await canvasRgb(page);
      await page.close();
      writePpm(path.join(outDir, `scene-${scene}-web.ppm`), web);

      const figure = psnr(web, readPpm(nativeFile));
      const seconds = (Date.now() - started) / 1000;
      rows.push(`scene ${scene}  t = ${time.toFixed(1).padStart(5)} s  PSNR ${figure.toFixed(1).padStart(5)} dB  (${seconds.toFixed(1)} s in the browser)`);
      process.stdout.write(rows[rows.length - 1] + '\n');
      if (!(figure >= leastPsnr)) failed = true;
    }
  } finally {
    await chrome.close();
    await server.close();
  }
  fs.writeFileSync(path.join(outDir, 'psnr.txt'), rows.join('\n') + '\n');
  if (failed) fail(`a scene's frame is below ${leastPsnr} dB against dunes frame (see ${outDir})`);
  process.stdout.write('every scene matches dunes frame\n');
})().catch((error) => fail(String(error && error.stack || error)));
