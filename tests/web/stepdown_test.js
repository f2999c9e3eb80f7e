// A slow renderer's step-down keeps the picture filling the canvas: in an
// 800 x 600 box, with the page's thread held up for 3 s (so that the frame
// rate falls far under 24 on any machine), the show draws smaller, and
// larger again where the renderer allows, and at every look on the way the
// picture fills the canvas's backing store. From 20 s on, where scenes 2
// to 7 cover the whole picture.
//
//   node stepdown_test.js WEB_DIR

'use strict';

const path = require('path');
const { serve, launch, openPage, waitUntil, pictureFill, fail } = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const [webDir] = process.argv.slice(2);
  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  try {
    const prepare = (page) => page.setViewport({ width: 800, height: 600 });
    const { page, console } = await openPage(browser.browser, `${server.url}?from=20`, prepare);
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 60000 });
    await page.mouse.click(320, 240);
    await waitUntil(page, console, 'window.dunesState.playing', 300000);
    const [fullWidth, fullHeight] = await page.evaluate(() => Module.canvasSize());
    const full = { width: fullWidth, height: fullHeight };
    await page.evaluate(() => { const until = performance.now() + 3000; while (performance.now() < until) {} });
    const looks = [];
    for (let i = 0; i < 60; i++) {
      looks.push(await pictureFill(page));
      await sleep(250);
    }
    const sizes = [...new Set(looks.map((look) => `${look.width} x ${look.height}`))];
    process.stdout.write(`full size ${full.width} x ${full.height}; while playing ${sizes.join(', ')}; the least ` +
                         `lit share of the top right quarter ${Math.min(...looks.map((l) => l.lit)).toFixed(3)}\n`);
    if (!looks.some((look) => look.height < full.height)) fail('the step-down never drew smaller');
    for (const look of looks) {
      if (look.lit < 0.9)
        fail(`at ${look.width} x ${look.height} the canvas's top right quarter is ${(100 * (1 - look.lit)).toFixed(0)} % ` +
             'black: the picture does not fill the canvas');
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
