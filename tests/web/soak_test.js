// Twenty loads of the page at moments picked at random (?t=SECONDS, from 0
// to 5 s before the end), one after another in one browser: each reaches
// "playing", its clock moves on from its moment, and its sound comes out of
// the show's node. A load that stops (the page still at its moment, or no
// longer answering) fails the test with its moment, to try again by hand.
// The moments come from SOAK_SEED (printed, and random when not given).
//
//   node soak_test.js WEB_DIR [LOADS]
//
// BROWSER=firefox drives Firefox.

'use strict';

const path = require('path');
const { serve, launch, openPage, waitUntil, recordSound, fail } = require('./browser');

// A small generator of its own, so that a seed gives the same moments again.
function moments(seed, count, end) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  return Array.from({ length: count }, () => Math.round(next() * (end - 5) * 10) / 10);
}

// A step of a load that must end within ms: a page that stops answering
// holds its driver's calls up for good, which the test's own timer ends.
const within = (promise, ms, failure) => Promise.race([promise,
  new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer')), ms))]).catch(failure);

(async () => {
  const [webDir, loadsArgument] = process.argv.slice(2);
  const loads = Number(loadsArgument || 20);
  const seed = Number(process.env.SOAK_SEED || Math.floor(Math.random() * 1e9));
  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  // Each load is named before it starts: a failure follows its name.
  process.stdout.write(`seed ${seed} (SOAK_SEED)\n`);
  try {
    const end = Number(process.env.DUNES_SHOW_END_SECONDS);
    if (!(end > 5)) fail(`DUNES_SHOW_END_SECONDS is '${process.env.DUNES_SHOW_END_SECONDS}': run the test through ctest`);
    for (const [k, at] of moments(seed, loads, end).entries()) {
      const started = Date.now();
      const { page, console } = await openPage(browser.browser, `${server.url}?t=${at}`, async (page) => {
        await recordSound(page);
        // Where the page's sound gets to, said as it goes: a page that
        // stops answering has said what it did last.
        await page.evaluateOnNewDocument(() => {
          if (typeof AudioContext === 'undefined') return;
          const said = new Set();
          const say = (what) => { if (!said.has(what)) { said.add(what); console.log(`soak: ${what}`); } };
          const wrap = (owner, name) => {
            const original = owner[name];
            owner[name] = function (...args) {
              say(`${name} called`);
              const result = original.apply(this, args);
              say(`${name} returned`);
              return result;
            };
          };
          wrap(AudioContext.prototype, 'getOutputTimestamp');
          wrap(AudioContext.prototype, 'resume');
          wrap(AudioContext.prototype, 'createGain');
          for (const name of ['baseLatency', 'currentTime']) {
            const property = Object.getOwnPropertyDescriptor(AudioContext.prototype, name) ||
              Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, name);
            if (!property) continue;
            Object.defineProperty(AudioContext.prototype, name, { get() {
              say(`${name} read`);
              const value = property.get.call(this);
              say(`${name} answered`);
              return value;
            } });
          }
          const Node = window.AudioWorkletNode;
          window.AudioWorkletNode = function (...args) {
            say('AudioWorkletNode made');
            const node = new Node(...args);
            say('AudioWorkletNode done');
            return node;
          };
          window.AudioWorkletNode.prototype = Node.prototype;
        });
      });
      const where = `load ${k + 1} of ${loads}, ?t=${at}`;
      process.stdout.write(`${where}: `);
      await within(page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                                        { timeout: 180000 }), 190000,
                   () => fail(`${where}: the page never offered the click (it stopped while it built the show)`));
      await within(page.mouse.click(320, 200), 30000, () => fail(`${where}: the page does not take the click`));
      // Where a load stops, what the page had got to, if it still answers.
      const stopped = async (what) => {
        const said = await Promise.race([
          page.evaluate(() => JSON.stringify({ state: window.dunesState, sound: window.Module?.audioStatus?.() ?? null,
                                               context: window.Module?.audioContext?.state ?? null })),
          new Promise((resolve) => setTimeout(() => resolve('the page does not answer'), 10000))]);
        fail(`${where}: ${what}; the page: ${said}; its console: ` +
             console.map((line) => line.text).filter((text) => text.startsWith('soak:')).join(' | '));
      };
      await within(page.waitForFunction(() => window.dunesState.playing || window.dunesState.failed,
                                        { timeout: 180000 }), 190000, () => stopped('not playing within 180 s'));
      await waitUntil(page, console, 'window.dunesState.playing', 1000);
      await within(page.waitForFunction((at) => window.dunesState.time > at + 1, { timeout: 60000 }, at), 70000,
                   () => stopped('the clock did not move on'));
      // Sound: a sample other than silence out of the show's node.
      await within(page.waitForFunction(() => (window.dunesRecording?.chunks || []).some((chunk) => chunk.some((v) => v !== 0)),
                                        { timeout: 60000 }), 70000,
                   () => fail(`${where}: no sound came out of the show's node`));
      const state = await within(page.evaluate(() => ({ time: window.dunesState.time, frames: window.dunesState.frames })),
                                 30000, () => stopped('the page stopped answering'));
      process.stdout.write(`playing with sound after ${((Date.now() - started) / 1000).toFixed(1)} s, at ` +
                           `${state.time.toFixed(2)} s after ${state.frames} frames\n`);
      await within(page.close(), 30000, () => fail(`${where}: the page does not close`));
    }
    process.stdout.write(`all ${loads} loads played with sound\n`);
  } finally {
    // Twenty pages' worth of a browser may take its time to go: not the
    // test's to wait for.
    await within(browser.close(), 30000, () => {});
    await within(server.close(), 5000, () => {});
  }
  process.exit(0);
})().catch((error) => fail(String(error && error.stack || error)));
