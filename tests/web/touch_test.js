// The page on a phone held upright, by Chromium's device emulation (touch,
// a pixel ratio of 3, 390 x 844): the start screen says "tap" and lists no
// keys; the 4:3 picture fills the width between bars, its backing store at
// the screen's own pixels, with the control bar below it rather than over
// it and a timeline 44 px tall; a tap brings the faded controls back, and
// a double tap goes full screen and back.
//
//   node touch_test.js WEB_DIR

'use strict';

const path = require('path');
const { serve, launch, openPage, waitUntil, fail } = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

(async () => {
  const [webDir] = process.argv.slice(2);
  const server = await serve(path.resolve(webDir));
  const chrome = await launch();
  try {
    const { page, console } = await openPage(chrome.browser, server.url, (page) => page.setViewport(phone));
    // A finger's words, and no keyboard's keys.
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'tap to start',
                               { timeout: 120000 }).catch(() => fail('the start screen does not say "tap to start"'));
    if (await page.evaluate(() => document.getElementById('keys-help').getClientRects().length > 0))
      fail('the start screen lists keyboard keys on a phone');
    await page.touchscreen.tap(195, 422);
    await waitUntil(page, console, 'window.dunesState.playing', 300000);

    const boxes = await page.evaluate(() => {
      const box = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, bottom: r.bottom };
      };
      return { canvas: box('canvas'), controls: box('controls'), play: box('play'), timeline: box('timeline'),
               store: [document.getElementById('canvas').width, document.getElementById('canvas').height] };
    });
    const { canvas, controls, play } = boxes;
    if (Math.abs(canvas.width - 390) > 1 || Math.abs(canvas.height - 292.5) > 1)
      fail(`the picture is ${canvas.width} x ${canvas.height} on a 390 x 844 screen, not 390 x 292.5`);
    if (Math.abs(canvas.top - (844 - canvas.height) / 2) > 1) fail(`the picture's top is at ${canvas.top}: not between bars`);
    if (controls.top < canvas.bottom - 1) fail(`the controls (top ${controls.top}) cover the picture (bottom ${canvas.bottom})`);
    if (controls.bottom > 844) fail(`the controls reach past the screen's foot (${controls.bottom})`);
    if (play.width < 40 || play.height < 40) fail(`the play button is ${play.width} x ${play.height}: too small for a finger`);
    if (boxes.timeline.height < 44) fail(`the timeline is ${boxes.timeline.height} px tall: too small for a finger`);
    // The step-down may have drawn it smaller since: the full size is the
    // box's whole CSS pixels times 3, at most 1170 x 879.
    if (boxes.store[0] > 1170 || boxes.store[1] > 879) fail(`the backing store is ${boxes.store.join(' x ')}`);

    // A touch at a time of its own (seconds on the wall clock): a page busy
    // drawing takes it late, but judges it by when the finger touched.
    const cdp = await page.target().createCDPSession();
    const tap = async (x, y, at) => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }], timestamp: at });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp: at + 0.05 });
    };

    // Faded after 2 s without a touch; a tap on the picture brings them back.
    await page.waitForFunction(() => document.getElementById('controls').classList.contains('faded'),
                               { timeout: 15000 }).catch(() => fail('the controls do not fade'));
    await tap(195, 300, Date.now() / 1000);
    await page.waitForFunction(() => !document.getElementById('controls').classList.contains('faded'),
                               { timeout: 5000 }).catch(() => fail('a tap does not bring the controls back'));

    // A double tap (0.2 s apart): full screen; another: back. Two taps a
    // second apart are two taps.
    await sleep(1000);
    for (const wanted of [true, false]) {
      const at = Date.now() / 1000;
      await tap(195, 400, at);
      await tap(195, 400, at + 0.2);
      await page.waitForFunction((wanted) => !!document.fullscreenElement === wanted, { timeout: 10000 }, wanted)
        .catch(() => fail(`a double tap does not ${wanted ? 'go full screen' : 'leave full screen'}`));
      await sleep(1000);
    }
    const at = Date.now() / 1000;
    await tap(195, 400, at);
    await tap(195, 400, at + 1);
    await sleep(1500);
    if (await page.evaluate(() => !!document.fullscreenElement)) fail('two taps a second apart went full screen');
    if (await page.evaluate(() => window.dunesState.ended || window.dunesState.paused))
      fail('the taps stopped the show');
    process.stdout.write(`390 x 844 at ratio 3: the picture ${canvas.width} x ${canvas.height} from ${canvas.top} px, ` +
                         `drawn at ${boxes.store.join(' x ')}; the controls below it from ${controls.top} px; ` +
                         'a tap shows them, a double tap goes full screen and back, two slow taps do not\n');
  } finally {
    await chrome.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
