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

// Chromium in a profile of its own, removed by close().
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dunes-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, `--user-data-dir=${profile}`],
    defaultViewport: { width: 640, height: 480 },
    protocolTimeout: 600000,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new tab whose console lines (with their type) and page errors collect
// in the returned list.
async function openPage(browser, url) {
  const page = await browser.newPage();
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
async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    return Array.from(context.getImageData(0, 0, copy.width, copy.height).data);
  });
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4) {
    rgb[o++] = rgba[i];
    rgb[o++] = rgba[i + 1];
    rgb[o++] = rgba[i + 2];
  }
  return rgb;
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

module.exports = { serve, launch, openPage, waitUntil, glErrors, canvasRgb, fail };
