// What the web tests share: a static file server for the browser build's
// output folder (on a free port of the loopback address), Debian's Chromium
// started headless with software WebGL (SwiftShader) in a fresh profile, and
// the page's console gathered for checks.

'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

// Serves dir as any static server would; resolves to { url, close }.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

const chromiumFlags = [
  '--headless=new', '--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows', '--window-size=640,480',
];

// The browser the tests drive: BROWSER=firefox for Debian's firefox-esr,
// Chromium otherwise.
const browserName = process.env.BROWSER === 'firefox' ? 'firefox' : 'chromium';

// Firefox's preferences: WebGL on a software renderer (Mesa's llvmpipe
// under the tests' virtual display), sound without a gesture's wait, no
// first-run pages.
const firefoxPrefs = {
  'webgl.disable-fail-if-major-performance-caveat': true,
  'webgl.force-enabled': true,
  'media.autoplay.default': 0,
  'media.autoplay.block-webaudio': false,
  'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
};

// The browser in a profile of its own, removed by close(). Chromium runs
// headless with SwiftShader's WebGL. Firefox headless offers no WebGL
// here: it runs headed, on the display the test was started under
// (tests/support/on_virtual_display.sh). options.noWebGl switches WebGL
// off (Firefox then runs headless).
async function launch(options = {}) {
  if (browserName === 'firefox') {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: !!options.noWebGl,
      extraPrefsFirefox: options.noWebGl ? { ...firefoxPrefs, 'webgl.force-enabled': false, 'webgl.disabled': true }
        : firefoxPrefs,
      defaultViewport: { width: 640, height: 480 },
      protocolTimeout: 600000,
    });
    return { browser, name: browserName, close: () => browser.close() };
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dunes-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, `--user-data-dir=${profile}`, ...(options.noWebGl ? ['--disable-webgl'] : [])],
    defaultViewport: { width: 640, height: 480 },
    protocolTimeout: 600000,
  });
  return {
    browser,
    name: browserName,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new tab whose console lines (with their type) and page errors collect
// in the returned list.
// prepare(page), when given, runs before the page loads.
async function openPage(browser, url, prepare) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  const console = [];
  page.on('console', (message) => console.push({ type: message.type(), text: message.text(), at: Date.now() }));
  page.on('pageerror', (error) => console.push({ type: 'pageerror', text: String(error), at: Date.now() }));
  await page.goto(url, { waitUntil: 'load' });
  return { page, console };
}

// Console lines that tell of a GL error or a failure of the page.
function glErrors(console) {
  return console.filter((line) => line.type === 'pageerror' ||
    /GL_INVALID|INVALID_ENUM|INVALID_VALUE|INVALID_OPERATION|WebGL:|GL ERROR|Aborted|RuntimeError/i.test(line.text));
}

// The canvas as RGB bytes, top row first (the page keeps its pixels).
// They travel as base64: Firefox's driver fails on an array of millions
// of numbers (a 1280 x 960 canvas), with a misleading error.
async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
    const rgb = new Uint8Array(rgba.length / 4 * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4) {
      rgb[o++] = rgba[i];
      rgb[o++] = rgba[i + 1];
      rgb[o++] = rgba[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The canvas's size, and the share of the top right quarter of its
// backing store that is not black (read in one go: the step-down may
// resize the canvas between two looks).
function pictureFill(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const width = canvas.width, height = canvas.height;
    const copy = document.createElement('canvas');
    copy.width = width;
    copy.height = height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const quarter = context.getImageData(width >> 1, 0, width - (width >> 1), height >> 1).data;
    let lit = 0;
    for (let i = 0; i < quarter.length; i += 4) {
      if (quarter[i] + quarter[i + 1] + quarter[i + 2] > 0) lit++;
    }
    return { width, height, lit: quarter.length ? lit / (quarter.length / 4) : 0 };
  });
}

// Records the show's sound as a tester would: a recorder worklet of the
// test's own, loaded beside the page's worklet, connected after the show's
// node as the page makes it. Call before the page loads; the recording
// (16-bit frames, as the song's samples come out of the node) grows in the
// page's window.dunesRecording: chunks of samples, the context frame of
// the first, and the context time of the song's first frame. Each node the
// page makes (a run watched again gets one of its own) starts a recording
// of its own there; window.dunesRecordings keeps them all.
async function recordSound(page) {
  await page.evaluateOnNewDocument(() => {
    // Only a page that can have an audio worklet (not the blank first one).
    if (typeof AudioWorklet === 'undefined') return;
    const source = `
      class DunesRecorder extends AudioWorkletProcessor {
        constructor() {
          super();
          this.chunk = new Int16Array(8192);
          this.used = 0;
          this.first = -1;
        }
        process(inputs, outputs) {
          const input = inputs[0];
          const frames = outputs[0][0].length;
          if (this.first < 0) {
            this.first = Math.round(currentTime * sampleRate);
            this.port.postMessage({ first: this.first });
          }
          for (let i = 0; i < frames; i++) {
            for (let c = 0; c < 2; c++) {
              const value = input.length > c ? input[c][i] : 0;
              this.chunk[this.used++] = Math.max(-32768, Math.min(32767, Math.round(value * 32768)));
            }
            if (this.used == this.chunk.length) {
              this.port.postMessage(this.chunk, [this.chunk.buffer]);
              this.chunk = new Int16Array(8192);
              this.used = 0;
            }
          }
          return true;
        }
      }
      registerProcessor('dunes-recorder', DunesRecorder);`;
    // A data: URL: a page opened from disk may not load a blob: one.
    const url = 'data:text/javascript;base64,' + btoa(source);
    window.dunesRecordings = [];
    const addModule = AudioWorklet.prototype.addModule;
    AudioWorklet.prototype.addModule = async function (moduleUrl, options) {
      await addModule.call(this, url);
      return addModule.call(this, moduleUrl, options);
    };
    window.addEventListener('dunes-sound', (event) => {
      const { context, node } = event.detail;
      const recording = window.dunesRecording = { chunks: [], first: -1, songTime: -1, samples: 0 };
      window.dunesRecordings.push(recording);
      const recorder = new AudioWorkletNode(context, 'dunes-recorder', { numberOfInputs: 1, numberOfOutputs: 1,
                                                                         outputChannelCount: [2] });
      recorder.port.onmessage = (message) => {
        if (message.data.first !== undefined) recording.first = message.data.first;
        else {
          recording.chunks.push(message.data);
          recording.samples += message.data.length;
        }
      };
      node.port.addEventListener('message', (message) => {
        if (message.data.firstTime !== undefined) recording.songTime = message.data.firstTime;
      });
      node.connect(recorder);
      recorder.connect(context.destination);
    });
  });
}

// The show's output rate (app/OutputRate.h), which the build hands the tests
// in DUNES_OUTPUT_RATE.
function outputRate() {
  const rate = Number(process.env.DUNES_OUTPUT_RATE);
  if (!(rate > 0)) fail(`DUNES_OUTPUT_RATE is '${process.env.DUNES_OUTPUT_RATE}': run the test through ctest`);
  return rate;
}

// The show's timeline (show/ShowTimeline.h) as the build hands it to the
// tests: the end in seconds, order and row, and the scenes' count.
function showFacts() {
  const facts = {
    endSeconds: Number(process.env.DUNES_SHOW_END_SECONDS),
    endOrder: Number(process.env.DUNES_SHOW_END_ORDER),
    endRow: Number(process.env.DUNES_SHOW_END_ROW),
    sceneCount: Number(process.env.DUNES_SCENE_COUNT),
  };
  if (!(facts.endSeconds > 0) || !(facts.sceneCount > 0) || process.env.DUNES_SHOW_END_SECONDS === undefined)
    fail(`DUNES_SHOW_END_SECONDS is '${process.env.DUNES_SHOW_END_SECONDS}': run the test through ctest`);
  return facts;
}

// frames of the recorded sound from the song's first frame on (fewer when
// fewer were recorded), as stereo 16-bit samples.
async function recordedSong(page, frames) {
  const { first, songTime, samples, rate } = await page.evaluate(() => ({
    first: window.dunesRecording.first, songTime: window.dunesRecording.songTime,
    samples: window.dunesRecording.samples, rate: Module.audioContext.sampleRate }));
  if (rate !== outputRate()) fail(`the page's sound runs at ${rate} Hz, not at the output rate ${outputRate()} Hz`);
  if (first < 0 || songTime < 0) fail('the recorder heard nothing of the show');
  const skip = 2 * (Math.round(songTime * rate) - first);
  const total = Math.max(0, Math.min(2 * frames, samples - skip));
  const out = new Int16Array(total);
  const slice = 1 << 20;
  for (let at = 0; at < total; at += slice) {
    const base64 = await page.evaluate((from, count) => {
      const out = new Int16Array(count);
      let position = 0, filled = 0;
      for (const chunk of window.dunesRecording.chunks) {
        const end = position + chunk.length;
        if (end > from && filled < count) {
          const part = chunk.subarray(Math.max(0, from - position), Math.min(chunk.length, from + count - position));
          out.set(part, filled);
          filled += part.length;
        }
        position = end;
      }
      let text = '';
      const bytes = new Uint8Array(out.buffer);
      for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      return btoa(text);
    }, skip + at, Math.min(slice, total - at));
    const bytes = Buffer.from(base64, 'base64');
    out.set(new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2), at);
  }
  return out;
}

// The samples of a 16-bit WAV file (dunes song's), past its 44-byte header.
function wavSamples(file) {
  const bytes = fs.readFileSync(file);
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
}

// Where two recordings of stereo samples first differ: null when they agree
// over the shorter.
function firstDifference(heard, song) {
  const count = Math.min(heard.length, song.length);
  for (let i = 0; i < count; i++) {
    if (heard[i] !== song[i]) return { frame: i >> 1, heard: heard[i], song: song[i] };
  }
  return null;
}

function fail(message) {
  process.stderr.write(`FAIL: ${message}\n`);
  process.exit(1);
}

// Waits until expression (the page's JavaScript) holds. A page that stops
// short (the program's start failed or it aborted) or a timeout fails the
// test at once, with the page's console to say why.
async function waitUntil(page, console, expression, timeout) {
  const said = () => console.map((line) => line.text).join('\n');
  try {
    await page.waitForFunction(`(${expression}) || window.dunesState.failed`, { timeout });
  } catch (error) {
    fail(`${expression}: not within ${timeout / 1000} s; the console:\n${said()}`);
  }
  if (await page.evaluate(() => window.dunesState.failed)) fail(`${expression}: the page stopped; the console:\n${said()}`);
}

module.exports = { browserName, serve, launch, openPage, waitUntil, glErrors, canvasRgb, pictureFill, outputRate, showFacts, recordSound, recordedSong,
                   wavSamples, firstDifference, fail };
