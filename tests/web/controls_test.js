// The control bar for every hand, read from the browser's accessibility
// tree as a screen reader reads it: the timeline is a focusable slider with
// a label and a value that names the time, the length and the scene ("0:47
// of 1:56, Petal"), moved by its arrow keys, Page Up and Down and Home; the
// volume is a labelled slider that answers its own arrows (the show does
// not seek); the mute button says whether it is pressed and what a press
// does, and Space on it mutes while the show plays on; a focused control
// shows a ring.
//
//   node controls_test.js WEB_DIR
//
// BROWSER=firefox drives Firefox.

'use strict';

const path = require('path');
const { browserName, serve, launch, openPage, waitUntil, fail } = require('./browser');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The node of the accessibility tree with this role and name.
function findNode(node, role, name) {
  if (!node) return null;
  if (node.role === role && (name === undefined || node.name === name)) return node;
  for (const child of node.children || []) {
    const found = findNode(child, role, name);
    if (found) return found;
  }
  return null;
}

(async () => {
  const [webDir] = process.argv.slice(2);
  const server = await serve(path.resolve(webDir));
  const browser = await launch();
  const lines = [];
  try {
    const { page, console } = await openPage(browser.browser, `${server.url}?t=47`);
    await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                               { timeout: 120000 });
    await page.mouse.click(320, 200);
    await waitUntil(page, console, 'window.dunesState.playing && window.dunesState.time > 47.5', 300000);
    const facts = await page.evaluate(() => window.dunesFacts);
    const clock = (seconds) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds) % 60).padStart(2, '0')}`;
    const sceneAt = (seconds) => facts.scenes.filter((scene) => scene.seconds <= seconds).pop().name;
    // What the tree says of the controls now (the bar shown: a faded bar
    // is still there for the keys, but the pointer brings it back).
    // Firefox's driver offers no accessibility tree: there the controls'
    // roles, names, values and states are read where its tree takes them
    // from (the elements' own roles and their ARIA attributes).
    const domTree = () => page.evaluate(() => {
      const node = (element) => ({
        role: element.getAttribute('role') || (element.type === 'range' ? 'slider' : element.localName),
        name: element.getAttribute('aria-label'),
        value: Number(element.getAttribute('aria-valuenow') ?? element.value),
        valuemin: Number(element.getAttribute('aria-valuemin') ?? element.min),
        valuemax: Number(element.getAttribute('aria-valuemax') ?? element.max),
        valuetext: element.getAttribute('aria-valuetext') || undefined,
        pressed: element.hasAttribute('aria-pressed') ? element.getAttribute('aria-pressed') === 'true' : undefined,
      });
      return { children: [...document.querySelectorAll('#controls [role], #controls button, #controls input')]
        .filter((element) => element.getClientRects().length > 0).map(node) };
    });
    const tree = async () => {
      await page.mouse.move(300, 300);
      const root = browserName === 'firefox' ? await domTree()
        : await page.accessibility.snapshot({ interestingOnly: true });
      return { timeline: findNode(root, 'slider', 'timeline'), volume: findNode(root, 'slider', 'volume'),
               mute: findNode(root, 'button', 'mute') || findNode(root, 'button', 'unmute') ||
                     findNode(root, 'togglebutton', 'mute') || findNode(root, 'togglebutton', 'unmute') };
    };
    const shown = async () => page.evaluate(() => window.dunesState.time);
    // Chromium's debugging protocol hands the tree's value text over empty
    // (a slider's aria-valuetext included): then it is read where the tree
    // takes it from.
    const valueText = async (node) => node.valuetext ||
      page.evaluate(() => document.getElementById('timeline').getAttribute('aria-valuetext'));

    let controls = await tree();
    if (!controls.timeline) fail('the accessibility tree has no slider named "timeline"');
    if (!controls.volume) fail('the accessibility tree has no slider named "volume"');
    if (!controls.mute) fail('the accessibility tree has no mute button');
    let time = await shown();
    const spoken = await valueText(controls.timeline);
    if (Math.abs(controls.timeline.value - time) > 1.5 || controls.timeline.valuemin !== 0 ||
        controls.timeline.valuemax !== Math.floor(facts.showEndSeconds))
      fail(`at ${time.toFixed(2)} s the timeline's value is ${controls.timeline.value} from ` +
           `${controls.timeline.valuemin} to ${controls.timeline.valuemax}`);
    const said = /^(\d+:\d\d) of (\d+:\d\d), (\w+)$/.exec(spoken || '');
    if (!said) fail(`the timeline says "${spoken}", not "M:SS of M:SS, Scene"`);
    if (said[2] !== clock(facts.showEndSeconds) || said[3] !== sceneAt(time))
      fail(`at ${time.toFixed(2)} s the timeline says "${spoken}"`);
    if (controls.mute.name !== 'mute' || controls.mute.pressed === true)
      fail(`unmuted, the mute button is "${controls.mute.name}", pressed ${controls.mute.pressed}`);
    lines.push(`the timeline: "${spoken}"; the volume slider; the "${controls.mute.name}" button, not pressed`);

    // The timeline's own keys, focused by Tab as a keyboard user would.
    await page.evaluate(() => document.body.focus());
    for (let tabs = 0; tabs < 12; tabs++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement && document.activeElement.id === 'timeline')) break;
    }
    if (!await page.evaluate(() => document.activeElement && document.activeElement.id === 'timeline'))
      fail('Tab never reaches the timeline');
    const ring = await page.evaluate(() => getComputedStyle(document.getElementById('timeline-track')).outlineStyle);
    if (ring === 'none') fail('the focused timeline shows no ring');
    const steps = [
      ['ArrowRight', (before) => before + 5],
      ['ArrowLeft', (before) => before - 5],
      ['PageDown', (before) => facts.scenes.find((scene) => scene.seconds > before + 0.5).seconds],
      ['Home', () => 0],
    ];
    for (const [key, expected] of steps) {
      time = await shown();
      const target = expected(time);
      await page.keyboard.press(key);
      await page.waitForFunction((target) => Math.abs(window.dunesState.time - target) < 1, { timeout: 30000 }, target)
        .catch(async () => fail(`${key} on the timeline at ${time.toFixed(2)} s went to ${(await shown()).toFixed(2)} s, ` +
                                `not ${target.toFixed(2)} s`));
      const now = await page.evaluate(() => Number(document.getElementById('timeline').getAttribute('aria-valuenow')));
      if (Math.abs(now - target) > 1.5) fail(`after ${key} the timeline's value is ${now}, not ${target.toFixed(0)}`);
      lines.push(`${key} on the timeline: ${time.toFixed(2)} s to ${(await shown()).toFixed(2)} s`);
    }

    // The volume slider's own arrows: the volume moves, the show does not
    // seek.
    await page.focus('#volume');
    time = await shown();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await sleep(300);
    const volume = await page.evaluate(() => window.dunesState.volume);
    const after = await shown();
    if (!(volume < 1)) fail(`the volume slider's left arrow left the volume at ${volume}`);
    if (after < time - 0.5) fail(`the volume slider's left arrow sought from ${time.toFixed(2)} s to ${after.toFixed(2)} s`);
    lines.push(`the volume slider's left arrow, twice: volume ${volume}, no seek`);

    // Space on the focused mute button presses it: muted, and the show
    // plays on.
    await page.focus('#mute');
    await page.keyboard.press(' '); // Space, as Firefox's driver too knows it
    await page.waitForFunction(() => window.dunesState.muted, { timeout: 10000 })
      .catch(() => fail('Space on the focused mute button did not mute'));
    await sleep(500);
    if (await page.evaluate(() => window.dunesState.paused)) fail('Space on the mute button paused the show');
    controls = await tree();
    if (controls.mute.name !== 'unmute' || controls.mute.pressed !== true)
      fail(`muted, the mute button is "${controls.mute.name}", pressed ${controls.mute.pressed}`);
    lines.push(`Space on the mute button: muted, the show plays on; the button "${controls.mute.name}", pressed`);
    process.stdout.write(lines.join('\n') + '\n');
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
