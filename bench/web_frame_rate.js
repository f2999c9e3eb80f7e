// Frames per second per scene of the browser build in headless Chromium
// (software WebGL: SwiftShader), beside the native build on Mesa llvmpipe
// (bench_capture_speed's captureScene: draw and read back one frame).
//
//   node bench/web_frame_rate.js [--against OTHER_WEB_DIR] [--scene N] WEB_DIR [BENCH_CAPTURE_SPEED] [SECONDS]
//
// WEB_DIR is the browser build's bin folder (build-web/bin). With --against,
// each scene is counted in OTHER_WEB_DIR (another build, say of the commit
// before a change) and then in WEB_DIR, one after the other in the same
// browser, so that both see the same load; the table then has a row for each.
// --scene N counts scene N alone. Each scene is
// played live from a second after its start (?from=), with its sound, and
// the frames the page draws in SECONDS (default 6) of it are counted. The
// machine may be shared: the one-minute load average is printed beside.
// Beside the rate: per frame, the WebGL calls the page made and the bytes
// it uploaded (buffer data and texture images), counted by wrapping every
// method of the WebGL context.
// Run it from the folder with tests/web/node_modules (the repository's).

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');
const { serve, launch, openPage, fail } = require(path.join(__dirname, '..', 'tests', 'web', 'browser'));

// The second each scene starts at, from the facts the build wrote beside
// the page (the show's own timeline).
function sceneStartsOf(webDir) {
  const sandbox = { window: {}, Object };
  vm.runInNewContext(fs.readFileSync(path.join(webDir, 'dunes-facts.js'), 'utf8'), sandbox);
  return sandbox.window.dunesFacts.scenes.map((scene) => scene.seconds);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts every WebGL call in window.dunesGlCount, and the bytes of buffer
// and texture uploads.
function countGlCalls() {
  const count = window.dunesGlCount = { calls: 0, bytes: 0 };
  const uploads = new Set(['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D']);
  const proto = WebGLRenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof descriptor.value !== 'function' || name === 'constructor') continue;
    const original = descriptor.value;
    proto[name] = function (...args) {
      count.calls++;
      if (uploads.has(name)) {
        for (const arg of args) {
          if (arg && typeof arg === 'object' && 'byteLength' in arg) count.bytes += arg.byteLength;
        }
      }
      return original.apply(this, args);
    };
  }
}

async function webFrameRate(browser, url, sceneStarts, scene, seconds) {
  const { page } = await openPage(browser, `${url}?from=${sceneStarts[scene] + 1}`,
                                  (page) => page.evaluateOnNewDocument(countGlCalls));
  await page.waitForFunction(() => document.getElementById('start-text').textContent === 'click to start',
                             { timeout: 60000 });
  await page.mouse.click(320, 240);
  await page.waitForFunction(() => window.dunesState.playing, { timeout: 120000 });
  await sleep(1000);
  const now = () => ({ frames: window.dunesState.frames, at: performance.now(), scene: window.dunesState.scene,
                      calls: window.dunesGlCount.calls, bytes: window.dunesGlCount.bytes });
  const first = await page.evaluate(now);
  await sleep(seconds * 1000);
  const last = await page.evaluate(now);
  await page.close();
  if (last.scene !== scene + 1) fail(`scene ${scene + 1} was over before the count ended`);
  const frames = last.frames - first.frames;
  return { fps: frames / ((last.at - first.at) / 1000), calls: (last.calls - first.calls) / frames,
           bytes: (last.bytes - first.bytes) / frames };
}

function nativeFrameRates(benchmark) {
  if (!benchmark || !fs.existsSync(benchmark)) return [];
  const json = execFileSync(benchmark, ['--benchmark_filter=captureScene', '--benchmark_format=json'],
                            { encoding: 'utf8', maxBuffer: 1 << 26 });
  const rates = [];
  for (const run of JSON.parse(json).benchmarks) {
    const scene = Number(run.name.match(/scene:(\d+)/)[1]);
    const seconds = run.real_time * { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 }[run.time_unit];
    rates[scene] = 1 / seconds;
  }
  return rates;
}

(async () => {
  const args = process.argv.slice(2);
  let otherDir = null;
  let only = null;
  while (args[0] === '--against' || args[0] === '--scene') {
    if (args[0] === '--against') otherDir = args[1];
    else only = Number(args[1]);
    args.splice(0, 2);
  }
  const [webDir, benchmark, secondsText] = args;
  if (!webDir || (otherDir === undefined)) {
    fail('usage: node bench/web_frame_rate.js [--against OTHER_WEB_DIR] [--scene N] WEB_DIR [BENCH_CAPTURE_SPEED] [SECONDS]');
  }
  const seconds = Number(secondsText || 6);
  const sceneStarts = sceneStartsOf(webDir);
  const builds = (otherDir ? [['against', otherDir]] : []).concat([['this', webDir]]);
  const servers = [];
  for (const [, dir] of builds) servers.push(await serve(path.resolve(dir)));
  const chrome = await launch();
  const web = builds.map(() => []);
  try {
    for (let scene = 0; scene < sceneStarts.length; scene++) {
      if (only !== null && scene + 1 !== only) continue;
      for (let b = 0; b < builds.length; b++) {
        web[b][scene] = await webFrameRate(chrome.browser, servers[b].url, sceneStarts, scene, seconds);
        process.stderr.write(`scene ${scene + 1} (${builds[b][0]}): ${web[b][scene].fps.toFixed(1)} frames/s, ` +
                             `${(web[b][scene].bytes / 1024).toFixed(0)} KB a frame in Chromium\n`);
      }
    }
  } finally {
    await chrome.close();
    for (const server of servers) await server.close();
  }
  const webLoad = os.loadavg()[0];
  const native = nativeFrameRates(benchmark);
  const nativeLoad = os.loadavg()[0];
  process.stdout.write('scene  build    Chromium+SwiftShader fps  WebGL calls/frame  KB uploaded/frame  ' +
                       'native llvmpipe fps (draw + read back)\n');
  for (let scene = 0; scene < sceneStarts.length; scene++) {
    if (only !== null && scene + 1 !== only) continue;
    const n = native[scene] === undefined ? '-' : native[scene].toFixed(1);
    for (let b = 0; b < builds.length; b++) {
      const w = web[b][scene];
      process.stdout.write(`${String(scene + 1).padStart(5)}  ${builds[b][0].padEnd(7)}  ${w.fps.toFixed(1).padStart(24)}  ` +
                           `${w.calls.toFixed(0).padStart(17)}  ${(w.bytes / 1024).toFixed(0).padStart(17)}  ` +
                           `${n.padStart(20)}\n`);
    }
  }
  process.stdout.write(`load average: ${webLoad.toFixed(1)} after the browser, ${nativeLoad.toFixed(1)} after the native run\n`);
})().catch((error) => fail(String(error && error.stack || error)));
