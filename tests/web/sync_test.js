// The picture in time with the sound: at the bulb's stabs in scene 1
// (order 1, rows 48, 60 and 62), the drum hit is heard between the last frame
// seen without the bulb's flash and the first seen with it, within 20 ms
// (the median of the stabs). The page plays from 10 s in, at 320 x 240.
// A sampler of the test's own reads, as each animation frame begins, the
// canvas's brightness (the page keeps its pixels): the picture the last
// frame drew, taken as seen when the read, which waits for its drawing to
// end, returns (the browser has begun its next frame: the picture is on
// its way to the screen). Its time is taken on the audio output's clock
// (AudioContext.getOutputTimestamp), and the hits are found in `dunes
// song`'s samples, which the show's node plays (the sound test holds it to
// that) from the context time it reports for the song's first frame.
//
//   node sync_test.js WEB_DIR SONG_WAV TIMELINE_CSV
//
// BROWSER=firefox drives Firefox.

'use strict';

const fs = require('fs');
const path = require('path');
const { serve, launch, openPage, waitUntil, outputRate, wavSamples, fail } = require('./browser');

const rate = outputRate();
const from = 10;
const stabRows = [48, 60, 62]; // data/SongCues.h's bulbStabRows
const limit = 0.02;
// The last frame without a flash and the first with it further apart than
// this cannot place the flash within the limit, nor can frames that leave
// a span this long near a hit without one: on a machine too loaded to draw
// that often the test says so and skips (status 77).
const widestGap = 0.1;

// The song frame where each stab's drum hits: where the sound's level (in
// 1 ms windows) first rises a third of the way from the block before the
// row's first block to the loudest of the next two blocks. The row, and
// its hit, starts somewhere inside the first block that ends on it; the
// steepest rise would land on a later, louder attack of the stab.
function hitFrames(song, timeline) {
  const lines = fs.readFileSync(timeline, 'utf8').trim().split('\n').slice(1).map((line) => line.split(',').map(Number));
  const block = Math.floor(rate / 50 / 4) * 4;
  const window = Math.round(rate / 1000);
  const level = (at) => {
    let sum = 0;
    for (let i = at; i < at + window; i++) sum += Math.abs(song[2 * i]) + Math.abs(song[2 * i + 1]);
    return sum;
  };
  return stabRows.map((row) => {
    const first = lines.find(([, order, r]) => order === 1 && r === row);
    if (!first) fail(`the timeline has no order 1, row ${row}`);
    const start = first[0] * block, end = (first[0] + 2) * block;
    let before = 0, count = 0, loudest = 0;
    for (let at = start - block; at + window <= start; at += window, count++) before += level(at);
    before /= count;
    for (let at = start; at + window <= end; at += window) loudest = Math.max(loudest, level(at));
    if (loudest < 2 * before) fail(`no drum hit at row ${row}: the sound is never twice as loud as before it`);
    let at = start;
    while (level(at) < before + (loudest - before) / 3) at += window;
    return { row, frame: at };
  });
}

(async () => {
  const [webDir, songFile, timelineFile] = process.argv.slice(2);
  const hits = hitFrames(wavSamples(songFile), timelineFile);
  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  try {
    // A 320 x 240 picture: drawn often enough to place a flash.
    const { page, console } = await openPage(browser.browser, `${server.url}?t=${from}`, async (page) => {
      await page.setViewport({ width: 320, height: 240 });
      await page.evaluateOnNewDocument((from) => {
        // As each animation frame begins (its first callback; all of a
        // frame's callbacks are given one time): the canvas's mean
        // brightness (read small), and the time on the output's clock.
        // Read then, the sampler's work falls between two of the page's
        // frames like any of a frame's work: the gap between frames, which
        // the page draws ahead by, counts it.
        const frames = window.dunesFrames = [];
        const request = window.requestAnimationFrame.bind(window);
        let small = null, frameTime = null;
        const sample = () => {
          const context = window.Module && Module.audioContext;
          const state = window.dunesState;
          if (!context || !state || !state.playing || state.time < from + 1.5 || state.time > from + 4) return;
          const canvas = document.getElementById('canvas');
          if (!small) {
            small = document.createElement('canvas');
            small.width = 32;
            small.height = 24;
          }
          const draw = small.getContext('2d', { willReadFrequently: true });
          draw.drawImage(canvas, 0, 0, canvas.width, canvas.height, 0, 0, 32, 24);
          const pixels = draw.getImageData(0, 0, 32, 24).data;
          let sum = 0;
          for (let i = 0; i < pixels.length; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
          // After the read, which waits for the picture's drawing to end:
          // the context time heard then by the output's timestamp. Firefox
          // takes the output's latency off that timestamp's time as well as
          // off its context time: put back, it is now. Its clock moves on
          // in steps (20 to 40 ms apart on a loaded machine: two frames in
          // a row may read one time), so one stab's figure may be a step
          // off; the median of the stabs is judged.
          const stamp = context.getOutputTimestamp();
          const shift = /Firefox\//.test(navigator.userAgent) ? context.currentTime - stamp.contextTime : 0;
          const seen = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000 - shift;
          frames.push({ seen, brightness: sum / (pixels.length / 4 * 3 * 255) });
        };
        window.requestAnimationFrame = (callback) => request((time) => {
          if (time !== frameTime) {
            frameTime = time;
            sample();
          }
          callback(time);
        });
      }, from);
    });
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 120000 });
    await page.mouse.click(160, 120);
    await waitUntil(page, console, 'window.dunesState.playing', 300000);
    await waitUntil(page, console, `window.dunesState.time > ${from + 4.2}`, 120000);
    const { frames, status } = await page.evaluate(() => ({ frames: window.dunesFrames, status: Module.audioStatus() }));
    const block = Math.floor(rate / 50 / 4) * 4;
    const base = Math.floor(status.fromFrame / block) * block;

    const lines = [];
    const offsets = hits.map(({ row, frame }) => {
      const heard = status.firstTime + (frame - base) / rate;
      // The first frame seen from 0.15 s before the hit (after the flash
      // of the stab before, 0.22 s before the last) on whose brightness
      // jumps by a fiftieth over the frame before: the last stab's flash
      // lifts the picture by some 0.03 of white, the others by 0.18 to
      // 0.25; between stabs it moves by 0.01 at most from frame to frame.
      const near = frames.filter((f) => f.seen > heard - 0.15 && f.seen < heard + 0.5);
      // Frames too few near the hit (from 0.15 s before to 0.25 s after it
      // some span without one wider than the widest gap judged) cannot
      // show where the flash comes: too loaded to judge, as below.
      const times = [heard - 0.15, ...near.map((f) => f.seen).filter((t) => t < heard + 0.25), heard + 0.25];
      const emptiest = Math.max(...times.slice(1).map((t, k) => t - times[k]));
      if (emptiest > widestGap) {
        process.stdout.write(`skipped: ${near.length} frames were seen near the drum hit at row ${row}, none for ` +
                             `${(emptiest * 1000).toFixed(0)} ms, too few to place the flash within ` +
                             `${limit * 1000} ms (a machine too loaded to judge)\n`);
        process.exit(77);
      }
      const flash = near.findIndex((f, k) => k > 0 && f.brightness - near[k - 1].brightness > 0.02);
      if (flash < 0) fail(`no frame shows the bulb's flash at row ${row} (${near.length} frames near it: ` +
                          `${near.map((f) => f.brightness.toFixed(2)).join(' ')})`);
      const gap = near[flash].seen - near[flash - 1].seen;
      if (gap > widestGap) {
        process.stdout.write(`skipped: the frames with and without the flash at row ${row} were seen ` +
                             `${(gap * 1000).toFixed(0)} ms apart, too far to place it within ${limit * 1000} ms ` +
                             '(a machine too loaded to judge)\n');
        process.exit(77);
      }
      // A picture changes only from one frame to the next: in time when the
      // hit is heard between the last frame seen without the flash and the
      // first seen with it. The offset is how far outside that span the
      // hit falls: negative when the flash was seen before the hit, positive
      // when a frame seen after it still lacked the flash.
      const before = near[flash - 1].seen, first = near[flash].seen;
      const offset = first < heard ? first - heard : before > heard ? before - heard : 0;
      lines.push(`row ${row}: the flash first seen ${((first - heard) * 1000).toFixed(0)} ms after the hit, ` +
                 `the frame before ${((before - heard) * 1000).toFixed(0)} ms: ${(offset * 1000).toFixed(0)} ms ` +
                 'out of step');
      return offset;
    });
    offsets.sort((a, b) => a - b);
    const median = offsets.length % 2 ? offsets[offsets.length >> 1]
      : (offsets[offsets.length / 2 - 1] + offsets[offsets.length / 2]) / 2;
    process.stdout.write(`${lines.join('\n')}\nmedian ${(median * 1000).toFixed(0)} ms; ${frames.length} frames ` +
                         `sampled; the page drew ${(status.ahead * 1000).toFixed(0)} ms ahead, latency ` +
                         `${(status.latency * 1000).toFixed(0)} ms\n`);
    if (Math.abs(median) > limit) fail(`the flash is seen ${(median * 1000).toFixed(0)} ms from the drum hit`);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
