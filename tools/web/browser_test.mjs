#!/usr/bin/env node
// Plays the browser build in headless Chromium the way a phone player would, and checks it.
//
//   node tools/web/browser_test.mjs                  the check (tools/web/test.sh runs it)
//   node tools/web/browser_test.mjs --bench          frame rates, 1280x720 and phone
//   options: --dir build/web (the built page)  --out build/web-test (screenshots, results)
//
// The check, on a phone's screen (915x412 CSS pixels, pixel ratio 2, touch only):
//   1. the page loads and shows the garage (time from navigation to the first frame);
//   2. Play, Races, Select Race: race 0 starts; Gas is held on the touch pedal until the race
//      clock has run 10 s of game time; the speedometer then reads over 30 mph;
//   3. Pause, Garage; Play, Free Roam: Gas held for 3 s of game time moves the car; Garage;
//   4. Play, then the next car is bought with taps on Buy and Yes; the purchase reaches the
//      browser's storage;
//   5. the page is reloaded, and then closed and opened in a new tab: the car is still owned;
// and on the way: a game pad (the browser's gamepad API) pauses the race with Start, the
// "turn your phone" hint shows only while the phone is held upright, and a browser without
// WebGL 2 gets a plain message instead of the game.
// Every wait is on the game's state (scene, frame count, game time, labels, store), never a
// fixed sleep, so a slow software renderer only makes it slower.
// Screenshots of the garage, the race and free roam go to --out. Exit status 0 when every check
// passed, 1 otherwise (the failing step is named).
import {mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync, statSync} from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {Browser} from './chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const options = {dir: path.join(root, 'build/web'), out: path.join(root, 'build/web-test'), bench: false};
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--bench') options.bench = true;
  else if (a === '--dir') options.dir = path.resolve(process.argv[++i]);
  else if (a === '--out') options.out = path.resolve(process.argv[++i]);
  else {
    console.error(`browser test: unknown argument '${a}'`);
    process.exit(2);
  }
}

const PHONE = {width: 915, height: 412, deviceScaleFactor: 2, mobile: true};
const DESKTOP = {width: 1280, height: 720, deviceScaleFactor: 1, mobile: false};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Every wait's limit is its usual time on a quiet machine times this: a busy machine (or two
// cores rendering in software) may be several times slower, and a limit only ends a run that
// has stopped. RACER_WEB_TEST_PATIENCE overrides it; the whole check stops after OVERALL_S.
const PATIENCE = Number(process.env.RACER_WEB_TEST_PATIENCE) || 4;
const OVERALL_S = 20 * 60;
const log = (text) => console.log(`browser test: ${text}`);

// ---- The page, served from --dir on a loopback port ----------------------------------------------
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'});
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- Driving the game --------------------------------------------------------------------------
class Game {
  constructor(page, console_) {
    this.page = page;
    this.console = console_;
  }

  async open(url, screen) {
    await this.page.send('Page.enable');
    await this.page.send('Runtime.enable');
    await this.setScreen(screen);
    await this.page.send('Page.navigate', {url});
  }
  /// The page's screen: CSS pixels, pixel ratio, touch; wider than high is landscape.
  async setScreen(screen) {
    await this.page.send('Emulation.setDeviceMetricsOverride', {
      ...screen,
      screenOrientation: screen.width > screen.height ? {type: 'landscapePrimary', angle: 90}
                                                      : {type: 'portraitPrimary', angle: 0},
    });
    await this.page.send('Emulation.setTouchEmulationEnabled', {enabled: screen.mobile, maxTouchPoints: 5});
  }

  state() {
    return this.page.evaluate('window.Module && Module.racerPage && Module.racerPage.firstFrameMs() !== null ? Module.racerPage.state() : null');
  }
  rect(name) {
    return this.page.evaluate(`Module.racerPage.widgetRect(${JSON.stringify(name)})`);
  }

  /// Polls `probe` (async, returns a truthy value when done) until it succeeds.
  async until(what, probe, usual = 30) {
    const seconds = usual * PATIENCE;
    const end = Date.now() + seconds * 1000;
    let last;
    for (;;) {
      last = await probe();
      if (last) return last;
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
      await sleep(50);
    }
  }
  async frame() {
    return (await this.state())?.frame ?? -1;
  }
  /// Waits until the game has stepped `n` more frames.
  async frames(n) {
    const start = await this.frame();
    await this.until(`${n} frames`, async () => (await this.frame()) >= start + n, 60);
  }
  async waitScene(name, seconds = 120) {
    await this.until(`scene "${name}"`, async () => (await this.state())?.scene === name, seconds);
  }
  /// Waits until the object is on screen and has stopped moving (windows slide in), and
  /// returns its rectangle in CSS pixels.
  async waitShown(name, seconds = 40) {
    let last = null;
    return this.until(`"${name}" on screen and still`, async () => {
      const r = await this.rect(name);
      const still = r && last && ['x', 'y', 'width', 'height'].every((k) => Math.abs(r[k] - last[k]) < 0.5);
      last = r;
      if (still) return r;
      if (r) await this.frames(2);
      return null;
    }, seconds);
  }
  async touch(type, x, y) {
    await this.page.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}],
    });
  }
  /// A finger on the middle of an on-screen object: down, two frames, up.
  async tap(name) {
    const r = await this.waitShown(name);
    const x = r.x + r.width / 2, y = r.y + r.height / 2;
    await this.touch('touchStart', x, y);
    await this.frames(2);
    await this.touch('touchEnd', x, y);
    await this.frames(2);
  }
  async press(name) {
    const r = await this.waitShown(name);
    await this.touch('touchStart', r.x + r.width / 2, r.y + r.height / 2);
    return r;
  }
  async release(r) {
    await this.touch('touchEnd', r.x + r.width / 2, r.y + r.height / 2);
  }
  /// Reloads the page and waits for the garage of the new one.
  async reload() {
    await this.page.evaluate('window.racerTestOldPage = true');
    await this.page.send('Page.reload');
    await this.until('the reloaded page', () => this.page.evaluate('!window.racerTestOldPage').catch(() => false), 60);
    await this.waitScene('Garage', 180);
  }
  async screenshot(file) {
    const {data} = await this.page.send('Page.captureScreenshot', {format: 'png'});
    writeFileSync(file, Buffer.from(data, 'base64'));
    log(`screenshot ${path.relative(root, file)}`);
  }
  async savesWritten() {
    return this.until('the saves to reach the browser storage',
                      () => this.page.evaluate('Module.racerPage.savesWritten()'), 10);
  }
  async storeValue(key) {
    return (await this.state())?.store?.[key];
  }
  async fps(seconds) {
    await sleep(seconds * 1000);
    return this.page.evaluate(`Module.racerPage.fps(${seconds})`);
  }
}

/// "01:02.345" as seconds.
function clockSeconds(text) {
  const m = /^(\d+):(\d+)\.(\d+)$/.exec(text || '');
  return m ? Number(m[1]) * 60 + Number(m[2]) + Number(m[3]) / 1000 : NaN;
}

// A game pad as the browser's gamepad API shows one ("standard" layout), for the page to find
// when it starts: window.racerTestPad.press(button, down) changes it.
const FAKE_PAD = `(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
               timestamp: 1, axes: [0, 0, 0, 0], buttons};
  pad.press = (b, down) => {
    buttons[b] = {pressed: down, touched: down, value: down ? 1 : 0};
    pad.timestamp += 1;
  };
  window.racerTestPad = pad;
  Object.defineProperty(navigator, 'getGamepads', {value: () => [pad, null, null, null]});
})();`;

async function openGame(browser, url, screen, consoleLines, {pad = false} = {}) {
  const page = await browser.newPage();
  await page.send('Page.enable');  // scripts for new documents run only with it
  if (pad) await page.send('Page.addScriptToEvaluateOnNewDocument', {source: FAKE_PAD});
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled')
      consoleLines.push(params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    else if (method === 'Runtime.exceptionThrown')
      consoleLines.push('exception: ' + (params.exceptionDetails.exception?.description || params.exceptionDetails.text));
  });
  const game = new Game(page, consoleLines);
  await game.open(url, screen);
  await game.waitScene('Garage', 180);
  return game;
}

const hintShown = (page) =>
  page.evaluate("getComputedStyle(document.getElementById('turn')).display !== 'none'");

// ---- The check ---------------------------------------------------------------------------------
async function checkNoWebGl2(browser, base, results) {
  const page = await browser.newPage();
  await page.send('Page.enable');  // scripts for new documents run only with it
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: `(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  })();`});
  await page.send('Page.navigate', {url: base + 'index.html'});
  const game = new Game(page, []);
  const text = await game.until('the WebGL 2 message', () => page.evaluate(
      "(() => { const p = document.getElementById('problem'); return p && !p.classList.contains('hidden') && p.textContent; })()"), 20);
  if (!/WebGL 2/.test(text)) throw new Error(`the page says "${text}"`);
  if (await page.evaluate("!!document.querySelector('script[src=\"racer.js\"]')"))
    throw new Error('the game was loaded anyway');
  results.noWebGl2Message = text.trim();
  await page.close();
}

async function check(browser, base, results) {
  const lines = [];
  results.console = lines;
  const step = async (name, fn) => {
    log(name);
    const start = Date.now();
    try {
      const value = await fn();
      log(`  ${((Date.now() - start) / 1000).toFixed(1)} s`);
      return value;
    } catch (e) {
      throw new Error(`${name}: ${e.message}`);
    }
  };

  const game = await step('the page loads and shows the garage', async () => {
    const g = await openGame(browser, base + 'index.html', PHONE, lines, {pad: true});
    if (await hintShown(g.page)) throw new Error('the "turn your phone" hint shows in landscape');
    results.firstFrameMs = Math.round(await g.page.evaluate('Module.racerPage.firstFrameMs()'));
    await g.waitShown('Play Button');
    await g.frames(10);
    await g.screenshot(path.join(options.out, 'garage.png'));
    return g;
  });

  await step('race 0 starts from the Races window', async () => {
    await game.tap('Play Button');
    await game.waitShown('Races Button');
    await game.screenshot(path.join(options.out, 'garage_showroom.png'));
    await game.tap('Races Button');
    await game.waitShown('Select Race Button');
    await game.tap('Select Race Button');
    await game.until('the race scene', async () => /^0/.test((await game.state())?.scene || ''), 120);
    await game.waitShown('Gas Pedal', 60);
  });

  await step('Gas held for 10 s of race time gives over 30 mph', async () => {
    const pedal = await game.press('Gas Pedal');
    // The race clock reads 00:00.000 through the countdown, then counts the race up from the release.
    let previous = NaN, released = false, clock = NaN, state;
    await game.until('10 s of race time', async () => {
      state = await game.state();
      clock = clockSeconds(state?.labels?.['Timer Text']);
      if (!released && clock > previous) released = true;
      previous = clock;
      return released && clock >= 10;
    }, 240);
    results.speedText = state.labels['Speed Text'];
    results.raceClock = state.labels['Timer Text'];
    await game.screenshot(path.join(options.out, 'race.png'));
    await game.release(pedal);
    const mph = Number(results.speedText);
    if (!(mph > 30)) throw new Error(`the speedometer reads "${results.speedText}" after ${results.raceClock}`);
  });

  await step("the game pad's Start button pauses the race", async () => {
    const press = (down) => game.page.evaluate(`window.racerTestPad.press(9, ${down})`);
    await press(true);
    await game.frames(3);
    await press(false);
    await game.until('the pause window', async () => (await game.state())?.windows?.includes('Pause Window'), 20);
  });

  await step('back to the garage from the pause window', async () => {
    await game.tap('Garage Button');
    await game.waitScene('Garage', 120);
  });

  await step('free roam: Gas held for 3 s of game time moves the car, then back to the garage', async () => {
    await game.tap('Play Button');
    await game.tap('Free Roam Button');
    await game.waitScene('FreeRoam', 120);
    const pedal = await game.press('Gas Pedal');
    const start = (await game.state()).time;
    let state;
    await game.until('3 s of driving', async () => (state = await game.state())?.time >= start + 3, 120);
    results.freeRoamSpeedText = state.labels['Speed Text'];
    await game.screenshot(path.join(options.out, 'free_roam.png'));
    await game.release(pedal);
    const mph = Number(results.freeRoamSpeedText);
    if (!(mph > 5)) throw new Error(`the speedometer reads "${results.freeRoamSpeedText}" after 3 s of Gas`);
    await game.tap('Garage Button');
    await game.waitScene('Garage', 120);
  });

  await step('a car is bought with taps', async () => {
    await game.tap('Play Button');
    results.moneyBefore = await game.storeValue('Currency') ?? null;
    await game.tap('Next Car Button');
    await game.tap('Buy Car Button');
    await game.tap('Car Confirm Window Yes');
    await game.until('"Car Unlocked1" = 1 in the store', async () => (await game.storeValue('Car Unlocked1')) === 1);
    await game.savesWritten();
    results.moneyAfter = await game.storeValue('Currency');
    results.saveWriteMs = await game.page.evaluate('Module.racerPage.saves.lastMs');
    results.saveBytes = await game.page.evaluate('Module.racerPage.saves.bytes');
  });

  await step('the car is still owned after a reload', async () => {
    await game.reload();
    const owned = await game.storeValue('Car Unlocked1');
    if (owned !== 1) throw new Error(`"Car Unlocked1" is ${owned} after the reload`);
    results.ownedAfterReload = true;
  });

  await step('and after the tab is closed and the game opened in a new one, held upright', async () => {
    await game.page.close();
    const upright = {...PHONE, width: PHONE.height, height: PHONE.width};
    const again = await openGame(browser, base + 'index.html', upright, lines);
    if (!(await hintShown(again.page))) throw new Error('no "turn your phone" hint in portrait');
    await again.screenshot(path.join(options.out, 'portrait.png'));
    await again.setScreen(PHONE);
    await again.frames(5);
    if (await hintShown(again.page)) throw new Error('the hint stays after turning the phone');
    const owned = await again.storeValue('Car Unlocked1');
    if (owned !== 1) throw new Error(`"Car Unlocked1" is ${owned} in the new tab`);
    // And the garage shows it as the player's: the showroom opens on it without a price.
    await again.tap('Play Button');
    await again.waitShown('Unlocked Vehicle Options');
    results.ownedInNewTab = true;
    results.moneyInNewTab = await again.storeValue('Currency');
    await again.page.close();
  });

  await step('a browser without WebGL 2 is told so', () => checkNoWebGl2(browser, base, results));
}

// ---- Frame rates (for the report; nothing is asserted) ----------------------------------------------
async function bench(browser, base, results) {
  for (const [label, screen] of [['1280x720', DESKTOP], ['phone 915x412 @2', PHONE]]) {
    const lines = [];
    const game = await openGame(browser, base + 'index.html', screen, lines);
    const entry = {firstFrameMs: Math.round(await game.page.evaluate('Module.racerPage.firstFrameMs()'))};
    await game.waitShown('Play Button');
    await game.frames(30);
    entry.garageFps = Math.round(10 * await game.fps(5)) / 10;
    await game.tap('Play Button');
    await game.tap('Races Button');
    await game.waitShown('Select Race Button');
    // Twelve racers: the most race 0 allows.
    for (let i = 0; i < 12; ++i) {
      const text = (await game.state()).labels['Number Of Racers Text'] || '';
      if (/\b12$/.test(text)) break;
      await game.tap('Racers Increase Button');
    }
    entry.racers = (await game.state()).labels['Number Of Racers Text'];
    await game.tap('Select Race Button');
    await game.until('the race scene', async () => /^0/.test((await game.state())?.scene || ''), 120);
    await game.waitShown('Gas Pedal', 60);
    await game.frames(30);
    entry.raceFps = Math.round(10 * await game.fps(10)) / 10;
    await game.screenshot(path.join(options.out, `bench_race_${screen.width}.png`));
    results[label] = entry;
    log(`${label}: ${JSON.stringify(entry)}`);
    await game.page.close();
  }
}

// ---- Main ----------------------------------------------------------------------------------------
async function main() {
  for (const f of ['index.html', 'racer.js', 'racer.wasm', 'racer.data']) {
    if (!existsSync(path.join(options.dir, f)))
      throw new Error(`${path.join(options.dir, f)} is missing: build it with bash tools/web/build.sh`);
  }
  mkdirSync(options.out, {recursive: true});
  const server = await serve(options.dir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(path.join(os.tmpdir(), 'racer-chromium-'));
  const results = {};
  let browser;
  let failure = null;
  try {
    browser = await Browser.launch({userDataDir: profile});
    let overall;
    await Promise.race([
      (options.bench ? bench : check)(browser, base, results),
      new Promise((_, reject) => {
        overall = setTimeout(() => reject(new Error(`the check ran over ${OVERALL_S / 60} minutes`)), OVERALL_S * 1000);
      }),
    ]).finally(() => clearTimeout(overall));
  } catch (e) {
    failure = e;
  } finally {
    if (browser) await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
  const file = path.join(options.out, options.bench ? 'bench.json' : 'results.json');
  writeFileSync(file, JSON.stringify({...results, failure: failure ? failure.message : null}, null, 2) + '\n');
  if (failure) {
    console.error(`browser test: FAILED: ${failure.message}`);
    if (results.console?.length) console.error('last lines of the page:\n  ' + results.console.slice(-25).join('\n  '));
    if (browser?.stderr && /error/i.test(browser.stderr)) console.error('chromium said:\n' + browser.stderr.slice(-3000));
    process.exit(1);
  }
  const {console: _, ...shown} = results;
  log(`passed: ${JSON.stringify(shown)}`);
}

main().catch((e) => {
  console.error(`browser test: ${e.stack || e}`);
  process.exit(1);
});
