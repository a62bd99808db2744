// The browser build in Debian's Chromium, headless: the page loads and draws
// the title screen, a run starts from the keyboard and reaches wave 1, the
// profile outlives a reload, and a song added through the page's file picker
// joins the soundtrack with its key measured. Prints the page's weight and the
// time to its first frame.
//
// Usage: node web/test/web_test.mjs <page folder>   (CHROMIUM overrides /usr/bin/chromium;
// UMBRAKIN_WEB_SHOTS=<folder> keeps a screenshot of each step there)
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const pageDir = path.resolve(process.argv[2] || "build-web/page");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const DATA = "/home/web_user/.local/share/umbrakin";
const VIEW = { width: 1280, height: 720 };

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// --- a plain static server for the page ---------------------------------------
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "max-age=3600" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- a song to add: ten seconds of A minor chords, as a WAV file --------------
function minorSong() {
  const rate = 22050, seconds = 10, n = rate * seconds;
  const data = Buffer.alloc(44 + n * 2);
  const chords = [[57, 60, 64], [53, 57, 60], [55, 59, 62], [57, 60, 64]];  // Am F G Am
  for (let i = 0; i < n; i++) {
    const chord = chords[Math.floor((i / n) * chords.length)];
    let v = 0;
    for (const note of [45, ...chord]) v += Math.sin((2 * Math.PI * 440 * Math.pow(2, (note - 69) / 12) * i) / rate);
    data.writeInt16LE(Math.round((v / 4) * 20000), 44 + i * 2);
  }
  data.write("RIFF", 0); data.writeUInt32LE(36 + n * 2, 4); data.write("WAVE", 8);
  data.write("fmt ", 12); data.writeUInt32LE(16, 16); data.writeUInt16LE(1, 20); data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24); data.writeUInt32LE(rate * 2, 28); data.writeUInt16LE(2, 32); data.writeUInt16LE(16, 34);
  data.write("data", 36); data.writeUInt32LE(n * 2, 40);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "umbrakin-web-")), "Evening in A minor.wav");
  fs.writeFileSync(file, data);
  return file;
}

// --- reading the page ------------------------------------------------------------
async function waitFirstFrame(page) {
  await page.waitForFunction(() => window.umbrFirstFrameAt !== undefined, { timeout: 90000 });
  return page.evaluate(() => window.umbrFirstFrameAt);
}

// What the canvas shows, from a screenshot decoded by the page itself: how
// much of it is lit, the share of pixels near each colour asked about, and a
// coarse 16 x 9 grid of brightness to tell two frames apart.
const shots = process.env.UMBRAKIN_WEB_SHOTS;
async function look(page, name, colours = {}) {
  const { width, height } = page.viewport();
  const shot = await page.screenshot({ encoding: "base64", clip: { x: 0, y: 0, width, height } });
  if (shots) fs.writeFileSync(path.join(shots, `${name}.png`), Buffer.from(shot, "base64"));
  return page.evaluate(async (png, colours) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const near = Object.fromEntries(Object.keys(colours).map((k) => [k, 0]));
    const grid = new Array(16 * 9).fill(0);
    let lit = 0;
    for (let y = 0; y < img.height; y += 2) {
      for (let x = 0; x < img.width; x += 2) {
        const i = (y * img.width + x) * 4, r = px[i], gr = px[i + 1], b = px[i + 2];
        if (r + gr + b > 60) lit++;
        grid[Math.floor((y / img.height) * 9) * 16 + Math.floor((x / img.width) * 16)] += r + gr + b;
        for (const [k, [cr, cg, cb]] of Object.entries(colours))
          if (Math.abs(r - cr) + Math.abs(gr - cg) + Math.abs(b - cb) < 90) near[k]++;
      }
    }
    const samples = (img.width / 2) * (img.height / 2);
    for (const k of Object.keys(near)) near[k] /= samples;
    return { lit: lit / samples, near, grid: grid.map((v) => v / ((samples / 144) * 765)) };
  }, shot, colours);
}
const difference = (a, b) => a.grid.reduce((s, v, i) => s + Math.abs(v - b.grid[i]), 0) / a.grid.length;

async function readData(page, name) {
  return page.evaluate((file) => {
    try {
      return Module.FS.readFile(file, { encoding: "utf8" });
    } catch (e) {
      return null;
    }
  }, `${DATA}/${name}`);
}
const parse = (text) => { try { return JSON.parse(text); } catch (e) { return null; } };
const storageIdle = (page) => page.evaluate(() => Module.umbrStorageIdle());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function press(page, key, times = 1) {
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(key, { delay: 60 });
    await sleep(250);
  }
}

// --- the run -------------------------------------------------------------------------
const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: "new",
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio"],
  defaultViewport: VIEW,
});
const log = [];
try {
  const page = await browser.newPage();
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));

  // Page weight and the first frame, from a cold and then a warm cache.
  const weight = ["index.html", "index.js", "index.wasm", "index.data"].map((f) => fs.statSync(path.join(pageDir, f)).size);
  await page.goto(url);
  const cold = await waitFirstFrame(page);
  await page.reload();
  const warm = await waitFirstFrame(page);
  const mb = (b) => (b / 1048576).toFixed(2);
  console.log(`page: wasm ${mb(weight[2])} MB, data ${mb(weight[3])} MB, js ${mb(weight[1])} MB, html ${mb(weight[0])} MB, ` +
              `total ${mb(weight.reduce((a, b) => a + b))} MB`);
  console.log(`first frame: ${cold.toFixed(0)} ms cold, ${warm.toFixed(0)} ms warm (from navigation)`);
  check(weight.reduce((a, b) => a + b) < 15 * 1048576, "the page weighs under 15 MB");

  // The title screen: drawn, with the title's pink and the menu's orbs.
  await sleep(2500);
  const title = await look(page, "title", { outline: [115, 38, 153], letters: [247, 240, 255] });
  check(title.lit > 0.02, `the title screen is drawn (${(title.lit * 100).toFixed(1)}% lit)`);
  check(title.near.outline > 0.002 && title.near.letters > 0.002,
        `the title's colours are on the canvas (outline ${(title.near.outline * 100).toFixed(2)}%, ` +
        `letters ${(title.near.letters * 100).toFixed(2)}%)`);
  const silent = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
  check(silent === "none", `no sound before the player's first input (audio context: ${silent})`);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, devicePixelRatio]);
  check(canvas[0] === Math.round(VIEW.width * canvas[2]) && canvas[1] === Math.round(VIEW.height * canvas[2]),
        `the canvas fills the page at its pixel ratio (${canvas.join(" x ")})`);

  // The version label opens the history page in a new tab (window.open is
  // watched rather than followed: the test has no network).
  await page.evaluate(() => {
    window.umbrOpened = [];
    window.open = (address, target) => { window.umbrOpened.push([address, target]); return null; };
  });
  await page.mouse.click(40, VIEW.height - 17);
  await sleep(400);
  const opened = await page.evaluate(() => window.umbrOpened);
  check(opened.length === 1 && /^https?:\/\/[^/]+\/portfolio\/games\/umbrakin\/history\/#v/.test(opened[0][0]) && opened[0][1] === "_blank",
        `the version label opens the history in a new tab (${JSON.stringify(opened)})`);

  // Sound waits for the player: the click above is the first input.
  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
  check(audio === "running", `sound starts with the first input (audio context: ${audio})`);

  // A run from the keyboard: Play on the title, the first weapon, level 0
  // (which hands the focus to Begin), Begin; the first run's how-to popup
  // closes with its button.
  await press(page, "Enter");
  await sleep(1500);
  await press(page, "Enter");
  await sleep(800);
  const setup = await look(page, "run-setup");
  check(difference(setup, title) > 0.01, "Play opens run setup");
  await press(page, "Enter");
  await press(page, "Enter");
  await sleep(2000);
  await look(page, "how-to");
  await press(page, "Enter");
  let profile = null;
  for (let i = 0; i < 40 && !(profile && profile.discovered && profile.discovered.enemies.length); i++) {
    await press(page, i % 2 ? "KeyD" : "KeyA");
    profile = parse(await readData(page, "profile.json"));
  }
  const arena = await look(page, "wave-1");
  check(difference(arena, title) > 0.01, "the run's arena replaces the title screen");
  check(!!(profile && profile.discovered.enemies.length > 0),
        `wave 1 brings thoughts (discovered: ${profile ? profile.discovered.enemies.join(", ") : "no profile"})`);

  // The profile outlives a reload: read back from IndexedDB before the game starts.
  await storageIdle(page);
  const before = await readData(page, "profile.json");
  await page.reload();
  await waitFirstFrame(page);
  const after = await readData(page, "profile.json");
  check(before !== null && after === before, "the profile is kept over a reload");

  // Two songs through the page's file picker, a WAV made here and an MP3
  // kept with the test: both join the soundtrack with their keys measured.
  const songs = [minorSong(), path.join(path.dirname(new URL(import.meta.url).pathname), "songs", "Night Shift in A minor.mp3")];
  const names = songs.map((f) => path.basename(f));
  const picker = page.waitForFileChooser({ timeout: 30000 });
  // Options from the title (the first arrow shows the focus, the second moves
  // it to Options), then Tab through the Audio tab's rows to Add Music: the
  // six audio rows and Next Track come first.
  await press(page, "ArrowRight", 2);
  await press(page, "Enter");
  await sleep(1200);
  await press(page, "Tab", 8);
  await look(page, "add-music");
  await press(page, "Enter");
  const chooser = await picker;
  check(chooser.isMultiple(), "Add Music opens the page's file picker for several files");
  // The gaps between animation frames while the keys are measured, against
  // the same stretch of frames before.
  const gaps = () => page.evaluate(() => new Promise((resolve) => {
    const out = [];
    let last = performance.now();
    const tick = (t) => {
      out.push(t - last);
      last = t;
      if (out.length < 120) requestAnimationFrame(tick); else resolve(out);
    };
    requestAnimationFrame(tick);
  }));
  const quiet = await gaps();
  await chooser.accept(songs);
  const busy = await gaps();
  const stats = (g) => { const s = [...g].sort((a, b) => a - b); return `median ${s[s.length >> 1].toFixed(1)} ms, longest ${s[s.length - 1].toFixed(1)} ms`; };
  console.log(`frames before measuring: ${stats(quiet)}; while measuring: ${stats(busy)}`);
  // The key cache names the player's songs by their place among them.
  const keyOf = (keys, name) => {
    const hit = keys && Object.entries(keys).find(([file]) => file.endsWith("/" + name));
    return hit ? hit[1] : null;
  };
  let keys = null;
  for (let i = 0; i < 160 && !names.every((n) => keyOf(keys, n)); i++) {
    await sleep(250);
    keys = parse(await readData(page, "music_keys.json"));
  }
  const musicDir = `${DATA}/music`;
  const listMusic = () => page.evaluate((dir) => { try { return Module.FS.readdir(dir); } catch (e) { return []; } }, musicDir);
  const stored = await listMusic();
  check(names.every((n) => stored.includes(n)), `the chosen songs are stored in the music folder (${stored.filter((n) => n[0] !== ".").join(", ")})`);
  for (const n of names) {
    const key = keyOf(keys, n);
    check(!!(key && key.root === 9 && key.mode === "minor"), `${n}: key measured as A minor (${JSON.stringify(key)})`);
  }
  check(log.some((l) => /Soundtrack: \d+ track\(s\), 2 of them yours/.test(l)), "the soundtrack lists both among the player's songs");
  await sleep(500);
  await look(page, "soundtrack");

  // Remove, the next stop after Add Music, takes the first of them away, and
  // that is kept too.
  await press(page, "Tab");
  await press(page, "Enter");
  await sleep(500);
  await look(page, "removed");
  const left = (await listMusic()).filter((n) => n[0] !== ".");
  check(left.length === 1 && names.includes(left[0]), `Remove deletes one song (left: ${left.join(", ")})`);
  await storageIdle(page);
  await page.reload();
  await waitFirstFrame(page);
  const kept = (await listMusic()).filter((n) => n[0] !== ".");
  check(kept.length === 1 && kept[0] === left[0], "the removal is kept over a reload");

  // The canvas follows the page's size and its pixel ratio.
  await page.setViewport({ width: 960, height: 600, deviceScaleFactor: 2 });
  await sleep(1000);
  const resized = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(resized[0] === 1920 && resized[1] === 1200, `a 960 x 600 page at pixel ratio 2 gets a 1920 x 1200 canvas (${resized.join(" x ")})`);
  const small = await look(page, "resized", { outline: [115, 38, 153] });
  check(small.lit > 0.02 && small.near.outline > 0.002, "and the title screen is drawn to fit it");
} catch (e) {
  check(false, `the test ran to its end (${e.message})`);
} finally {
  await browser.close();
  server.close();
}
if (failures.length) {
  console.log("\nThe page's log:\n" + log.join("\n"));
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("\nThe browser build passed.");
