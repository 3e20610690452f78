// The show's page in a real browser: Debian's Chromium, headless, drawing
// with SwiftShader, driven through playwright-core. Run by
// scripts/web_test.sh, which builds the page and installs what this needs:
//
//   node tests/web/browser_test.js --page DIR --desktop BUILD/lumivane --texts DIR --out DIR
//
// --texts is the folder the desktop program runs in: its laser.txt and
// scroller.txt are the ones built into the page.
//
// Each check prints "ok NAME: ..." or "FAIL NAME: ...", and the run ends with
// "N passed, N failed" (exit code 1 when any failed).
//
// Pictures: the page opens paused on the frame at t= (pause=1) and its
// canvas is compared with the desktop program's capture of the same frame
// at the same size. Both run the same frames up to that moment (a jump steps
// the show as a 60 fps capture does), so what differs is how two software
// renderers (SwiftShader here, llvmpipe there) round and filter, and what
// changes on every frame even while paused (the laser's flicker, the grid's
// flash with the sound heard). The limits are the measured differences
// with room to spare (docs/web.md); a wrong scene, a missing layer or a
// picture one frame off is outside them.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const driver = require("./page_driver");
const { WIDTH, HEIGHT, showTime, arrived } = driver;

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["page", "desktop", "texts", "out"]) {
  if (!args[name]) {
    console.error(`browser_test: --${name} is missing (usage: --page DIR --desktop PROGRAM --texts DIR --out DIR)`);
    process.exit(2);
  }
}

// One moment of each kind of scene, and how far the page's picture may be
// from the desktop's: the mean and the 99th percentile, over all pixels, of
// the largest of the three channels' differences (0..255).
const MOMENTS = [
  { name: "titles", t: 15, mean: 1.5, p99: 8 },
  { name: "laser", t: 40, mean: 3, p99: 40 },
  { name: "scroller", t: 75, mean: 3, p99: 40 },
  { name: "head shot", t: 112, mean: 1.5, p99: 8 },
  { name: "voxel cloud", t: 182, mean: 1.5, p99: 10 },
  { name: "end screen", t: 221, mean: 1.5, p99: 8 },
];
const SOUND_AT = 75;  // the scroller: drums and bass
const SOUND_SECONDS = 3;

fs.mkdirSync(args.out, { recursive: true });
let passed = 0, failed = 0;
function report(ok, name, detail) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok" : "FAIL"} ${name}: ${detail}`);
}

// --- The desktop's side ------------------------------------------------------

// The desktop program's capture of a span, kept in the output folder while
// the program is older than it.
function desktopCapture(name, captureArgs) {
  const dir = path.join(args.out, "desktop", name);
  const done = path.join(dir, "frames.csv");
  if (fs.existsSync(done) && fs.statSync(done).mtimeMs > fs.statSync(args.desktop).mtimeMs) return dir;
  fs.rmSync(dir, { recursive: true, force: true });
  execFileSync(args.desktop, ["--capture", dir, ...captureArgs], {
    cwd: args.texts,
    env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
    stdio: ["ignore", "ignore", "inherit"],
  });
  return dir;
}

// A 60 fps capture's frames from `from` to `to`: [{ time, file }], each
// frame's time being the show time its frame started from (frames.csv).
function desktopFrames(from, to) {
  const dir = desktopCapture(`t${from}-${to}`, ["--size", `${WIDTH}x${HEIGHT}`, "--from", String(from), "--to", String(to)]);
  return fs.readFileSync(path.join(dir, "frames.csv"), "utf8").trim().split("\n").slice(1).map((line) => {
    const [, time, file] = line.split(",");
    return { time: Number(time), file: path.join(dir, file) };
  });
}

// The desktop's picture of the frame the page opens on at t. A jump steps
// the show until its time reaches t and the page draws that state; in a
// capture that state is the frame that starts from the last time before t.
function desktopFrameOpenedAt(t) {
  const before = desktopFrames(Math.max(0, t - 0.04), t).filter((f) => f.time < t);
  return fs.readFileSync(before[before.length - 1].file);
}

// The desktop's sound from `from` for `seconds`, as mono floats, and the show
// time of its first sample (the capture's first frame starts there).
function desktopSound(from, seconds) {
  const fps = 10;
  const dir = desktopCapture(`sound${from}`, ["--size", "64x36", "--fps", String(fps), "--from", String(from),
    "--to", String(from + seconds)]);
  const csv = fs.readFileSync(path.join(dir, "frames.csv"), "utf8").trim().split("\n");
  const start = Number(csv[1].split(",")[1]) - 1 / fps;
  const wav = fs.readFileSync(path.join(dir, "audio.wav"));
  const rate = wav.readUInt32LE(24), channels = wav.readUInt16LE(22);
  let offset = 12;  // the chunks after "RIFF....WAVE"
  while (wav.toString("latin1", offset, offset + 4) !== "data") offset += 8 + wav.readUInt32LE(offset + 4);
  const bytes = wav.readUInt32LE(offset + 4), data = offset + 8;
  const frames = bytes / (2 * channels);
  const mono = new Float32Array(frames);
  for (let i = 0; i < frames; i++) {
    let sum = 0;
    for (let c = 0; c < channels; c++) sum += wav.readInt16LE(data + 2 * (i * channels + c)) / 32768;
    mono[i] = sum / channels;
  }
  return { samples: mono, rate, start };
}

// --- Sound analysis, the same on both sides ----------------------------------

// Octave bands from 31 Hz up: the loudest says where the music's energy is.
const BAND_EDGES = [22, 44, 88, 177, 355, 710, 1420, 2840, 5680, 11360, 22000];
const BAND_NAMES = ["31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"];

function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) { [re[i], re[j]] = [re[j], re[i]]; [im[i], im[j]] = [im[j], im[i]]; }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const angle = -2 * Math.PI / len;
    for (let i = 0; i < n; i += len) {
      for (let k = 0; k < len / 2; k++) {
        const wr = Math.cos(angle * k), wi = Math.sin(angle * k);
        const xr = re[i + k + len / 2] * wr - im[i + k + len / 2] * wi;
        const xi = re[i + k + len / 2] * wi + im[i + k + len / 2] * wr;
        re[i + k + len / 2] = re[i + k] - xr; im[i + k + len / 2] = im[i + k] - xi;
        re[i + k] += xr; im[i + k] += xi;
      }
    }
  }
}

// Level (dB of the RMS against full scale) and each band's share of the
// power (dB) of a stretch of mono samples.
function analyse(samples, rate) {
  const N = 4096;
  const bands = new Float64Array(BAND_NAMES.length);
  let power = 0;
  for (const s of samples) power += s * s;
  for (let at = 0; at + N <= samples.length; at += N / 2) {
    const re = new Float64Array(N), im = new Float64Array(N);
    for (let i = 0; i < N; i++) re[i] = samples[at + i] * (0.5 - 0.5 * Math.cos(2 * Math.PI * i / N));
    fft(re, im);
    for (let k = 1; k < N / 2; k++) {
      const f = k * rate / N;
      const b = BAND_EDGES.findIndex((edge, i) => i + 1 < BAND_EDGES.length && f >= edge && f < BAND_EDGES[i + 1]);
      if (b >= 0) bands[b] += re[k] * re[k] + im[k] * im[k];
    }
  }
  const total = bands.reduce((a, b) => a + b, 0) || 1;
  return {
    level: 10 * Math.log10(power / samples.length + 1e-12),
    shares: Array.from(bands, (b) => 10 * Math.log10(b / total + 1e-12)),
  };
}
const loudest = (shares) => shares.indexOf(Math.max(...shares));

// --- The browser's side ------------------------------------------------------

const consoleErrors = [];
const openShow = (browser, base, query) => driver.openShow(browser, base, query, (type, text) => {
  if (type === "error" || type === "pageerror") consoleErrors.push(`${query}: ${text}`);
});

async function canvasShot(page) {
  const box = await page.locator("#canvas").boundingBox();
  return page.screenshot({ clip: { x: box.x, y: box.y, width: WIDTH, height: HEIGHT } });
}

// Differences between two PNG pictures, decoded in the browser (which has
// PNG decoding at hand): the mean and 99th percentile of each pixel's
// largest channel difference, and the mean brightness of each.
async function compare(lab, a, b) {
  return lab.evaluate(async ([a64, b64]) => {
    async function pixels(b64) {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
        { colorSpaceConversion: "none", premultiplyAlpha: "none" });
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
      c.drawImage(bitmap, 0, 0);
      return c.getImageData(0, 0, bitmap.width, bitmap.height);
    }
    const [pa, pb] = [await pixels(a64), await pixels(b64)];
    if (pa.width !== pb.width || pa.height !== pb.height)
      return { error: `sizes ${pa.width}x${pa.height} and ${pb.width}x${pb.height}` };
    const histogram = new Array(256).fill(0);
    let sum = 0, brightA = 0, brightB = 0;
    const n = pa.width * pa.height;
    for (let i = 0; i < n; i++) {
      let d = 0;
      for (let c = 0; c < 3; c++) {
        d = Math.max(d, Math.abs(pa.data[4 * i + c] - pb.data[4 * i + c]));
        brightA += pa.data[4 * i + c]; brightB += pb.data[4 * i + c];
      }
      histogram[d]++; sum += d;
    }
    let p99 = 0;
    for (let seen = 0; p99 < 256 && (seen += histogram[p99]) < 0.99 * n; p99++) {}
    return { mean: sum / n, p99, brightA: brightA / (3 * n), brightB: brightB / (3 * n) };
  }, [a.toString("base64"), b.toString("base64")]);
}

const fmt = (s) => `mean ${s.mean.toFixed(2)}, p99 ${s.p99} (page brightness ${s.brightA.toFixed(1)}, desktop ${s.brightB.toFixed(1)})`;

// --- The checks ---------------------------------------------------------------

async function checkStart(browser, base, lab) {
  // From the start: the loading screen, then the titles with time running.
  const page = await openShow(browser, base, "");
  await page.waitForFunction(() => Module._lumivane_loading() === 1, null, { timeout: 60000, polling: 20 });
  const loadingShot = await canvasShot(page);
  fs.writeFileSync(path.join(args.out, "page-loading.png"), loadingShot);
  // The loader picture under its row of pips, as the desktop's first frame
  // that shows it. How many pips are lit depends on how far loading got:
  // they cover under 1 % of the picture, so the 99th percentile holds the
  // picture to the desktop's and the mean leaves room for the pips.
  const frames = desktopFrames(0, 0.02);
  let loaderFrame = null;
  for (const f of frames) {
    const s = await compare(lab, fs.readFileSync(f.file), fs.readFileSync(f.file));
    if (s.brightA > 1) { loaderFrame = f; break; }
  }
  if (!loaderFrame) {
    report(false, "loading screen", "no desktop frame shows the loader picture");
  } else {
    const loading = await compare(lab, loadingShot, fs.readFileSync(loaderFrame.file));
    report(!loading.error && loading.mean <= 4 && loading.p99 <= 8, "loading screen",
      loading.error || `${fmt(loading)}; limits mean 4, p99 8`);
  }

  // The first title fading in, playing; P holds it still for the picture,
  // which is compared with the desktop's frame nearest the page's time (the
  // fade moves little in a frame).
  await page.waitForFunction(() => Module._lumivane_show_time() > 5.5, null, { timeout: 120000, polling: 50 });
  await page.keyboard.press("p");
  await page.waitForTimeout(500);
  const shownAt = await showTime(page);
  const titleShot = await canvasShot(page);
  await page.close();
  fs.writeFileSync(path.join(args.out, "page-title-playing.png"), titleShot);
  const near = desktopFrames(5.5, 7).reduce((a, b) => Math.abs(b.time - shownAt) < Math.abs(a.time - shownAt) ? b : a);
  const titles = await compare(lab, titleShot, fs.readFileSync(near.file));
  report(!titles.error && titles.brightA > 3 && titles.mean <= 2 && titles.p99 <= 16,
    `title picture playing, at ${shownAt.toFixed(2)} s`, titles.error || `${fmt(titles)}; limits mean 2, p99 16`);
}

async function checkMoment(browser, base, lab, m) {
  const page = await openShow(browser, base, `t=${m.t}&pause=1`);
  await arrived(page, m.t);
  await page.waitForTimeout(500);  // a few paused frames: the same picture, drawn again
  const shot = await canvasShot(page);
  const file = `page-${m.name.replace(/ /g, "-")}.png`;
  fs.writeFileSync(path.join(args.out, file), shot);
  const s = await compare(lab, shot, desktopFrameOpenedAt(m.t));
  const ok = !s.error && s.mean <= m.mean && s.p99 <= m.p99;
  report(ok, `picture at ${m.t} s (${m.name})`, s.error || `${fmt(s)}; limits mean ${m.mean}, p99 ${m.p99}; ${file}`);
  await page.close();
}

async function checkSound(browser, base) {
  const page = await openShow(browser, base, `t=${SOUND_AT}`);
  await arrived(page, SOUND_AT);
  // What SDL hands the browser's audio, through an analyser beside the speakers.
  const heard = await page.evaluate(async (seconds) => {
    const sdl = Module.SDL2;
    if (!sdl || !sdl.audioContext || !sdl.audio || !sdl.audio.scriptProcessorNode) return { error: "no SDL audio node" };
    const analyser = sdl.audioContext.createAnalyser();
    analyser.fftSize = 4096;
    sdl.audio.scriptProcessorNode.connect(analyser);
    const block = new Float32Array(analyser.fftSize);
    const samples = [];
    const from = Module._lumivane_show_time();
    const end = performance.now() + seconds * 1000;
    // Consecutive blocks of the analyser's window; what falls between two
    // reads is left out, which an average over seconds can afford.
    while (performance.now() < end) {
      await new Promise((r) => setTimeout(r, 1000 * analyser.fftSize / sdl.audioContext.sampleRate));
      analyser.getFloatTimeDomainData(block);
      samples.push(...block);
    }
    return { samples, rate: sdl.audioContext.sampleRate, from, to: Module._lumivane_show_time(),
             state: sdl.audioContext.state };
  }, SOUND_SECONDS);
  await page.close();
  if (heard.error) return report(false, "sound", heard.error);
  const page_ = analyse(Float32Array.from(heard.samples), heard.rate);
  const desk = desktopSound(SOUND_AT, SOUND_SECONDS + 4);
  const a = Math.max(0, Math.round((heard.from - desk.start) * desk.rate));
  const b = Math.min(desk.samples.length, Math.round((heard.to - desk.start) * desk.rate));
  const desktop = analyse(desk.samples.subarray(a, b), desk.rate);
  const levelGap = Math.abs(page_.level - desktop.level);
  const pl = loudest(page_.shares), dl = loudest(desktop.shares);
  const shares = (s) => s.map((v, i) => `${BAND_NAMES[i]} ${v.toFixed(0)}`).join(", ");
  report(heard.state === "running" && levelGap <= 3 && pl === dl, `sound from ${heard.from.toFixed(1)} to ${heard.to.toFixed(1)} s`,
    `audio ${heard.state}; level ${page_.level.toFixed(1)} dB against the desktop's ${desktop.level.toFixed(1)} (limit 3 dB apart); ` +
    `loudest band ${BAND_NAMES[pl]} Hz against ${BAND_NAMES[dl]} Hz; page bands (dB of the whole) ${shares(page_.shares)}; ` +
    `desktop ${shares(desktop.shares)}`);
}

async function checkKeys(browser, base) {
  const page = await openShow(browser, base, "t=60");
  await arrived(page, 60);
  const rate = async (ms) => {
    const t0 = await showTime(page), w0 = Date.now();
    await page.waitForTimeout(ms);
    return ((await showTime(page)) - t0) / ((Date.now() - w0) / 1000);
  };
  const normal = await rate(1500);
  await page.keyboard.down("Space");
  const fast = await rate(2000);
  await page.keyboard.up("Space");
  report(fast > 2.5 && fast > 2 * normal, "Space fast-forwards",
    `show seconds a second: ${normal.toFixed(2)} playing, ${fast.toFixed(2)} with Space held`);

  await page.keyboard.press("p");
  await page.waitForTimeout(300);
  const paused = await rate(1500);
  await page.keyboard.press("p");
  await page.waitForTimeout(300);
  const resumed = await rate(1500);
  report(Math.abs(paused) < 0.02 && resumed > 0.5, "P pauses and plays",
    `show seconds a second: ${paused.toFixed(3)} paused, ${resumed.toFixed(2)} after P again`);

  const before = await showTime(page);
  await page.keyboard.press("PageDown");
  let after = before;
  try {
    await page.waitForFunction((t) => Module._lumivane_show_time() >= t + 9.5, before, { timeout: 60000, polling: 100 });
    after = await showTime(page);
  } catch (e) { after = await showTime(page); }
  report(after - before >= 9.5 && after - before < 13, "Page Down jumps 10 s", `from ${before.toFixed(1)} to ${after.toFixed(1)} s`);

  await page.keyboard.press("Escape");
  let ended = "";
  try {
    await page.waitForFunction(() => document.title.startsWith("Lumivane (ended"), null, { timeout: 30000 });
    ended = await page.title();
  } catch (e) { ended = "the show did not end"; }
  const shown = await page.evaluate(() => !document.getElementById("ended").hidden &&
    document.getElementById("endText").textContent);
  report(ended === "Lumivane (ended 0)" && shown === "The show has ended.", "Escape ends the show",
    `title "${ended}", page says "${shown}"`);
  await page.close();
}

(async () => {
  const server = await driver.serve(args.page);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await driver.launchBrowser();
  const lab = await browser.newPage();
  await lab.goto(`${base}/setup_picture.png`);  // an origin for the comparisons
  const checks = [
    ["start", () => checkStart(browser, base, lab)],
    ...MOMENTS.map((m) => [m.name, () => checkMoment(browser, base, lab, m)]),
    ["sound", () => checkSound(browser, base)],
    ["keys", () => checkKeys(browser, base)],
  ];
  for (const [name, run] of checks) {
    try { await run(); } catch (e) { report(false, name, String(e).split("\n")[0]); }
  }
  report(consoleErrors.length === 0, "console", consoleErrors.length ? consoleErrors.join(" | ") : "no errors");
  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
