// The page's keys and ?t=T: playing from 100 s in starts with scene 7 at
// its own position; F12 shows the frame rate in the tab's title and shows
// it no more on a second press; every key of the desktop's table (as
// `print_keys json` prints it) asks the page's show for what it asks the
// desktop's, or goes full screen and back, but Esc and F11, which are the
// browser's; Esc, in full screen or not, leaves the show playing (it is the
// browser's, to leave full screen); the control bar's end button ends the
// show with status 0 and brings the end screen. Playing from past the
// show's end is refused with its reason.
// BROWSER=firefox drives Firefox.
//
//   node keys_test.js WEB_DIR PRINT_KEYS

'use strict';

const { execFileSync } = require('child_process');
const path = require('path');
const { browserName, serve, launch, openPage, waitUntil, glErrors, fail } = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The DOM's key for each virtual key of the table; a key the table gains
// without one here fails the test until it is added.
const domCodes = { 0x20: 'Space', 0x25: 'ArrowLeft', 0x27: 'ArrowRight', 0x21: 'PageUp', 0x22: 'PageDown',
                   0x24: 'Home', 0x23: 'End', 0xbc: 'Comma', 0xbe: 'Period', 0xbb: 'Equal', 0x6b: 'NumpadAdd',
                   0xbd: 'Minus', 0x6d: 'NumpadSubtract', 0x7a: 'F11', 0x0d: 'Enter', 0x7b: 'F12', 0x1b: 'Escape' };
const domCode = (key) => domCodes[key] || (key >= 0x41 && key <= 0x5a ? `Key${String.fromCharCode(key)}`
  : key >= 0x30 && key <= 0x39 ? `Digit${String.fromCharCode(key)}` : null);
// The keys that are the browser's on the page, not the show's.
const browsersOwn = { Escape: 'leaves full screen', F11: 'is the browser\'s own full screen' };

(async () => {
  const [webDir, printKeys] = process.argv.slice(2);
  const table = JSON.parse(execFileSync(printKeys, ['json'], { encoding: 'utf8' }));
  const server = await serve(path.resolve(webDir));
  const chrome = await launch();
  try {
    const { page, console } = await openPage(chrome.browser, `${server.url}?t=100`);
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 60000 });
    await page.mouse.click(320, 240);
    await waitUntil(page, console, 'window.dunesState.scenes.length > 0', 300000);
    let state = await page.evaluate(() => window.dunesState);
    // Order 14 starts at 97.4 s: 100 s is order 14, row 24 or so. The
    // position is the one the page's console names as the scene starts (the
    // state goes on moving while the test looks). Software WebGL on a busy
    // machine may take a second or two over the first frame, each about 8
    // rows: up to row 56 the show started at 100 s, and a start from the
    // order's first row or from the next order is still caught. The scene
    // playing then is the last one the timeline starts by 100 s.
    const scene = await page.evaluate(() => window.dunesFacts.scenes.filter((s) => s.seconds <= 100).length);
    if (state.scenes[0] !== scene) fail(`?t=100 started with scene ${state.scenes[0]}, not ${scene}`);
    const startPattern = new RegExp(`^scene ${scene} starts at [\\d.]+ s \\(order (\\d+), row (\\d+)\\)`);
    const startLine = () => console.map((line) => startPattern.exec(line.text)).find((match) => match);
    for (let waited = 0; !startLine() && waited < 20000; waited += 100) await sleep(100);
    const start = startLine();
    if (!start) fail(`no console line for scene ${scene}'s start`);
    const order = Number(start[1]), row = Number(start[2]);
    if (order !== 14 || row < 20 || row > 56) fail(`?t=100 started at order ${order}, row ${row}`);

    // F12, where the browser passes it on: Firefox keeps it for its
    // developer tools.
    let shown = 'F12 is the browser\'s';
    if (browserName === 'chromium') {
      const base = await page.title();
      await page.keyboard.press('F12');
      await page.waitForFunction((base) => document.title !== base, { timeout: 20000 }, base);
      shown = await page.title();
      if (!shown.startsWith('! Over the dunes')) fail(`the read-out's title is "${shown}"`);
      // Every fourth second the title gets the mean frame rate.
      await page.waitForFunction(() => /fps \d+/.test(document.title), { timeout: 20000 });
      await page.keyboard.press('F12');
      await page.waitForFunction((base) => document.title === base, { timeout: 20000 }, base);
    }

    // Esc in full screen (where the browser grants it to the button's
    // click) and out of it: the show plays on.
    await page.mouse.move(320, 470);
    await page.click('#fullscreen');
    await sleep(500);
    const fullscreen = await page.evaluate(() => !!document.fullscreenElement);
    for (let press = 0; press < 2; press++) {
      const before = await page.evaluate(() => window.dunesState.frames);
      await page.keyboard.press('Escape');
      await page.waitForFunction((before) => window.dunesState.frames > before + 2 || window.dunesState.ended,
                                 { timeout: 30000 }, before);
      if (await page.evaluate(() => window.dunesState.ended)) fail(`Esc (press ${press + 1}) ended the show`);
    }
    // (Leaving full screen is the browser's own doing: a driven Esc does
    // not reach that part of it.)
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());

    await page.mouse.move(320, 470);
    await page.click('#stop');
    await page.waitForFunction(() => window.dunesState.ended, { timeout: 20000 });
    await sleep(300);
    state = await page.evaluate(() => window.dunesState);
    if (state.exitCode !== 0) fail(`the end button ended the show with status ${state.exitCode}`);
    const endShown = await page.evaluate(() => !document.getElementById('end').classList.contains('hidden'));
    if (!endShown) fail('no end screen after the end button');
    if (!console.some((line) => /^the show ends at/.test(line.text))) fail('no console line for the end');
    const errors = glErrors(console);
    if (errors.length) fail(`the console shows errors:\n${errors.map((l) => l.text).join('\n')}`);

    // Watched again, from the start: the table's keys.
    await page.click('#end');
    await waitUntil(page, console, '!window.dunesState.ended && window.dunesState.playing && window.dunesState.time > 0.5',
                    120000);
    // The desktop's table, key by key: a request is heard by the page's
    // show as the same request (its number); full screen goes on and off.
    // End last: the show ends soon after it.
    const pressed = [];
    const ordered = table.filter((b) => b.control !== 10).concat(table.filter((b) => b.control === 10));
    for (const binding of ordered) {
      const code = domCode(binding.key);
      if (!code) fail(`the table's key ${binding.name} (${binding.key}) has no DOM key in this test: add it`);
      if (browsersOwn[code] || binding.command === 'quit' || binding.command === 'readout') continue;
      const press = async () => {
        if (binding.alt) await page.keyboard.down('Alt');
        await page.keyboard.press(code === 'Space' ? ' ' : code); // as Firefox's driver too knows it
        if (binding.alt) await page.keyboard.up('Alt');
      };
      if (binding.command === 'fullscreen') {
        for (const wanted of [true, false]) {
          await press();
          await page.waitForFunction((wanted) => !!document.fullscreenElement === wanted, { timeout: 10000 }, wanted)
            .catch(() => fail(`${binding.name} does not ${wanted ? 'go full screen' : 'leave full screen'}`));
        }
        pressed.push(binding.name);
        continue;
      }
      const before = await page.evaluate(() => window.dunesState.controls.length);
      await press();
      await page.waitForFunction((before) => window.dunesState.controls.length > before, { timeout: 20000 }, before)
        .catch(() => fail(`${binding.name} asked the show for nothing (the desktop's request ${binding.control})`));
      const asked = await page.evaluate((before) => window.dunesState.controls[before], before);
      if (asked !== binding.control) fail(`${binding.name} asked for request ${asked}, the desktop's for ${binding.control}`);
      pressed.push(binding.name);
    }
    await page.waitForFunction(() => window.dunesState.ended, { timeout: 30000 })
      .catch(() => fail('End did not bring the show to its end'));

    await page.close();

    // A moment past the show's end is refused with its reason before any
    // click, as on the desktop.
    const late = await openPage(chrome.browser, `${server.url}?t=200`);
    await late.page.waitForFunction(() => window.dunesState && window.dunesState.refused !== null, { timeout: 60000 });
    const reason = await late.page.evaluate(() => window.dunesState.refused);
    if (!/the show has ended by then/.test(reason)) fail(`?t=200 was refused as "${reason}"`);
    process.stdout.write(`from 100 s: scene 7 at order ${order}, row ${row}; the read-out: ${shown}; the ` +
                         `desktop's keys ${pressed.join(' ')} asked for its requests; ` +
                         `Esc ${fullscreen ? 'in full screen ' : ''}kept it playing; the end button ended it; ` +
                         'from 200 s refused\n');
  } finally {
    await chrome.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
