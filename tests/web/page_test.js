// The page explains itself. Each address the show cannot start from shows
// its reason on the page at once, in the words of the desktop's --from,
// without a click and without sound; one the page's own script can judge
// (not seconds, a parameter given twice) before the program is even
// loaded; a browser without WebGL is told so in one line; a normal load
// shows the poster before the click, previews as a card and logs no
// warning; the control bar fades after 2 s without the mouse moving and
// comes back when it moves.
//
//   node page_test.js WEB_DIR
//
// BROWSER=firefox drives Firefox. The case without WebGL switches it off.

'use strict';

const path = require('path');
const { serve, launch, openPage, showFacts, fail } = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const facts = showFacts();
const ended = `the show has ended by then (at ${facts.endSeconds.toFixed(3)} s, order ${facts.endOrder}, row ${facts.endRow})`;
// Each address, what the page says, and whether its own script says it
// before the program loads (the moment past the end needs the program).
const refusals = [
  ['?frame=abc', "?frame wants seconds from 0 to 3600, not 'abc'", true],
  ['?frame=-1', "?frame wants seconds from 0 to 3600, not '-1'", true],
  ['?frame=', "?frame wants seconds from 0 to 3600, not ''", true],
  ['?frame=1e400', "?frame wants seconds from 0 to 3600, not '1e400'", true],
  ['?frame=3600.5', "?frame wants seconds from 0 to 3600, not '3600.5'", true],
  ['?frame=1.2.3', "?frame wants seconds from 0 to 3600, not '1.2.3'", true],
  ['?frame=200', ended, false],
  ['?from=1e9', "?from wants seconds from 0 to 3600, not '1e9'", true],
  ['?from=', "?from wants seconds from 0 to 3600, not ''", true],
  ['?from=-5', "?from wants seconds from 0 to 3600, not '-5'", true],
  ['?from=200', ended, false],
  ['?t=%2B5', "?t wants seconds from 0 to 3600, not '+5'", true],
  ['?t=200', ended, false],
  ['?frame=5&frame=7', '?frame is given twice', true],
  ['?t=5&t=5', '?t is given twice', true],
  ['?from=5&from=6', '?from is given twice', true],
  ['?frame=50&from=10', '?frame and ?from exclude each other: ?frame draws one moment and holds it, ?from plays from one', true],
  ['?frame=50&t=10', '?frame and ?t exclude each other: ?frame draws one moment and holds it, ?t plays from one', true],
  ['?from=5&t=10', '?from and ?t both say where to start: give one of them', true],
  ['?scale=big', "?scale takes only 'fixed', not 'big'", true],
];
const noWebGl = 'This browser offers no WebGL, which the show needs.';

// The page's one line, once it has said something or offered the click.
async function pageSays(page) {
  await page.waitForFunction(() => window.dunesState && (window.dunesState.refused !== null ||
                                   document.getElementById('start-text').textContent === 'click to start'),
                             { timeout: 120000 });
  return page.evaluate(() => ({
    refused: window.dunesState.refused,
    shown: document.getElementById('message').classList.contains('hidden') ? null
      : document.getElementById('message-text').textContent,
    started: window.dunesState.started,
    loaded: !!document.querySelector('script[src$="overthedunes.js"]') || !!(window.Module && window.Module.calledRun),
    sound: !!(window.Module && window.Module.audioContext),
  }));
}

(async () => {
  const [webDir] = process.argv.slice(2);
  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  const lines = [];
  try {
    for (const [query, reason, early] of refusals) {
      const { page, console } = await openPage(browser.browser, server.url + query);
      const said = await pageSays(page);
      if (said.shown !== reason) fail(`${query}: the page says "${said.shown}", not "${reason}"`);
      if (early && said.loaded) fail(`${query}: refused only after the program was loaded`);
      await sleep(300);
      const after = await page.evaluate(() => ({ started: window.dunesState.started,
                                                 sound: !!(window.Module && window.Module.audioContext) }));
      if (after.started || after.sound) fail(`${query}: the show started all the same`);
      const noise = console.filter((line) => line.type === 'warn' || line.type === 'warning' || line.type === 'error');
      if (noise.length) fail(`${query}: the console warns: ${noise.map((line) => line.text).join(' | ')}`);
      lines.push(`${query}: ${said.shown}`);
      await page.close();
    }

    // A normal load: no warning up to the click, through loading and into
    // the show.
    const { page, console } = await openPage(browser.browser, server.url);
    await pageSays(page);
    // Before the click, the poster; the card a shared link previews as
    // (?t=SECONDS too: the same page); the icon of the tab and the media
    // session. Each image loads at its size.
    const images = await page.evaluate(async () => {
      const size = (src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => resolve(`${src} does not load`);
        image.src = src;
      });
      const meta = (property) => document.querySelector(`meta[property="${property}"]`)?.content;
      const start = getComputedStyle(document.getElementById('start')).backgroundImage;
      const poster = /url\("?([^")]*poster[^")]*)"?\)/.exec(start);
      const artwork = navigator.mediaSession?.metadata?.artwork?.[0]?.src;
      return { title: meta('og:title'), description: meta('og:description'), card: await size(meta('og:image')),
               poster: poster ? await size(poster[1]) : `the start screen's background is ${start}`,
               icon: await size(document.querySelector('link[rel="icon"]').href),
               artwork: artwork ? await size(artwork) : 'no artwork' };
    });
    if (images.title !== 'Over the dunes' || !images.description) fail(`the card says "${images.title}": "${images.description}"`);
    for (const [what, wanted] of [['card', '640x480'], ['poster', '640x480'], ['icon', '128x128'], ['artwork', '128x128']]) {
      if (images[what] !== wanted) fail(`the ${what}'s image is ${images[what]}, not ${wanted}`);
    }
    lines.push(`before the click the poster (${images.poster}); the card "${images.title}" with it; the icon and ` +
               `the media session's artwork ${images.icon}`);
    await page.mouse.move(100, 100);
    await page.mouse.click(320, 240);
    await page.waitForFunction(() => window.dunesState.playing || window.dunesState.failed, { timeout: 300000 });
    await page.waitForFunction(() => window.dunesState.frames > 10, { timeout: 120000 });
    const noise = console.filter((line) => line.type === 'warn' || line.type === 'warning' || line.type === 'error' ||
                                           line.type === 'pageerror' || /TODO/.test(line.text));
    if (noise.length) fail(`a normal load warns: ${noise.map((line) => `${line.type}: ${line.text}`).join(' | ')}`);

    // The control bar: gone 2 s after the mouse stopped, back when it
    // moves. The page's thread may be busy with a slow frame: the
    // checks allow it some seconds on top.
    const barFaded = () => page.evaluate(() => document.getElementById('controls').classList.contains('faded'));
    const rested = Date.now();
    await page.mouse.move(200, 200);
    await sleep(500);
    if (await barFaded()) fail('the control bar faded while the mouse moved');
    await page.waitForFunction(() => document.getElementById('controls').classList.contains('faded'),
                               { timeout: 10000 }).catch(() => fail('the control bar stays after the mouse stopped'));
    if (Date.now() - rested < 1900) fail('the control bar faded before 2 s without movement');
    await page.mouse.move(250, 220);
    await page.mouse.move(260, 230);
    await page.waitForFunction(() => !document.getElementById('controls').classList.contains('faded'),
                               { timeout: 10000 }).catch(() => fail('the control bar does not come back when the mouse moves'));
    await page.close();
  } finally {
    await browser.close();
  }

  // Without WebGL: the browser is told to offer none.
  const bare = await launch({ noWebGl: true });
  try {
    const { page, console } = await openPage(bare.browser, server.url);
    const said = await pageSays(page);
    if (said.shown !== noWebGl) fail(`without WebGL the page says "${said.shown}"`);
    if (console.some((line) => /EGL|Mesa/.test(line.text))) fail('without WebGL the console speaks of EGL');
    lines.push(`${browser.name} without WebGL: ${said.shown}`);
  } finally {
    await bare.close();
    await server.close();
  }
  process.stdout.write(lines.join('\n') + '\na normal load logs no warning; the control bar fades and returns\n');
})().catch((error) => fail(String(error && error.stack || error)));
