// The sound never waits for the page: with the page's thread held up for
// 2 s in every 3 for 20 s of the show, the sound that comes out of the
// show's node (recorded by a worklet of the test's own after it) equals
// `dunes song` sample for sample over 20 s of song, nothing put in or
// repeated. What is judged is the show's output, not the machine: how much
// of the wall time the browser's audio clock kept (a loaded machine's
// Firefox loses some, as it does for a plain sine) is reported beside it.
//
//   node sound_test.js WEB_DIR SONG_WAV
//
// SONG_WAV is `dunes song` of the embedded song at the output rate.

'use strict';

const path = require('path');
const { serve, launch, openPage, waitUntil, outputRate, recordSound, recordedSong, wavSamples, firstDifference,
        fail } = require('./browser');

const rate = outputRate();
const spanSeconds = 20;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const [webDir, songFile] = process.argv.slice(2);
  const song = wavSamples(songFile);
  const server = await serve(path.resolve(webDir));
  const chrome = await launch();
  try {
    const { page, console } = await openPage(chrome.browser, server.url, recordSound);
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 60000 });
    await page.mouse.click(320, 240);
    await waitUntil(page, console, 'window.dunesState.playing', 180000);

    // Hold the page's thread 2 s of every 3, for 20 s.
    const started = Date.now();
    let held = 0;
    while (Date.now() - started < spanSeconds * 1000) {
      await page.evaluate(() => { const until = performance.now() + 2000; while (performance.now() < until) {} });
      held += 2;
      await sleep(1000);
    }
    const wallSeconds = (Date.now() - started) / 1000;
    const clockSeconds = await page.evaluate(() => Module.audioStatus().audible / Module.audioContext.sampleRate);
    // However slowly the clock ran, the node's output reaches 20 s of song.
    await page.waitForFunction((frames) => window.dunesRecording.samples >= 2 * frames, { timeout: 120000 },
                               Math.ceil((spanSeconds + 3) * rate))
      .catch(() => fail(`the recorder did not reach ${spanSeconds} s of the show's sound`));
    const heard = await recordedSong(page, spanSeconds * rate);
    if (heard.length < 2 * spanSeconds * rate) fail(`only ${(heard.length / 2 / rate).toFixed(2)} s were recorded`);
    const difference = firstDifference(heard, song);
    if (difference) fail(`the sound differs from dunes song at ${(difference.frame / rate).toFixed(3)} s ` +
                         `(frame ${difference.frame}): ${difference.heard} heard, ${difference.song} in the song`);
    const state = await page.evaluate(() => window.dunesState);
    process.stdout.write(`the page's thread held ${held} s of ${wallSeconds.toFixed(1)} s; ` +
                         `${spanSeconds} s of sound equal dunes song sample for sample; ` +
                         `${state.frames} frames drawn meanwhile; the audio clock ran ` +
                         `${clockSeconds.toFixed(2)} s in ${wallSeconds.toFixed(2)} s of wall time ` +
                         `(rate ${(clockSeconds / wallSeconds).toFixed(4)})\n`);
  } finally {
    await chrome.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
