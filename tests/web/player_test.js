// The page as a player. ?t=75 opens at 75 s. Paused from the control bar
// for 3 s, and again through the media session's actions (the system's
// media controls and keys), the picture holds (two looks a second apart
// are the same pixels) and the sound stops; the media session's next
// track lands on the next scene's start, and the timeline, clicked near
// the end, on that moment. The sound that comes out of the show's node is
// `dunes song` from 75 s with silence only at the pauses, and from each
// landing on, nothing else put in, left out or repeated. After the end,
// "watch it again" plays picture and sound from the start without fetching
// anything.
//
//   node player_test.js WEB_DIR SONG_WAV
//
// BROWSER=firefox drives Firefox.

'use strict';

const path = require('path');
const { serve, launch, openPage, waitUntil, canvasRgb, outputRate, recordSound, recordedSong, wavSamples,
        firstDifference, fail } = require('./browser');

const rate = outputRate();
const block = Math.floor(rate / 50 / 4) * 4;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const silent = (samples, at) => samples[2 * at] === 0 && samples[2 * at + 1] === 0;
const same = (a, at, b, bt) => a[2 * at] === b[2 * bt] && a[2 * at + 1] === b[2 * bt + 1];

// Walks the recording against the song from the frame `from`: each frame
// is the song's next, or silence put in (a pause), or, where neither, the
// song from one of the landings (song frames of 20 ms blocks near each,
// in order). Returns the runs of silence put in, in seconds, the landings
// taken and the silence before each; fails on anything else.
function followSong(heard, song, from, landings) {
  const frames = heard.length / 2;
  let at = Math.floor(from / block) * block;
  const silences = [];
  const taken = [];
  const gaps = [];
  let quiet = 0;
  let next = 0;
  for (let i = 0; i < frames; i++) {
    if (same(heard, i, song, at)) {
      if (quiet) silences.push(quiet / rate);
      quiet = 0;
      at++;
      continue;
    }
    if (silent(heard, i)) {
      quiet++;
      continue;
    }
    // A landing: the song again from a block start within 0.3 s of the
    // next one asked for (a click on the timeline lands on its pixel's
    // moment), matching for the next 20 ms.
    let landed = -1;
    for (let k = next; k < landings.length && landed < 0; k++) {
      const centre = Math.floor(landings[k] * rate / block) * block;
      const reach = Math.ceil(0.3 * rate / block) * block;
      for (let start = centre - reach; start <= centre + reach; start += block) {
        let match = true;
        for (let j = 0; j < block && i + j < frames && match; j++) match = same(heard, i + j, song, start + j);
        if (match) {
          landed = start;
          next = k + 1;
          break;
        }
      }
    }
    if (landed < 0) {
      fail(`the sound ${(i / rate).toFixed(3)} s into the recording is neither the song's next frame ` +
           `(${(at / rate).toFixed(3)} s) nor silence nor a landing`);
    }
    // The old sound stops as the seek starts: silence while the page
    // leads the new moment in belongs to the landing.
    gaps.push(quiet / rate);
    quiet = 0;
    taken.push(landed / rate);
    at = landed + 1;
  }
  return { silences, taken, gaps, end: at / rate };
}

(async () => {
  const [webDir, songFile] = process.argv.slice(2);
  const song = wavSamples(songFile);
  const server = await serve(path.resolve(webDir));
  const chrome = await launch();
  const lines = [];
  try {
    const { page, console } = await openPage(chrome.browser, `${server.url}?t=75`, async (page) => {
      await recordSound(page);
      // The media session's handlers, as the system would call them.
      await page.evaluateOnNewDocument(() => {
        window.dunesMediaActions = {};
        if (!navigator.mediaSession) return;
        const set = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
        navigator.mediaSession.setActionHandler = (action, handler) => {
          window.dunesMediaActions[action] = handler;
          set(action, handler);
        };
      });
    });
    const requests = [];
    // Fetched: from anywhere but the page itself (data: URLs).
    page.on('request', (request) => { if (!request.url().startsWith('data:')) requests.push(request.url()); });
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 120000 });
    await page.mouse.click(320, 200);
    await waitUntil(page, console, 'window.dunesState.playing', 300000);
    await page.waitForFunction(() => window.dunesState.playedFrom !== null, { timeout: 60000 });
    const opened = await page.evaluate(() => window.dunesState.playedFrom);
    if (Math.abs(opened - 75) > 0.5) fail(`?t=75 opened at ${opened.toFixed(3)} s`);
    const scenes = await page.evaluate(() => window.dunesFacts.scenes.map((scene) => scene.seconds));
    const actions = await page.evaluate(() => Object.keys(window.dunesMediaActions));
    for (const action of ['play', 'pause', 'seekto', 'seekbackward', 'seekforward', 'previoustrack', 'nexttrack']) {
      if (!actions.includes(action)) fail(`the media session has no '${action}' action`);
    }

    // Pauses: the control bar's button, then the media session's actions.
    const pauses = [];
    const pauseBy = [
      ['the control bar', async () => { await page.mouse.move(30, 455); await page.click('#play'); }],
      ['the media session', () => page.evaluate(() => window.dunesMediaActions.pause({ action: 'pause' }))],
    ];
    const resumeBy = [
      async () => { await page.mouse.move(30, 455); await page.click('#play'); },
      () => page.evaluate(() => window.dunesMediaActions.play({ action: 'play' })),
    ];
    for (let k = 0; k < pauseBy.length; k++) {
      await sleep(1500);
      const pausedAt = Date.now();
      await pauseBy[k][1]();
      await page.waitForFunction(() => window.dunesState.paused, { timeout: 20000 })
        .catch(() => fail(`a pause through ${pauseBy[k][0]} did not take`));
      const heldAt = await page.evaluate(() => window.dunesState.time);
      await sleep(1000);
      const first = await canvasRgb(page);
      await sleep(1000);
      const second = await canvasRgb(page);
      if (!first.equals(second)) fail(`the picture moved while paused through ${pauseBy[k][0]}`);
      await sleep(1000);
      const stillAt = await page.evaluate(() => window.dunesState.time);
      // The pause lasts 3 s at least, however long the looks took.
      await sleep(Math.max(0, 3000 - (Date.now() - pausedAt)));
      if (Math.abs(stillAt - heldAt) > 0.05) fail(`the time ran on from ${heldAt} to ${stillAt} while paused`);
      await resumeBy[k]();
      await page.waitForFunction(() => !window.dunesState.paused, { timeout: 20000 });
      pauses.push({ by: pauseBy[k][0], seconds: (Date.now() - pausedAt) / 1000 });
      lines.push(`paused through ${pauseBy[k][0]} at ${heldAt.toFixed(2)} s: the picture and the time held`);
    }

    // Seeks: the next scene's start, then a click on the timeline.
    await sleep(1500);
    const before = await page.evaluate(() => window.dunesState.time);
    const next = scenes.find((start) => start > before + 0.5);
    await page.evaluate(() => window.dunesMediaActions.nexttrack({ action: 'nexttrack' }));
    await page.waitForFunction((next) => Math.abs(window.dunesState.time - next) < 1, { timeout: 30000 }, next)
      .catch(() => fail(`the media session's next track did not land on ${next} s`));
    lines.push(`next track from ${before.toFixed(2)} s: landed at ${next} s`);
    await sleep(2000);
    const box = await page.evaluate(() => {
      const r = document.getElementById('timeline').getBoundingClientRect();
      return { left: r.left, width: r.width, y: r.top + r.height / 2 };
    });
    const end = await page.evaluate(() => window.dunesFacts.showEndSeconds);
    const target = end - 6;
    await page.mouse.move(box.left + box.width / 2, box.y);
    await page.mouse.click(box.left + box.width * target / end, box.y);
    await page.waitForFunction((target) => Math.abs(window.dunesState.time - target) < 1.2, { timeout: 30000 }, target)
      .catch(() => fail(`a click on the timeline did not land at ${target.toFixed(2)} s`));
    lines.push(`the timeline clicked at ${target.toFixed(2)} s: landed there`);
    // A link to this moment: ?t= the time shown, on the clipboard or, where
    // the browser keeps it closed, selected beside the button.
    await page.mouse.move(320, 455);
    await page.click('#copy-link');
    await page.waitForFunction(() => window.dunesState.lastLink, { timeout: 10000 })
      .catch(() => fail('the link button made no link'));
    const { link, shownAt } = await page.evaluate(() => ({ link: window.dunesState.lastLink,
                                                            shownAt: window.dunesState.time }));
    const linked = /[?&]t=([0-9.]+)$/.exec(link);
    if (!linked || !link.startsWith(server.url) || Math.abs(Number(linked[1]) - shownAt) > 3)
      fail(`the link to the moment at ${shownAt.toFixed(2)} s is ${link}`);
    lines.push(`a link to the moment: ${link.slice(server.url.length)}`);

    await waitUntil(page, console, 'window.dunesState.ended', 120000);
    const heard = await recordedSong(page, Math.round(200 * rate));
    const followed = followSong(heard, song, 75 * rate, [next, target]);
    const silences = followed.silences.filter((seconds) => seconds > 0.1);
    if (silences.length !== pauses.length) {
      fail(`${silences.length} silences put into the sound (${silences.map((s) => s.toFixed(2)).join(', ')} s) ` +
           `for ${pauses.length} pauses`);
    }
    // Each as long as the pause, as the test's clock saw it from the request
    // to the page's word that it had resumed (a busy page answers late).
    silences.forEach((seconds, k) => {
      if (seconds < 2.5 || seconds > pauses[k].seconds + 0.5)
        fail(`a pause of ${pauses[k].seconds.toFixed(2)} s through ${pauses[k].by} held the sound ${seconds.toFixed(2)} s`);
    });
    if (followed.taken.length !== 2) fail(`the sound landed ${followed.taken.length} times for 2 seeks`);
    lines.push(`the sound: dunes song from 75 s, silent ${silences.map((s) => s.toFixed(2)).join(' and ')} s at the ` +
               `pauses, from ${followed.taken.map((s) => s.toFixed(3)).join(' s and ')} s after the seeks (silent ` +
               `${followed.gaps.map((s) => s.toFixed(2)).join(' and ')} s before), to ${followed.end.toFixed(3)} s`);

    // Watch it again, after a start at 75 s and two seeks: nothing fetched,
    // the show from its start, picture and sound: the first scene, the
    // clock from 0:00 and the song's first second from its first sample.
    const fetched = requests.length;
    const scenesBefore = await page.evaluate(() => window.dunesState.scenes.length);
    await page.click('#end');
    await waitUntil(page, console, '!window.dunesState.ended && window.dunesState.playing && ' +
                    'window.dunesState.playedFrom !== null && window.dunesState.time > 1.5', 120000);
    const again = await page.evaluate((before) => ({ time: window.dunesState.playedFrom,
                                                     scenes: window.dunesState.scenes.slice(before),
                                                     runs: window.dunesRecordings.length }), scenesBefore);
    if (again.time > 0.5) fail(`watching it again plays from ${again.time.toFixed(2)} s`);
    if (again.scenes[0] !== 1) fail(`watching it again opens on scene ${again.scenes[0]}, not the first`);
    if (requests.length > fetched) fail(`watching it again fetched ${requests.slice(fetched).join(', ')}`);
    if (again.runs !== 2) fail(`watching it again made ${again.runs - 1} new sound nodes, not one`);
    const replayed = await recordedSong(page, rate);
    const replayDiffers = firstDifference(replayed, song.subarray(0, 2 * rate));
    if (replayed.length < 2 * rate || replayDiffers) {
      fail(`watching it again, the first second of sound (${(replayed.length / 2 / rate).toFixed(2)} s recorded) ` +
           `is not the song's from its first sample` +
           (replayDiffers ? `: it differs at ${(replayDiffers.frame / rate).toFixed(3)} s` : ''));
    }
    lines.push(`watched again from ${again.time.toFixed(2)} s, scene ${again.scenes[0]} first, the song's first ` +
               'second from sample 0, nothing fetched');
    process.stdout.write([`?t=75 opened at ${opened.toFixed(3)} s`, ...lines].join('\n') + '\n');
  } finally {
    await chrome.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
