// The whole show in the browser, as a visitor sees and hears it: the page
// loads and offers a click, the click starts the loading bar and then the
// show, whose scenes start in order, and the show ends by itself near
// the timeline's end in its sound (within 0.1 s) with the end screen, with no GL error
// in the console on the way. Meanwhile the song position the page reports
// stays within 100 ms of the audible one, and the sound that comes out of
// the show's node (recorded by a worklet of the test's own after it) equals
// `dunes song` sample for sample.
//
//   node show_test.js WEB_DIR TIMELINE_CSV SONG_WAV OUT_DIR
//
// WEB_DIR may instead name the single-file page (overthedunes.html), which
// is then opened from disk (file://) rather than served.
// TIMELINE_CSV and SONG_WAV are `dunes song --timeline` and `dunes song` of
// the embedded song: the order and row each 20 ms block of the native
// player ends on, and its samples. The audible time comes from the
// context's clock since the song's first frame, less the output latency.
// Screenshots are left in OUT_DIR/BROWSER.

'use strict';

const fs = require('fs');
const path = require('path');
const { browserName, serve, launch, openPage, waitUntil, glErrors, pictureFill, outputRate, showFacts, recordSound, recordedSong,
        wavSamples, firstDifference, fail } = require('./browser');

const blockSeconds = 0.02;
const { endSeconds: showSeconds, sceneCount } = showFacts();
const tolerance = 0.1;       // seconds between the reported and the audible position, and at the end
const rate = outputRate();

// Position (order * 256 + row) -> [first block, last block] of the timeline.
function readTimeline(file) {
  const spans = new Map();
  const lines = fs.readFileSync(file, 'utf8').trim().split('\n').slice(1);
  for (const line of lines) {
    const [block, order, row] = line.split(',').map(Number);
    const position = order * 256 + row;
    const span = spans.get(position);
    if (span) span[1] = block;
    else spans.set(position, [block, block]);
  }
  return spans;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const [webDir, timelineFile, songFile, outFolder] = process.argv.slice(2);
  const outDir = path.join(outFolder, browserName);
  fs.mkdirSync(outDir, { recursive: true });
  const timeline = readTimeline(timelineFile);
  const server = await serve(path.resolve(webDir.endsWith('.html') ? path.dirname(webDir) : webDir));
  const chrome = await launch();
  try {
    const url = webDir.endsWith('.html') ? `file://${path.resolve(webDir)}` : server.url;
    const { page, console } = await openPage(chrome.browser, url, recordSound);
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 60000 });
    await page.screenshot({ path: path.join(outDir, 'click.png') });
    await page.mouse.click(320, 240);

    await waitUntil(page, console, 'window.dunesState.loading > 0.3', 180000);
    await page.screenshot({ path: path.join(outDir, 'loading.png') });
    await waitUntil(page, console, 'window.dunesState.playing', 300000);
    const playingAt = Date.now();

    // Sample the reported position with the context's time it was heard at,
    // and take a screenshot as each scene starts.
    const samples = [];
    const fills = [];
    let shot = 0;
    let state;
    for (;;) {
      const sample = await page.evaluate(() => ({
        state: window.dunesState,
        audio: Module.audioStatus ? Module.audioStatus() : null,
      }));
      state = sample.state;
      if (state.ended) break;
      if (sample.audio && sample.audio.firstTime >= 0 && state.positionTime >= 0) samples.push(sample);
      if (state.scenes.length > shot) {
        shot = state.scenes.length;
        await sleep(1500);
        await page.screenshot({ path: path.join(outDir, `scene-${state.scenes[shot - 1]}.png`) });
        fills.push({ scene: state.scenes[shot - 1], ...await pictureFill(page) });
      }
      if (Date.now() - playingAt > 2 * showSeconds * 1000) fail(`the show has not ended after ${2 * showSeconds} s`);
      await sleep(250);
    }
    const wallSeconds = (Date.now() - playingAt) / 1000;
    process.stdout.write(`after ${wallSeconds.toFixed(1)} s: the show ended at ${state.endedHeard.toFixed(3)} s of ` +
                         `its sound\n`);
    await sleep(500);
    await page.screenshot({ path: path.join(outDir, 'end.png') });

    const scenes = state.scenes.join(' ');
    const inOrder = Array.from({ length: sceneCount }, (_, k) => k + 1).join(' ');
    if (scenes !== inOrder) fail(`the scenes started in the order ${scenes}`);
    if (state.exitCode !== 0) fail(`the show ended with code ${state.exitCode}`);
    // On the sound's own clock; a loaded machine may stretch the wall time.
    if (Math.abs(state.endedHeard - showSeconds) > tolerance) fail(`the show ended ${state.endedHeard.toFixed(3)} s into its sound`);
    if (wallSeconds > 2 * showSeconds) fail(`the show took ${wallSeconds.toFixed(1)} s`);
    const ending = console.find((line) => /^the show ends at/.test(line.text));
    if (!ending) fail('no console line for the show\'s end');
    const sceneLines = console.filter((line) => /^scene \d starts at/.test(line.text)).map((line) => line.text);
    if (sceneLines.length !== 8) fail(`console lines for scene starts: ${sceneLines.join(' | ')}`);
    const errors = glErrors(console);
    if (errors.length) fail(`the console shows errors:\n${errors.map((l) => l.text).join('\n')}`);
    // Scenes 2 to 7 cover the whole picture: whatever size a slow renderer
    // steps down to, the picture fills the canvas.
    for (const { scene, width, height, lit } of fills) {
      if (scene >= 2 && scene <= 7 && lit < 0.5)
        fail(`scene ${scene} leaves the canvas's top right quarter ${(100 * (1 - lit)).toFixed(0)} % black ` +
             `(its backing store ${width} x ${height}): the picture does not fill the canvas`);
    }

    // The reported position against the time heard as its picture is seen,
    // a frame's drawing (the page's ahead) after it was read.
    let worst = 0, worstAt = null;
    for (const { state: s, audio: a } of samples) {
      const heard = s.positionTime - a.firstTime + (a.ahead || 0);
      const span = timeline.get(s.position);
      if (!span) fail(`position ${s.position} is not in the timeline`);
      const early = span[0] * blockSeconds - heard;             // the position comes before it is heard
      const late = heard - (span[1] + 1) * blockSeconds;        // the position is still shown after it passed
      const off = Math.max(early, late, 0);
      if (off > worst) {
        worst = off;
        worstAt = { position: s.position, heard, span };
      }
    }
    const last = samples[samples.length - 1].audio;
    process.stdout.write(`${samples.length} samples; the reported position is at most ${(worst * 1000).toFixed(0)} ms ` +
                         `from the audible one; the show ended ${wallSeconds.toFixed(1)} s after it started playing\n`);
    process.stdout.write(sceneLines.join('\n') + '\n' + ending.text + '\n');
    if (samples.length < 100) fail(`only ${samples.length} samples of the position`);
    if (last.state !== 'running' && last.state !== 'closed') fail(`the AudioContext was ${last.state}`);
    if (worst > tolerance) fail(`position ${JSON.stringify(worstAt)} is ${(worst * 1000).toFixed(0)} ms off the audible time`);

    // The whole sound, up to the end.
    const heard = await recordedSong(page, Math.round(showSeconds * rate));
    if (heard.length < 2 * (showSeconds - tolerance) * rate)
      fail(`only ${(heard.length / 2 / rate).toFixed(2)} s of sound were recorded`);
    const difference = firstDifference(heard, wavSamples(songFile));
    if (difference) fail(`the sound differs from dunes song at ${(difference.frame / rate).toFixed(3)} s ` +
                         `(frame ${difference.frame}): ${difference.heard} heard, ${difference.song} in the song`);
    process.stdout.write(`${(heard.length / 2 / rate).toFixed(3)} s of sound recorded, equal to dunes song sample ` +
                         'for sample\n');
    process.stdout.write('the show played through in time\n');
  } finally {
    await chrome.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
