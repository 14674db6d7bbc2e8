#!/usr/bin/env node
// The web build in a real browser: Debian's Chromium, headless, WebGL 2 on SwiftShader, driven
// through the DevTools protocol (puppeteer-core) as a phone held in landscape (844x390 CSS
// pixels at device scale 3, touch). Each check prints "ok" or "FAIL" with why; the exit code is
// the number of failures (0: all held). Figures measured on the way are printed as "figure:".
//
//   node tests/web/browser.js [--site DIR] [--keep DIR] [--scale N] [--only PATTERN]
// --keep: write the pictures there; --scale: at most N canvas pixels a CSS pixel (2); --only:
// the checks whose names match PATTERN (a check that needs an earlier one fails without it).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const root = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(__dirname, 'node_modules', 'puppeteer-core'));

const argv = process.argv.slice(2);
const opt = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = path.resolve(opt('--site', path.join(root, 'build', 'web', 'site')));
const keep = opt('--keep', '');
const scale = opt('--scale', '');  // canvas pixels a CSS pixel at most (the page's ?scale=)
const only = opt('--only', '');  // a pattern: only the checks whose names match it
const phone = {
  viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
              isLandscape: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/126.0 Mobile Safari/537.36',
};

let failures = 0;
const ok = (name) => console.log(`ok   ${name}`);
const fail = (name, why) => {
  failures++;
  console.log(`FAIL ${name}: ${why}`);
};
const figure = (name, value) => console.log(`figure: ${name} ${value}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs = 20000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e.message;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what}` + (last ? ` (last: ${JSON.stringify(last)})` : ''));
}

// The server of the project's own (scripts/web-serve.js), on a free port.
function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [path.join(root, 'scripts', 'web-serve.js'), '--dir', site,
                                       '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    p.stdout.on('data', (d) => {
      const m = /serving (\S+)/.exec(String(d));
      if (m) resolve({ url: m[1], stop: () => p.kill() });
    });
    p.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

// Touches through the DevTools protocol: several fingers at once, in CSS pixels.
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  async send(type) {
    const touchPoints = [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async start(id, x, y) { this.down.set(id, { x, y }); await this.send('touchStart'); }
  async move(id, x, y) { this.down.set(id, { x, y }); await this.send('touchMove'); }
  // One finger up, the others staying: Chromium lifts the points a touchEnd names.
  async end(id) {
    const p = this.down.get(id);
    if (!p) return;
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id }] });
  }
  async tap(x, y) { await this.start(99, x, y); await sleep(60); await this.end(99); }
}

let lastLog = [];
let lastPage = null;
async function newPage(context, before, ...args) {
  const page = lastPage = await context.newPage();
  await page.emulate(phone);
  const log = lastLog = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  if (before) await page.evaluateOnNewDocument(before, ...args);
  const cdp = await page.createCDPSession();
  return { page, log, cdp, fingers: new Fingers(cdp) };
}

const state = (page) => page.evaluate(() => window.vykRunning && window.vykState());
const rect = (page, target) => page.evaluate((t) => window.vykRunning && window.vykRect(t), target);
const pref = (page, key) => page.evaluate((k) => window.vykPref(k), key);

// A full-screen ad held open over the game is closed as a player closes it: its Close button at
// the top right.
async function closeAd(t) {
  const u = 390 / 360;
  await t.fingers.tap(844 - 12 * u - 45 * u, 12 * u + 15 * u);
  await sleep(100);
}

async function tapOn(t, target, closeAds = false) {
  const r = await until(`${target} on screen`, async () => {
    if (closeAds && (await state(t.page)).blocking) await closeAd(t);
    return rect(t.page, target);
  });
  await t.fingers.tap(r.x + r.width / 2, r.y + r.height / 2);
  return r;
}

// Where an object stands and faces (by path, or '#Player' by its tag): {position, forward}.
async function pose(page, target) {
  const r = await page.evaluate((t) => Module.ccall('vyk_pose', 'string', ['string'], [t]), target);
  return r ? JSON.parse(r) : null;
}
const flat = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
const yaw = (v) => Math.atan2(v[0], v[2]) * 180 / Math.PI;
const turn = (from, to) => ((to - from + 540) % 360) - 180;  // degrees, -180..180

// From a fresh page to the city in free roam, by touches: the consent, the day's bonus, PLAY,
// the fighter, free roam, the briefing (ads closed as they come).
async function intoCity(t, pageUrl) {
  await t.page.goto(pageUrl);
  await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
  await tapOn(t, 'AdsManager.OnAcceptConsent');
  await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 60000);
  await tapOn(t, 'DailyRewardCalendar.Claim');
  await t.page.evaluate(() => Module.ccall('vyk_set_pref_int', null, ['string', 'number'], ['Tutorial', 1]));
  await tapOn(t, 'CanvasMenu.BtnPlay', true);
  await sleep(500);
  await tapOn(t, 'CharacterSelection.Next', true);
  await tapOn(t, 'GunSelection.SelectMode 3', true);
  await until('the city', async () => {
    if ((await state(t.page)).blocking) await closeAd(t);
    return (await state(t.page)).scene === 'GamePlayLowPolyNew';
  }, 30000);
  await tapOn(t, 'GameManager.HideMsnBriefingNow', true);
  await until('the on-foot pads', () => rect(t.page, '/GameCanvas/HUD/Foot Controls/Forward'), 15000);
}

// Walks the player to a place as a player does: one finger drags the camera round until it
// looks that way, the other holds the Forward pad; done when `arrived` says so.
async function walkTo(t, target, arrived, timeoutMs = 60000) {
  const pad = await rect(t.page, '/GameCanvas/HUD/Foot Controls/Forward');
  const padAt = [pad.x + pad.width / 2, pad.y + pad.height / 2];
  const home = [560, 120];  // clear of the pads and buttons
  let cam = home.slice();
  let walking = false;
  let sign = 0;  // which way a drag to the right turns the view, found on the way
  const end = Date.now() + timeoutMs;
  const view = async () => {
    const me = (await pose(t.page, '#Player')).position;
    const eye = (await pose(t.page, '/Rigs/TPS Camera')).position;
    const goal = (await pose(t.page, target)).position;
    return { me, goal, err: turn(yaw([me[0] - eye[0], 0, me[2] - eye[2]]),
                                 yaw([goal[0] - me[0], 0, goal[2] - me[2]])) };
  };
  await t.fingers.start(2, cam[0], cam[1]);
  try {
    while (Date.now() < end) {
      if (await arrived()) return;
      if ((await state(t.page)).blocking) {
        // An ad over the game: closed, and the walk goes on.
        if (walking) await t.fingers.end(1);
        walking = false;
        await closeAd(t);
        continue;
      }
      const v = await view();
      const want = walking ? Math.abs(v.err) < 35 : Math.abs(v.err) < 15;
      if (want !== walking) {
        walking = want;
        if (walking) await t.fingers.start(1, padAt[0], padAt[1]);
        else await t.fingers.end(1);
      }
      if (Math.abs(v.err) > 4) {
        // The drag: first a small one to learn its direction, then in proportion.
        const dx = sign === 0 ? 30 : Math.max(-40, Math.min(40, sign * v.err * 0.8));
        if (cam[0] + dx < 420 || cam[0] + dx > 720) {
          await t.fingers.end(2);
          cam = home.slice();
          await sleep(50);
          await t.fingers.start(2, cam[0], cam[1]);
        }
        cam[0] += dx;
        await t.fingers.move(2, cam[0], cam[1]);
        await sleep(120);
        if (sign === 0) {
          const after = await view();
          const d = turn(v.err, after.err);
          if (Math.abs(d) > 0.5) sign = d > 0 ? -1 : 1;
        }
      } else {
        await sleep(80);
      }
    }
    const v = await view();
    throw new Error(`not there: at [${v.me.map((x) => x.toFixed(1))}], ` +
                    `${flat(v.me, v.goal).toFixed(1)} m from ${target}, looking ${v.err.toFixed(0)} degrees off`);
  } finally {
    if (walking) await t.fingers.end(1);
    await t.fingers.end(2);
  }
}

// On foot in the city, to the car parked by the start and in by its Get In button; the car's
// path.
async function intoCar(t) {
  const car = '/Spots/Cars/Car 17';
  const getIn = '/GameCanvas/HUD/Foot Controls/Get In';
  await walkTo(t, car + '/Entry', () => rect(t.page, getIn));
  await tapOn(t, getIn);
  await until('the car\'s controls', () => rect(t.page, '/GameCanvas/HUD/Drive Controls/Forward'), 10000);
  return car;
}

// Waits for n of the game's frames (it steps one an animation frame), calling `each` about
// once a second on the way.
async function frames(t, n, each = async () => {}) {
  const from = (await state(t.page)).frame;
  await until(`${n} frames`, async () => {
    await sleep(1000);
    const s = await state(t.page);
    await each(s);
    return s.frame >= from + n;
  }, 180000, 0);
}

// The middle of an on-screen control, in CSS pixels.
async function middleOf(t, target) {
  const r = await until(`${target} on screen`, () => rect(t.page, target), 10000);
  return [r.x + r.width / 2, r.y + r.height / 2];
}

async function shot(page, name) {
  if (!keep) return;
  fs.mkdirSync(keep, { recursive: true });
  await page.screenshot({ path: path.join(keep, name + '.png') });
}

// A picture that is not blank: enough different colours in the canvas.
async function colours(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 211; c.height = 97;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, c.width, c.height);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    return seen.size;
  }, png);
}

async function check(name, fn) {
  if (only && !new RegExp(only).test(name)) return;
  try {
    await fn();
    ok(name);
  } catch (e) {
    if (lastPage) await shot(lastPage, 'failed-' + failures).catch(() => {});
    fail(name, e.message + (lastLog.length ? '\n    page: ' + lastLog.slice(-8).join('\n    page: ') : ''));
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'vyk-web.wasm'))) {
    console.log(`tests/web: no web build in ${site} (scripts/web-build.sh builds it)`);
    return 1;
  }
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
  const url = server.url + (scale ? `?scale=${scale}` : '');
  try {
    await check('a browser without WebGL 2 is told so', async () => {
      const ctx = await browser.createBrowserContext();
      const t = await newPage(ctx, () => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
        };
      });
      await t.page.goto(url);
      await until('the message', () => t.page.evaluate(() =>
        getComputedStyle(document.getElementById('nowebgl')).display !== 'none'), 5000);
      const text = await t.page.evaluate(() => document.getElementById('nowebgl').innerText);
      if (!/WebGL 2/.test(text)) throw new Error(`the message says: ${text}`);
      await ctx.close();
    });

    await check('storage refused: saves are off, the game plays on', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c, () => {
        Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
      });
      await t.page.goto(url);
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      const s = await state(t.page);
      if (s.storage) throw new Error('the game thinks it saves');
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 20000);
      await shot(t.page, 'saves-off');
      await c.close();
    });

    await check('the quota full: the game says it cannot save, and plays on', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c, () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...a) {
          if (window.vykQuotaFull) throw new DOMException('full', 'QuotaExceededError');
          return put.apply(this, a);
        };
      });
      await t.page.goto(url);
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      await t.page.evaluate(() => { window.vykQuotaFull = true; });
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the saves failing', async () => (await state(t.page)).savesFailing, 30000);
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 20000);
      await shot(t.page, 'quota-full');
      // Room again: the next copy goes through and the notice goes.
      await t.page.evaluate(() => { window.vykQuotaFull = false; });
      await until('the saves written', async () => !(await state(t.page)).savesFailing, 30000);
      await c.close();
    });

    // One player from a fresh browser: the consent, the menu, a purchase, a reload, the city.
    const ctx = await browser.createBrowserContext();
    let t = await newPage(ctx);
    await check('the consent screen comes up', async () => {
      await t.page.goto(url);
      const at = await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      figure('first frame (consent screen) ms', Math.round(at));
      await until('the consent buttons', () => rect(t.page, 'AdsManager.OnAcceptConsent'), 15000);
      const n = await colours(t.page);
      if (n < 6) throw new Error(`the picture has ${n} colours`);
      const s = await state(t.page);
      if (!s.storage) throw new Error('the browser kept no saves');
      const k = Number(scale) || 2;
      if (s.width !== 844 * k || s.height !== 390 * k) throw new Error(`canvas ${s.width}x${s.height}`);
      await shot(t.page, 'consent');
    });
    await check('a touch on Accept, then the main menu', async () => {
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 20000);
      // The first day's bonus comes up over the menu: claimed.
      await tapOn(t, 'DailyRewardCalendar.Claim');
      await until('the PLAY button', () => rect(t.page, 'CanvasMenu.BtnPlay'), 20000);
      await shot(t.page, 'menu');
    });
    let cash = 0;
    await check('a purchase in the sandbox store', async () => {
      cash = Number(await pref(t.page, 'vyk_PointHoard')) || 0;
      await tapOn(t, 'CanvasMenu.CoinsStorePanel');
      await tapOn(t, 'CanvasMenu.StoreCoins cp_2');
      await tapOn(t, '/MenuCanvas/StorePopup/Box/Yes');
      await until('the store\'s confirmation', async () => (await state(t.page)).blocking, 5000);
      await shot(t.page, 'purchase');
      // The confirmation's Buy, the first of its three buttons.
      const w = 844, h = 390, u = h / 360;
      await t.fingers.tap(w / 2 - (3 * 90 * u + 2 * 12 * u) / 2 + 45 * u, h / 2 + 40 * u + 16 * u);
      const after = await until('the cash paid', async () => {
        const v = Number(await pref(t.page, 'vyk_PointHoard'));
        return v > cash ? v : 0;
      }, 5000);
      if (after !== cash + 4000) throw new Error(`cash ${cash} -> ${after}, expected +4000`);
      cash = after;
    });
    await check('a reload keeps the cash', async () => {
      // At once, before the batched copy: the flush as the page goes keeps the purchase.
      await t.page.reload();
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      const menuAt = await until('the main menu', async () => {
        const s = await state(t.page);
        return s && s.scene === 'MainMenu'
          ? await t.page.evaluate(() => performance.now()) : 0;
      }, 20000, 20);
      figure('main menu on screen after load (consent given) ms', Math.round(menuAt));
      const v = Number(await until('the cash', () => pref(t.page, 'vyk_PointHoard')));
      if (v !== cash) throw new Error(`cash ${v} after the reload, ${cash} before`);
    });
    await check('a touch on PLAY, then the fighters to choose from', async () => {
      // Past the tutorial, as the desktop's window scripts start.
      await t.page.evaluate(() => Module.ccall('vyk_set_pref_int', null, ['string', 'number'], ['Tutorial', 1]));
      await tapOn(t, 'CanvasMenu.BtnPlay', true);
      await until('the fighters', () => rect(t.page, 'CharacterSelection.Next'), 15000);
      await shot(t.page, 'fighters');
    });
    await check('on to the city on foot: one thumb on the arrows, the other turning the camera', async () => {
      await sleep(500);
      await tapOn(t, 'CharacterSelection.Next', true);
      await tapOn(t, 'GunSelection.SelectMode 3', true);
      await until('the city', async () => {
        if ((await state(t.page)).blocking) await closeAd(t);
        return (await state(t.page)).scene === 'GamePlayLowPolyNew';
      }, 30000);
      await tapOn(t, 'GameManager.HideMsnBriefingNow', true);
      const pad = await until('the on-foot pads', () => rect(t.page, '/GameCanvas/HUD/Foot Controls/Forward'), 15000);
      await sleep(1500);
      const pos = async () => JSON.parse(await t.page.evaluate(() =>
        Module.ccall('vyk_position', 'string', ['string'], ['/Rigs/TPS Camera'])) || 'null');
      const before = await pos();
      await t.fingers.start(1, pad.x + pad.width / 2, pad.y + pad.height / 2);
      await t.fingers.start(2, 600, 200);
      for (let i = 0; i < 40; i++) {
        await t.fingers.move(2, 600 + i * 3, 200);
        await sleep(50);
      }
      const s = await state(t.page);
      figure('city on foot at 844x390 (canvas ' + s.width + 'x' + s.height + ') fps', s.fps.toFixed(1));
      await t.fingers.end(2);
      await t.fingers.end(1);
      const after = await pos();
      const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
      if (!(moved > 0.5)) throw new Error(`the player moved ${moved.toFixed(2)} m`);
      await shot(t.page, 'foot');
    });
    await ctx.close();

    // Two thumbs driving: the walk to the car parked by the start, its Get In button, then one
    // finger holding the throttle while the other steers left; the car goes and turns.
    await check('two thumbs driving: the throttle held while the other steers', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c);
      await intoCity(t, url);
      const car = await intoCar(t);
      const gas = await middleOf(t, '/GameCanvas/HUD/Drive Controls/Forward');
      // Left: the car stands at the kerb on the right, the street to its left.
      const left = await middleOf(t, '/GameCanvas/HUD/Drive Controls/Steer Arrows/Left');
      await sleep(1000);
      const start = await pose(t.page, car);
      // The game steps one frame an animation frame: the drive is counted in its frames (60 a
      // second of game time), the frames a second sampled on the way.
      const fps = [], draws = [], busy = [];
      const sample = async (s) => {
        fps.push(s.fps);
        draws.push(s.drawCalls);
        busy.push(s.frameMs);
      };
      await t.fingers.start(1, gas[0], gas[1]);
      await frames(t, 60, sample);
      const straight = await pose(t.page, car);
      await t.fingers.start(2, left[0], left[1]);
      await frames(t, 90, sample);
      const turned = await pose(t.page, car);
      const both = (await state(t.page)).held;
      await t.fingers.end(2);
      await sleep(300);
      const one = (await state(t.page)).held;
      await shot(t.page, 'driving');
      await t.fingers.end(1);
      await sleep(300);
      const none = (await state(t.page)).held;
      const s = await state(t.page);
      const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];
      figure(`driving in the city at 844x390 (canvas ${s.width}x${s.height}) fps, median`,
             median(fps).toFixed(1));
      figure('driving: fps, lowest second', Math.min(...fps).toFixed(1));
      figure('driving: draw calls a frame, median', median(draws).toFixed(0));
      figure('driving: the game\'s own ms a frame (logic, drawing calls), median', median(busy).toFixed(1));
      if (both !== 'Forward Left' || one !== 'Forward' || none !== '')
        throw new Error(`held: "${both}" with both thumbs, "${one}" with one, "${none}" with none`);
      const went = flat(start.position, turned.position);
      if (!(flat(start.position, straight.position) > 1.5)) throw new Error(
        `the car went ${flat(start.position, straight.position).toFixed(1)} m on the throttle`);
      // Left, seen from above with z ahead and x to the right: the heading's yaw falls.
      const turnedBy = -turn(yaw(straight.forward), yaw(turned.forward));
      if (!(turnedBy > 15)) throw new Error(`the car turned ${turnedBy.toFixed(0)} degrees (went ${went.toFixed(1)} m)`);
      await c.close();
    });

    // Tilt: the controls panel's TILT, then the device's orientation (overridden through the
    // DevTools protocol, the phone held sideways) steers the car while a thumb holds the throttle.
    await check('the tilt scheme: the device turned like a wheel steers the car', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c);
      const kFull = 30;  // degrees of tilt for full lock
      const level = (beta) => t.cdp.send('DeviceOrientation.setDeviceOrientationOverride',
                                         { alpha: 0, beta, gamma: 0 });
      await level(0);
      await intoCity(t, url);
      // The controls panel (an ad may come up over it: closed), its TILT, and the panel gone.
      await tapOn(t, '/GameCanvas/HUD/Settings', true);
      const tiltButton = '/GameCanvas/Settings/Accelrometer';
      await until('the panel closed by TILT', async () => {
        if ((await state(t.page)).blocking) await closeAd(t);
        else if (await rect(t.page, tiltButton)) await tapOn(t, tiltButton, true);
        await sleep(300);
        return !(await state(t.page)).blocking && !(await rect(t.page, tiltButton));
      }, 30000, 0);
      const car = await intoCar(t);
      if (!(await rect(t.page, '/GameCanvas/HUD/Drive Controls/Steer Tilt/Tilt')))
        throw new Error('the tilt gauge is not on screen');
      const gas = await middleOf(t, '/GameCanvas/HUD/Drive Controls/Forward');
      await t.fingers.start(1, gas[0], gas[1]);
      await frames(t, 45);
      const a = await pose(t.page, car);
      await frames(t, 30);
      const b = await pose(t.page, car);
      const level0 = turn(yaw(a.forward), yaw(b.forward));
      // Its top edge down, held with its top to the left: its left side down, a left turn (the
      // street is on the car's left), at full lock.
      await level(-kFull);
      await frames(t, 90);
      const c2 = await pose(t.page, car);
      await shot(t.page, 'tilt');
      await t.fingers.end(1);
      await t.cdp.send('DeviceOrientation.clearDeviceOrientationOverride');
      const tilted = -turn(yaw(b.forward), yaw(c2.forward));
      const st = await state(t.page);
      if (!(st.tilt < -0.99)) throw new Error(`the tilt axis stands at ${st.tilt}`);
      if (Math.abs(level0) > 5) throw new Error(`held level, the car turned ${level0.toFixed(0)} degrees`);
      if (!(tilted > 15)) throw new Error(`tilted left, the car turned ${tilted.toFixed(0)} degrees left`);
      await c.close();
    });

    // The tab hidden, as a phone's app goes to the background: no frames, the saves copied at
    // once; shown again: the game goes on and the app-open ad comes up, once.
    await check('the tab hidden then shown: paused, saved, and the app-open ad on return', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c);
      await t.page.goto(url);
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 60000);
      await tapOn(t, 'DailyRewardCalendar.Claim');
      await until('the PLAY button', () => rect(t.page, 'CanvasMenu.BtnPlay'), 20000);
      await frames(t, 60);  // the app-open ad loads after the consent
      const shown = (await state(t.page)).appOpenShown;
      const savedAt = await t.page.evaluate(() => window.vykSavedAt || 0);
      const other = await c.newPage();
      await other.bringToFront();
      await until('the tab hidden', () => t.page.evaluate(() => document.hidden), 5000);
      const hiddenAt = (await state(t.page)).frame;
      await until('the saves copied as the tab went', () =>
        t.page.evaluate((b) => (window.vykSavedAt || 0) > b, savedAt), 5000);
      await sleep(1500);
      const later = (await state(t.page)).frame;
      if (later !== hiddenAt) throw new Error(`hidden, the game ran ${later - hiddenAt} frames`);
      await t.page.bringToFront();
      await other.close();
      await until('the app-open ad', async () => (await state(t.page)).ad === 'appopen', 10000);
      await shot(t.page, 'app-open');
      const s = await state(t.page);
      if (s.appOpenShown !== shown + 1)
        throw new Error(`app-open ads shown: ${shown} before, ${s.appOpenShown} after`);
      await closeAd(t);
      await until('the ad closed', async () => !(await state(t.page)).blocking, 5000);
      const back = (await state(t.page)).frame;
      await until('the game running', async () => (await state(t.page)).frame > back + 10, 10000);
      await c.close();
    });

    // A reload while a copy of the saves to IndexedDB is in flight (held open by reads): the
    // copy of the purchase itself, or an older one that the purchase's commit came after. After
    // the reload the cash is paid once, neither lost nor paid twice, and stays so.
    const midCommit = [
      { name: 'the purchase\'s own copy in flight', holdMs: 400, before: false },
      { name: 'an older copy in flight as the purchase commits', holdMs: 1500, before: true },
    ];
    for (const k of midCommit) await check(`a reload in the middle of a save (${k.name}): paid once`, async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c, (holdMs) => {
        // Copies begun before the page goes are held; the page's own last copy is not.
        window.addEventListener('pagehide', () => { window.vykHoldCopies = false; });
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...a) {
          const r = put.apply(this, a);
          if (window.vykHoldCopies) {
            window.vykCopiesHeld = (window.vykCopiesHeld || 0) + 1;
            const store = this, end = performance.now() + holdMs;
            const again = () => { if (performance.now() < end) store.get('store').onsuccess = again; };
            again();
          }
          return r;
        };
      }, k.holdMs);
      await t.page.goto(url);
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 60000);
      await tapOn(t, 'DailyRewardCalendar.Claim');
      await until('the PLAY button', () => rect(t.page, 'CanvasMenu.BtnPlay'), 20000);
      await sleep(500);
      const cash = Number(await pref(t.page, 'vyk_PointHoard')) || 0;
      await tapOn(t, 'CanvasMenu.CoinsStorePanel');
      await tapOn(t, 'CanvasMenu.StoreCoins cp_2');
      await tapOn(t, '/MenuCanvas/StorePopup/Box/Yes');
      await until('the store\'s confirmation', async () => (await state(t.page)).blocking, 5000);
      await t.page.evaluate((before) => {
        window.vykHoldCopies = true;
        window.vykCopiesHeld = 0;
        if (before) window.vykFlush();  // a copy of the saves as they are, before the purchase
      }, k.before);
      const w = 844, h = 390, u = h / 360;
      await t.fingers.tap(w / 2 - (3 * 90 * u + 2 * 12 * u) / 2 + 45 * u, h / 2 + 40 * u + 16 * u);
      await until('the cash paid with a copy in flight', async () =>
        Number(await pref(t.page, 'vyk_PointHoard')) > cash &&
        await t.page.evaluate(() => window.vykCopiesHeld > 0), 5000, 5);
      await t.page.reload();
      for (const when of ['after the reload', 'after a second reload']) {
        await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
        const v = Number(await until('the cash', () => pref(t.page, 'vyk_PointHoard')));
        if (v !== cash + 4000) throw new Error(`cash ${v} ${when}, ${cash} before a purchase of 4000`);
        if (when === 'after the reload') await t.page.reload();
      }
      await c.close();
    });

    // The scenario scripts, played in the page as in the desktop window.
    const scripts = ['tests/window/city-drive.vyk', 'tests/window/city-foot.vyk'];
    for (const s of scripts) {
      await check(`the script ${s} in the page`, async () => {
        const c = await browser.createBrowserContext();
        const text = fs.readFileSync(path.join(root, s), 'utf8');
        const p = await newPage(c, (src) => { window.vykScript = src; }, text);
        await p.page.evaluateOnNewDocument((src) => { window.vykScript = src; }, text);
        await p.page.goto(url);
        const r = await until('the script\'s end', () => p.page.evaluate(() => window.vykScriptResult), 120000, 200);
        if (r.code !== 0) throw new Error(`exit ${r.code}: ${r.text}`);
        const n = await colours(p.page);
        if (n < 12) throw new Error(`the last picture has ${n} colours`);
        await shot(p.page, path.basename(s, '.vyk'));
        await c.close();
      });
    }

    // ?record=1: a short session written down, ended by the page's "Save recording", offered as
    // a download, and the script it offers replays headless.
    await check('a session recorded in the page, saved, and replayed headless', async () => {
      const c = await browser.createBrowserContext();
      const t = await newPage(c);
      await t.cdp.send('Page.setDownloadBehavior', { behavior: 'deny' }).catch(() => {});
      await t.page.goto(url + (url.includes('?') ? '&' : '?') + 'record=1');
      await until('the first frame', () => t.page.evaluate(() => window.vykFirstFrameAt), 30000);
      const label = await t.page.evaluate(() => document.getElementById('record').textContent);
      if (label !== 'Save recording') throw new Error(`the link says: ${label}`);
      await tapOn(t, 'AdsManager.OnAcceptConsent');
      await until('the main menu', async () => (await state(t.page)).scene === 'MainMenu', 20000);
      await sleep(300);
      await t.page.click('#record');
      const text = await until('the recording', () => t.page.evaluate(() => window.vykRecording()), 5000);
      const link = await t.page.evaluate(() => {
        const a = document.getElementById('record');
        return { download: a.download, href: a.href };
      });
      if (link.download !== 'vyk-session.vyk' || !link.href.startsWith('blob:'))
        throw new Error(`the link offers ${JSON.stringify(link)}`);
      const lines = text.split('\n').filter((l) => l.trim() && !l.startsWith('#'));
      if (!lines.length || !lines[0].startsWith('session '))
        throw new Error(`it starts: ${lines.slice(0, 2).join(' / ')}`);
      if (!lines[lines.length - 1].startsWith('expect '))
        throw new Error(`it ends: ${lines[lines.length - 1]}`);
      if (!lines.some((l) => l.startsWith('press-at ')))
        throw new Error('the touch on Accept is not in it');
      await c.close();
      // The replay: the same session headless, its expectations met.
      const vykJs = path.join(path.dirname(site), 'vyk.js');
      if (!fs.existsSync(vykJs)) throw new Error(`no ${vykJs}`);
      const file = path.join(require('os').tmpdir(), `vyk-web-recording-${process.pid}.vyk`);
      fs.writeFileSync(file, text);
      try {
        const r = require('child_process').spawnSync(process.execPath, [vykJs, 'run', '--script', file],
                                                     { cwd: root, encoding: 'utf8', timeout: 120000 });
        if (r.status !== 0)
          throw new Error(`the replay exits ${r.status}: ${(r.stdout + r.stderr).slice(-600)}`);
      } finally {
        fs.unlinkSync(file);
      }
    });
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(`tests/web: ${failures ? failures + ' failed' : 'all held'} in the browser`);
  return failures;
}

main().then((n) => process.exit(n ? 1 : 0), (e) => {
  console.log(`FAIL tests/web: ${e.stack || e}`);
  process.exit(1);
});
