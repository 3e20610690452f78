// What the browser tests and the browser benchmark share: a file server for
// the page on 127.0.0.1, Debian's Chromium started headless with
// SwiftShader (through playwright-core), and the page opened and started
// as a viewer starts it.
"use strict";
const { chromium } = require("playwright-core");
const fs = require("fs");
const http = require("http");
const path = require("path");

const WIDTH = 640, HEIGHT = 360;

// Serves `root` on a free port of 127.0.0.1.
function serve(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png" };
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(decodeURIComponent(req.url.split("?")[0])).replace(/^(\.\.[/\\])+/, ""));
    const target = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
    fs.readFile(target, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(target)] || "application/octet-stream" });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Sound starts without a gesture here, so a test needs no real click for it.
function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.LUMIVANE_CHROMIUM || "/usr/bin/chromium",
    args: ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=no-user-gesture-required"],
  });
}

// Opens the page at WIDTH x HEIGHT with the URL's parameters, starts the
// show with the Start button and returns the page. `onConsole(type, text)`
// hears the page's console and its uncaught errors (type "pageerror").
async function openShow(browser, base, query, onConsole) {
  const page = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT } });
  page.on("console", (m) => onConsole(m.type(), m.text()));
  page.on("pageerror", (e) => onConsole("pageerror", String(e)));
  await page.goto(`${base}/?size=${WIDTH}x${HEIGHT}&${query}`);
  await page.waitForFunction(() => !document.getElementById("go").disabled, null, { timeout: 120000 });
  await page.click("#go");
  await page.waitForFunction(() => typeof Module._lumivane_show_time === "function", null, { timeout: 30000 });
  return page;
}

const showTime = (page) => page.evaluate(() => Module._lumivane_show_time());

// Waits until the show has opened at t: loaded, and the jump there done.
async function arrived(page, t) {
  await page.waitForFunction((target) => !Module._lumivane_loading() && Module._lumivane_show_time() >= target,
    t, { timeout: 240000, polling: 100 });
}

module.exports = { WIDTH, HEIGHT, serve, launchBrowser, openShow, showTime, arrived };
