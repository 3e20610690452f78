// Frames a second of each scene: the page in headless Chromium (SwiftShader)
// against the desktop program (llvmpipe), both at 640 x 360, in one run,
// taking turns scene by scene. Run by scripts/web_bench.sh:
//
//   node tests/web/browser_bench.js --page DIR --desktop BUILD/lumivane --texts DIR [--seconds S]
//
// Each side opens the show paused on the scene's frame and draws that frame
// again and again for S seconds (--paused --bench S, without vsync), so both
// time the same picture; the table gives the frames a second of each and
// the page's share of the desktop's rate.
"use strict";
const { execFileSync } = require("child_process");
const driver = require("./page_driver");

const args = { seconds: "5" };
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["page", "desktop", "texts"]) {
  if (!args[name]) {
    console.error(`browser_bench: --${name} is missing (usage: --page DIR --desktop PROGRAM --texts DIR [--seconds S])`);
    process.exit(2);
  }
}
const seconds = Number(args.seconds);

// The scenes of the show's benchmark (docs/performance.md), at moments
// without a colour split.
const SCENES = [
  ["titles", 15], ["laser", 40], ["scroller", 75], ["head", 112], ["hand", 121.5],
  ["voxel", 182], ["cylinders", 199], ["end screen", 221],
];

const benchLine = /lumivane: bench: (\d+) frames in ([\d.]+) s/;
const rate = (m) => Number(m[1]) / Number(m[2]);

function desktopRate(t) {
  const out = execFileSync(args.desktop, ["--window", "--size", `${driver.WIDTH}x${driver.HEIGHT}`, "--from", String(t),
    "--paused", "--bench", String(seconds)], {
    cwd: args.texts, encoding: "utf8",
    env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
  });
  const m = benchLine.exec(out);
  if (!m) throw new Error(`the desktop program printed no bench line: ${out.trim()}`);
  return rate(m);
}

async function pageRate(browser, base, t) {
  let line = null;
  const page = await driver.openShow(browser, base, `t=${t}&pause=1&vsync=0&bench=${seconds}`, (type, text) => {
    const m = benchLine.exec(text);
    if (m) line = m;
  });
  await page.waitForFunction(() => document.title.startsWith("Lumivane (ended"), null, { timeout: 300000 });
  await page.close();
  if (!line) throw new Error("the page printed no bench line");
  return rate(line);
}

(async () => {
  const server = await driver.serve(args.page);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await driver.launchBrowser();
  console.log(`| Scene (time) | desktop, frames a second | browser, frames a second | browser / desktop |`);
  console.log(`|---|---|---|---|`);
  for (const [name, t] of SCENES) {
    const desktop = desktopRate(t);
    const page = await pageRate(browser, base, t);
    console.log(`| ${name} (${t} s) | ${desktop.toFixed(1)} | ${page.toFixed(1)} | ${(page / desktop).toFixed(2)} |`);
  }
  await browser.close();
  server.close();
})().catch((e) => { console.error(`browser_bench: ${e.message}`); process.exit(1); });
