// Plays the web build in headless Chromium on a phone-sized touch screen and checks what a player
// would notice: it loads without errors, shows the camp, a thumb drag moves the player, hiding the
// page stops the game and brings the pause screen back, a lost WebGL context comes back with the
// game where it was, analytics report the level start, the session survives a reload and the
// field generator gives the desktop's grids.
//
// Usage: node web_test.mjs --root build-web --serve scripts/serve.py --desktop-grids FILE --out DIR
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
const out = args.out || '.';
fs.mkdirSync(out, { recursive: true });

const failures = [];
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures.push(what);
  return ok;
}

// --- A small PNG reader for the screenshots (8-bit RGB/RGBA, as Chromium writes them) ----------
function readPng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const kind = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
      if (body[8] !== 8 || (body[9] !== 6 && body[9] !== 2)) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return { width, height, pixels };
}

// Varied: many distinct colours and spread in brightness. No black band: every horizontal strip
// of the picture has some light in it (a missing sky or an unfilled target shows as a dark strip).
function pictureStats(png) {
  const { width, height, pixels } = png;
  const strips = 16;
  const stripLight = new Array(strips).fill(0), stripCount = new Array(strips).fill(0);
  const colours = new Set();
  let sum = 0, sumSq = 0, n = 0;
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      const i = (y * width + x) * 3;
      const lum = 0.2126 * pixels[i] + 0.7152 * pixels[i + 1] + 0.0722 * pixels[i + 2];
      sum += lum; sumSq += lum * lum; n++;
      colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
      const s = Math.min(strips - 1, Math.floor(y * strips / height));
      stripLight[s] += lum; stripCount[s]++;
    }
  }
  const mean = sum / n;
  return {
    mean,
    spread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)),
    colours: colours.size,
    darkestStrip: Math.min(...stripLight.map((v, i) => v / stripCount[i])),
  };
}

async function checkPicture(page, name) {
  const file = path.join(out, name + '.png');
  const png = readPng(await page.locator('#canvas').screenshot({ path: file }));
  const s = pictureStats(png);
  const detail = `${png.width}x${png.height}, ${s.colours} colours, spread ${s.spread.toFixed(1)}, ` +
    `darkest strip ${s.darkestStrip.toFixed(1)}, saved ${file}`;
  check(s.colours >= 200 && s.spread >= 12, `${name}: the canvas shows a varied picture`, detail);
  check(s.darkestStrip >= 25, `${name}: no black band across the picture`, detail);
}

// The session check: 64-bit FNV-1a over the compact JSON of the data, as hex.
function fnv1a(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text, 'utf8')) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, '0');
}

// --- Server --------------------------------------------------------------------------------
const collectorFile = path.join(out, 'collector.jsonl');
fs.rmSync(collectorFile, { force: true });
const server = spawn('python3', [args.serve, '--root', args.root, '--port', '0', '--collector', collectorFile],
  { stdio: ['ignore', 'pipe', 'pipe'] });
const serverLog = fs.createWriteStream(path.join(out, 'server.log'));
server.stderr.pipe(serverLog);
const origin = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /serving (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error('server exited with ' + code)));
  setTimeout(() => reject(new Error('server did not start')), 10000);
});

function collectedEvents() {
  if (!fs.existsSync(collectorFile)) return [];
  return fs.readFileSync(collectorFile, 'utf8').split('\n').filter(Boolean).flatMap((l) => JSON.parse(l));
}

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

try {
  const context = await browser.newContext({
    // A pixel ratio of 1 for most of the run: the software renderer then draws a quarter of the
    // pixels, and touches, the overlay and the pictures are checked the same. The cap on denser
    // screens is checked on the turn to landscape.
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
  await context.addInitScript((endpoint) => {
    window.pellowConfig = { analyticsEndpoint: endpoint };
    // The page saves its session on the way out, so a damaged value is planted on the way in.
    const planted = sessionStorage.getItem('pellow.test.planted');
    if (planted !== null) {
      sessionStorage.removeItem('pellow.test.planted');
      sessionStorage.setItem('pellow.session', planted);
    }
    // SwiftShader offers no KHR_parallel_shader_compile; on request the next load gets a stand-in
    // that reports each program still building for its first three polls (and counts the polls).
    if (sessionStorage.getItem('pellow.test.parallel') !== null) {
      sessionStorage.removeItem('pellow.test.parallel');
      const gl = WebGL2RenderingContext.prototype, completion = 0x91B1;
      const supported = gl.getSupportedExtensions, extension = gl.getExtension, parameter = gl.getProgramParameter;
      const polls = new WeakMap();
      window.pellowTestParallelPolls = 0;
      gl.getSupportedExtensions = function () {
        const list = supported.call(this);
        return list ? list.concat(['KHR_parallel_shader_compile']) : list;
      };
      gl.getExtension = function (name) {
        if (name !== 'KHR_parallel_shader_compile') return extension.call(this, name);
        return { COMPLETION_STATUS_KHR: completion, maxShaderCompilerThreadsKHR() {} };
      };
      gl.getProgramParameter = function (program, pname) {
        if (pname !== completion) return parameter.call(this, program, pname);
        window.pellowTestParallelPolls++;
        const n = (polls.get(program) || 0) + 1;
        polls.set(program, n);
        return n > 3;
      };
    }
  }, origin + '/collect');
  const page = await context.newPage();
  const consoleErrors = [], logLines = [];
  page.on('console', (m) => {
    logLines.push(m.text());
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  const status = () => page.evaluate(() => window.pellowStatus());
  async function waitFor(what, predicate, timeoutMs) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await status().catch(() => undefined);
      if (last && predicate(last)) {
        check(true, what);
        return last;
      }
      await sleep(250);
    }
    check(false, what, 'last status ' + JSON.stringify(last));
    return last;
  }
  async function touch(type, points) {
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });
  }
  const cdp = await context.newCDPSession(page);

  // Load: the loading screen gives way to the first picture.
  const navigationStart = Date.now();
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.pellowFirstFrameMs !== undefined, null, { timeout: 120000 });
  const firstFrameMs = await page.evaluate(() => window.pellowFirstFrameMs);
  let s = await status();
  const startup = (st) => `first frame ${st.startup.firstFrameMs.toFixed(0)} ms, picture ${st.startup.pictureMs.toFixed(0)} ms ` +
    `(page clock) after ${st.startup.frames} frame(s), longest ${st.startup.longestFrameMs.toFixed(0)} ms, ` +
    `parallel compile ${st.startup.parallelCompile}`;
  console.log(`measure: ${startup(s)}; the loading screen went at ${firstFrameMs.toFixed(0)} ms, ` +
    `${Date.now() - navigationStart} ms from the test's goto call (headless Chromium, SwiftShader)`);
  check(await page.locator('#loading.done').count() === 1, 'the loading screen hands over to the canvas');
  check(s.drawable[0] === 390 && s.drawable[1] === 844, 'the drawing buffer is CSS size x pixel ratio',
    JSON.stringify(s.drawable));

  // Turning the phone resizes the drawing buffer; turning it back restores it. The landscape phone
  // reports a pixel ratio of 3, which the page caps at 2.
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true });
  await waitFor('the drawing buffer follows a turn to landscape, at twice the CSS size on a denser screen',
    (st) => st.drawable[0] === 1688 && st.drawable[1] === 780, 30000);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
  await waitFor('the drawing buffer follows the turn back', (st) => st.drawable[0] === 390 && st.drawable[1] === 844, 30000);
  check(await page.evaluate(() => window.devicePixelRatio) === 1, 'the portrait phone is back at a pixel ratio of 1');

  // The fly-over ends in play; the start screen, if it shows, takes a tap.
  let tappedStart = false;
  s = await waitFor('the game reaches play', (st) => {
    if (st.startWaits && !tappedStart) {
      tappedStart = true;
      touch('touchStart', [[195, 422, 9]]).then(() => touch('touchEnd', []));
    }
    return st.phase === 'BattleProgress' && !st.startWaits;
  }, 90000);
  await sleep(1500);
  await checkPicture(page, 'camp');

  // The keyboard drives the same joystick.
  const keysFrom = await status();
  const beforeKeys = keysFrom.player;
  await page.keyboard.down('ArrowUp');
  // Held for a second of game time, however slowly the software renderer draws.
  await waitFor('the game runs while the key is held', (st) => st.gameTime >= keysFrom.gameTime + 1, 60000);
  const withKeys = (await status()).player;
  await page.keyboard.up('ArrowUp');
  check(withKeys[2] - beforeKeys[2] > 0.5, 'holding the up arrow walks the player away from the camera',
    `dz ${(withKeys[2] - beforeKeys[2]).toFixed(2)}`);
  await sleep(1000);


  // A thumb drag on the lower half moves the player; a second finger meanwhile does not take over.
  s = await status();
  const before = s.player;
  await touch('touchStart', [[195, 620, 1]]);
  for (let i = 1; i <= 8; i++) { await touch('touchMove', [[195, 620 - i * 10, 1]]); await sleep(60); }
  await touch('touchStart', [[195, 620 - 80, 1], [330, 760, 2]]);
  for (let i = 1; i <= 5; i++) { await touch('touchMove', [[195, 540, 1], [330 - i * 20, 760, 2]]); await sleep(60); }
  const heldUntil = Date.now() + 4000;
  while (Date.now() < heldUntil) { await touch('touchMove', [[195, 540, 1], [230, 760, 2]]); await sleep(200); }
  s = await status();
  await touch('touchEnd', []);
  await sleep(1000);
  const lifted = (await status()).player;
  await sleep(1500);
  const resting = (await status()).player;
  check(Math.hypot(resting[0] - lifted[0], resting[2] - lifted[2]) < 1e-3, 'lifting the fingers stops the player');
  const moved = [s.player[0] - before[0], s.player[2] - before[2]];
  const distance = Math.hypot(moved[0], moved[1]);
  check(distance > 0.5, 'a touch drag on the lower half moves the player', `moved ${distance.toFixed(2)}`);
  // Dragging up the screen walks away from the camera; the second finger pulled to the left.
  check(Math.abs(moved[1]) > Math.abs(moved[0]), 'the first finger keeps the joystick', `dx ${moved[0].toFixed(2)} dz ${moved[1].toFixed(2)}`);

  // A three-finger tap shows the debug overlay and steers or presses nothing; another hides it. The
  // gesture counts only when the fingers lift soon after landing, and a software-drawn frame can be
  // slower than that, so a tap that fell across a slow frame is given again.
  async function threeFingerTap(visible) {
    for (let attempt = 0; attempt < 3; attempt++) {
      const from = await status();
      await touch('touchStart', [[110, 560, 21], [195, 600, 22], [280, 560, 23]]);
      await touch('touchEnd', []);
      const end = Date.now() + 20000;
      let st = from;
      while (Date.now() < end && st.frames < from.frames + 3) { await sleep(200); st = await status(); }
      if (st.debugOverlay === visible) return st;
    }
    return status();
  }
  const beforeOverlay = await status();
  const shownOverlay = await threeFingerTap(true);
  check(shownOverlay.debugOverlay, 'a three-finger tap shows the debug overlay');
  check(!shownOverlay.pauseWaits && Math.hypot(shownOverlay.player[0] - beforeOverlay.player[0],
    shownOverlay.player[2] - beforeOverlay.player[2]) < 1e-3, 'the three fingers neither steer nor press a button');
  // The panel's numbers come after half a second of frames.
  const drawnOverlay = await waitFor('the overlay has drawn its numbers', (st) => st.frames >= shownOverlay.frames + 3 && st.realTime >= shownOverlay.realTime + 1 && st.overlay, 30000);
  // Its first refreshes also cover the frames that laid out its own text; later ones are play alone.
  const steady = await waitFor('the overlay refreshes in steady play',
    (st) => st.overlay && st.overlay.refreshes >= drawnOverlay.overlay.refreshes + 3, 60000);
  // The status reads of this test (each builds a JSON text) come between frames and are counted apart.
  console.log(`measure: overlay in play ${JSON.stringify(steady.overlay)}`);
  check(steady.overlay && steady.overlay.allocs === 0, 'steady play makes no heap allocation in its frames',
    `${steady.overlay && steady.overlay.allocs} per frame, ${steady.overlay && steady.overlay.allocsBetween} between frames`);
  await page.locator('#canvas').screenshot({ path: path.join(out, 'debug-overlay.png') });
  check(!(await threeFingerTap(false)).debugOverlay, 'another three-finger tap hides the overlay');

  // Analytics: the level start reaches the collector.
  const deadline = Date.now() + 30000;
  let started = false;
  while (!started && Date.now() < deadline) {
    started = collectedEvents().some((e) => e.name === 'Level_0' && e.status === 'start');
    if (!started) await sleep(500);
  }
  check(started, 'the analytics start event for Level_0 is recorded', `${collectedEvents().length} events collected`);

  // Hidden: game time stands still and the session is saved; shown again: the pause screen waits.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await status();
  await sleep(2000);
  const stillHidden = await status();
  check(stillHidden.gameTime === hiddenAt.gameTime && stillHidden.timeScale === 0,
    'hiding the page pauses game time', `${hiddenAt.gameTime} -> ${stillHidden.gameTime}`);
  const audioStates = () => page.evaluate(() => Object.values(window.AL ? AL.contexts : {}).map((c) => c.audioCtx.state));
  await sleep(300);
  const hiddenAudio = await audioStates();
  check(hiddenAudio.length > 0 && hiddenAudio.every((st) => st === 'suspended'), 'hiding the page stops music and effects',
    hiddenAudio.join(','));
  const saved = await page.evaluate(() => sessionStorage.getItem('pellow.session'));
  check(!!saved && JSON.parse(saved).game === 'pellow', 'hiding the page keeps the session in the tab', saved || 'nothing');
  await setHidden(false);
  const shownFrames = (await status()).frames;
  await waitFor('frames run again once shown', (st) => st.frames >= shownFrames + 3, 30000);
  const paused = await status();
  await sleep(1500);
  const stillPaused = await status();
  check(paused.timeScale === 0 && paused.pauseWaits && stillPaused.gameTime === paused.gameTime,
    'shown again, the pause screen holds the game until a tap', `scale ${paused.timeScale}`);
  await touch('touchStart', [[195, 420, 3]]);
  await sleep(100);
  await touch('touchEnd', []);
  await waitFor('a tap resumes play after the pause',
    (st) => st.timeScale > 0 && !st.pauseWaits && st.gameTime > stillPaused.gameTime, 30000);
  const shownAudio = await audioStates();
  check(shownAudio.length > 0 && shownAudio.every((st) => st === 'running'), 'the sound comes back once shown',
    shownAudio.join(','));

  // A forced context loss and restore: the level and the player stay, and the picture comes back.
  await page.evaluate(() => {
    window.__pellowLose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.__pellowLose.loseContext();
  });
  const lost = await waitFor('the host sees the context loss', (st) => st.contextLost, 30000);
  await page.evaluate(() => window.__pellowLose.restoreContext());
  const restored = await waitFor('the host rebuilds after the restore',
    (st) => !st.contextLost && st.contextRestores === 1, 30000);
  await waitFor('frames are drawn after the restore', (st) => st.frames >= restored.frames + 3, 30000);
  const after = await status();
  const drift = Math.hypot(after.player[0] - lost.player[0], after.player[2] - lost.player[2]);
  check(after.level === lost.level && drift < 1e-3, 'a context loss and restore keeps the level and the player',
    `level ${lost.level} -> ${after.level}, moved ${drift}`);
  await sleep(1000);
  await checkPicture(page, 'after-restore');

  // Held sideways, the turn-upright notice covers the canvas: no frame runs under it.
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 1, mobile: true });
  const covered = await waitFor('sideways, the notice covers the canvas', (st) => st.covered, 30000);
  await sleep(1500);
  check((await status()).frames === covered.frames, 'no frame runs under the notice');
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
  await waitFor('upright again, play goes on', (st) => !st.covered && st.frames >= covered.frames + 3 && !st.pauseWaits, 30000);

  // The field generator gives the same grids as the desktop build.
  const desktop = fs.readFileSync(args['desktop-grids'], 'utf8').split('\n').filter(Boolean);
  let same = desktop.length > 0;
  for (const line of desktop) {
    const [seed, level, hash] = line.split(' ');
    const web = await page.evaluate(([sd, lv]) => window.pellowGridHash(sd, lv), [Number(seed), Number(level)]);
    if (web !== hash) { same = false; console.log(`  seed ${seed} level ${level}: desktop ${hash}, web ${web}`); }
  }
  check(same, 'the same field seed gives the same grid as on the desktop', `${desktop.length} seeds`);

  // The session survives a reload of the tab (here one planted at level 2 with counts, as the
  // game writes it); a damaged one is ignored with a log line.
  const earned = { activeGun: 1, boosts: [0, 0, 0, 0], guns: [0, 1, 0], level: 2, resources: [120, 35, 7, 0] };
  const plant = (value) => page.evaluate((v) => sessionStorage.setItem('pellow.test.planted', v), value);
  await plant(JSON.stringify({ check: fnv1a(JSON.stringify(earned)), data: earned, game: 'pellow', version: 1 }));
  logLines.length = 0;
  await page.reload();
  await page.waitForFunction(() => window.pellowFirstFrameMs !== undefined, null, { timeout: 120000 });
  const back = await waitFor('the reloaded tab plays again', (st) => st.frames > 5, 60000);
  check(back.level === 2 && JSON.stringify(back.resources) === JSON.stringify(earned.resources) &&
    logLines.some((l) => l.includes('session: back at level 2')),
  'a reload of the tab starts the saved level with the saved counts', `level ${back.level}, counts ${back.resources}`);
  // This load also has the browser build the programs on its own threads (the stand-in above): the
  // frames go on under the loading screen while the game asks, and the game's picture comes once all are built.
  await plant('{"game":"pellow","version":1,"data":{},"check":"0"}');
  await page.evaluate(() => sessionStorage.setItem('pellow.test.parallel', '1'));
  logLines.length = 0;
  await page.reload();
  await page.waitForFunction(() => window.pellowFirstFrameMs !== undefined, null, { timeout: 120000 });
  const damaged = await waitFor('the tab with a damaged session plays', (st) => st.frames > 5, 60000);
  check(damaged.level === 0 && logLines.some((l) => l.includes('ignoring the stored session')),
    'a damaged session is ignored with a log line', `level ${damaged.level}`);
  const polls = await page.evaluate(() => window.pellowTestParallelPolls);
  console.log(`measure: with parallel compile (stand-in) ${startup(damaged)}, ${polls} status polls`);
  check(damaged.startup.parallelCompile && polls > 0 && damaged.startup.frames >= 4 &&
    damaged.startup.pictureMs > damaged.startup.firstFrameMs,
  'where the browser compiles in parallel, frames go on until every program is built', startup(damaged));
  await checkPicture(page, 'parallel-compile');
  const fresh = await context.newPage();
  await fresh.goto(origin + '/');
  check(await fresh.evaluate(() => sessionStorage.getItem('pellow.session')) === null, 'a new tab starts without the session');
  await fresh.close();

  check(consoleErrors.length === 0, 'the page runs without console errors', consoleErrors.slice(0, 5).join(' | '));
  // A browser without WebGL2 gets a plain notice instead of a blank page.
  const noGl = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ['--disable-3d-apis', '--no-first-run'] });
  try {
    const plain = await noGl.newPage();
    await plain.goto(origin + '/');
    const shown = await plain.waitForSelector('#notice.shown', { timeout: 30000 }).then(() => true, () => false);
    const text = shown ? await plain.textContent('#notice') : '';
    check(shown && text.includes('WebGL 2'), 'without WebGL2 the page says what is missing', text);
  } finally {
    await noGl.close();
  }
} finally {
  await browser.close();
  server.kill();
}

if (failures.length) {
  console.log(`${failures.length} web check(s) failed`);
  process.exit(1);
}
console.log('all web checks passed');
