// The browser test of the web build: Debian's headless Chromium, driven through the DevTools
// protocol, plays the served game with touch events as a phone does.
//   node web/test/check.mjs --build build/web [--chromium PATH]
// Landscape (844x390): first frame, the preloader waited out, Play tapped, a run tapped through,
// the runner seen on the screen, death and the game-over panel, home; then a reload keeps the best
// score and the coins. Portrait (390x844): the runner and the track ahead are on the screen during
// a run. Any uncaught exception or error line in the console fails it. Screenshots go to
// <build>/check/. Also measured: the first frame against a bare SDL2 page, and the frames per second
// of an autoplay run.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../serve.mjs';

const require = createRequire(import.meta.url);
const args = process.argv.slice(2);
const opt = (name, def) => (args.includes(name) ? args[args.indexOf(name) + 1] : def);
const build = resolve(opt('--build', 'build/web'));
const shots = join(build, 'check');
mkdirSync(shots, { recursive: true });

let WebSocketImpl = globalThis.WebSocket;
for (const name of ['ws', '/usr/share/nodejs/ws']) {
  try {
    WebSocketImpl = require(name);  // Debian's node-ws
    break;
  } catch {}
}
if (!WebSocketImpl) throw new Error('no WebSocket: install node-ws (Debian) or use Node.js 22');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const problems = [];  // console errors and exceptions, all fatal
// Error lines the game writes by design: the advertising stand-in declines a share of its loads
// (assets/settings/services.ini, fill_rate and failure_rate), as the real service does.
const expectedErrors = [/^ERROR: (Banner|Interstitial|Rewarded)[\w ]* failed to load an ad with error : /];
let lastPage = null;
let step = 'start';
function fail(message) {
  throw new Error(`${step}: ${message}`);
}
function log(text) {
  console.log(`[web check] ${text}`);
}

// --- Chromium and its DevTools connection
function findChromium() {
  const given = opt('--chromium', process.env.CHROMIUM);
  if (given) return given;
  for (const dir of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
      try {
        require('node:fs').accessSync(join(dir, name), require('node:fs').constants.X_OK);
        return join(dir, name);
      } catch {}
  throw new Error('chromium not found on PATH (Debian package chromium)');
}

function launch(profile) {
  const flags = [
    '--headless=new', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', '--disable-extensions',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank',
  ];
  if (process.getuid?.() === 0) flags.unshift('--no-sandbox');  // Chromium refuses to start as root otherwise
  const proc = spawn(findChromium(), flags, { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolveUrl, reject) => {
    let err = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + err)), 60000);
    proc.stderr.on('data', (d) => {
      err += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
      if (m) {
        clearTimeout(timer);
        resolveUrl({ proc, url: m[1] });
      }
    });
    proc.on('exit', (code) => reject(new Error(`chromium exited (${code}):\n${err}`)));
  });
}

class Cdp {
  constructor(url) {
    this.ws = new WebSocketImpl(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.ws.onmessage = (ev) => {
      const msg = JSON.parse(typeof ev.data === 'string' ? ev.data : ev.data.toString());
      if (msg.id && this.waiting.has(msg.id)) {
        const { ok, no } = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) no(new Error(`${msg.error.message} (${JSON.stringify(msg.error.data || '')})`));
        else ok(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg);
      }
    };
    this.open = new Promise((ok, no) => {
      this.ws.onopen = ok;
      this.ws.onerror = (e) => no(new Error('DevTools connection failed: ' + (e.message || e)));
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.ws.send(JSON.stringify(msg));
    return new Promise((ok, no) => this.waiting.set(id, { ok, no }));
  }
  on(fn) {
    this.listeners.push(fn);
  }
}

// --- the page
class Page {
  constructor(cdp, sessionId) {
    this.cdp = cdp;
    this.sid = sessionId;
    this.lines = [];
  }
  send(method, params) {
    return this.cdp.send(method, params, this.sid);
  }
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) fail(`evaluating ${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }
  async waitFor(what, expression, seconds) {
    const until = Date.now() + seconds * 1000;
    // Not there yet while the page is still loading: asked again.
    const guarded = `(() => { try { return (${expression}); } catch (e) { return null; } })()`;
    for (;;) {
      let v = null;
      try {
        v = await this.eval(guarded);
      } catch (e) {
        if (!/Cannot find context|Execution context was destroyed|Inspected target navigated/.test(e.message)) throw e;
      }
      if (v) return v;
      if (problems.length) fail(problems.join('\n'));
      if (Date.now() > until) fail(`waited ${seconds} s for ${what}`);
      await sleep(100);
    }
  }
  async waitForLine(text, seconds) {
    const until = Date.now() + seconds * 1000;
    while (!this.lines.some((l) => l.includes(text))) {
      if (problems.length) fail(problems.join('\n'));
      if (Date.now() > until) fail(`waited ${seconds} s for the log line "${text}"`);
      await sleep(100);
    }
  }
  async setSize(width, height) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: 2, mobile: true,
      screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
    });
  }
  async navigate(url) {
    this.lines = [];
    await this.send('Page.navigate', { url });
  }
  async screenshot(name) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(shots, name), Buffer.from(data, 'base64'));
  }
  // The centre of a shown game object in the page's CSS pixels, or null.
  async locate(name) {
    return this.eval(`(() => {
      const at = Module.ccall('vr_web_locate', 'string', ['string'], [${JSON.stringify(name)}]);
      if (!at) return null;
      const [x, y] = at.split(' ').map(Number);
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { x: r.left + (x * r.width) / c.width, y: r.top + (y * r.height) / c.height,
               canvas: { left: r.left, top: r.top, width: r.width, height: r.height },
               view: { width: innerWidth, height: innerHeight } };
    })()`);
  }
  async text(name) {
    return this.eval(`Module.ccall('vr_web_text', 'string', ['string'], [${JSON.stringify(name)}])`);
  }
  async tap(x, y) {
    const point = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await sleep(60);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  // Taps a shown button until it goes away (a screen may ignore taps while it settles).
  async tapNamed(name, seconds = 30) {
    const where = `(${locateSource})(${JSON.stringify(name)})`;
    for (let i = 0; i < 8; i++) {
      const at = await this.waitFor(`${name} on the screen`, where, seconds);
      await this.tap(at.x, at.y);
      for (let t = 0; t < 15 && (await this.eval(where)); t++) await sleep(100);
      if (!(await this.eval(where))) return;
    }
    fail(`${name} stays on the screen however often it is tapped`);
  }
}
const locateSource = `(name) => {
  if (!window.Module || !Module.calledRun) return null;
  const at = Module.ccall('vr_web_locate', 'string', ['string'], [name]);
  if (!at) return null;
  const [x, y] = at.split(' ').map(Number);
  const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
  return { x: r.left + (x * r.width) / c.width, y: r.top + (y * r.height) / c.height };
}`;

async function openPage(cdp) {
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = new Page(cdp, sessionId);
  cdp.on((msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      page.lines.push(text);
      if ((msg.params.type === 'error' || msg.params.type === 'assert') && !expectedErrors.some((re) => re.test(text)))
        problems.push(`console error: ${text}`);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      problems.push(`uncaught exception: ${d.exception?.description || d.text}`);
    } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
      problems.push(`browser error: ${msg.params.entry.text} ${msg.params.entry.url || ''}`);
    }
  });
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return page;
}

// --- one run: from the home screen through a run to the game-over panel and home again. The run
// scores at least a point (each second does): a run that meets a spike at once is played again.
async function playOneRun(page, shape) {
  step = `${shape}: home`;
  await page.tapNamed('Play', 60);
  let seen = null, score = 0;
  for (let attempt = 1; ; attempt++) {
    step = `${shape}: run ${attempt}`;
    await page.tapNamed('TapToStart', 30);
    const started = Date.now();
    let lastTap = started, shot = false;
    while (!(await page.locate('GameOverPanel'))) {
      if (Date.now() - started > 120000) fail('the run did not end within two minutes');
      const at = await page.locate('PlayerHolder');
      if (at && !seen) seen = at;
      if (!shot && Date.now() - started > 1500) {
        await page.screenshot(`${shape}-run.png`);
        shot = true;
      }
      // Flip now and then once the first point is scored; a runner that flips blindly meets a
      // spike soon enough.
      if (Number(await page.text('Score/Count')) >= 1 && Date.now() - lastTap > 700) {
        await page.tap(at ? at.x + 40 : 200, at ? at.y : 100);
        lastTap = Date.now();
      }
      await sleep(100);
    }
    step = `${shape}: death`;
    await page.waitFor('the game-over panel', `(${locateSource})('HomeButton')`, 30);
    await sleep(600);  // the panel's entrance
    score = Number(await page.text('ScoreNumber'));
    if (score > 0 || attempt === 3) break;
    await page.tapNamed('PlayAgain', 10);
  }
  await page.screenshot(`${shape}-game-over.png`);
  if (!seen) fail('the runner was never on the screen');
  const inside = (p, r) => p.x >= r.left && p.x <= r.left + r.width && p.y >= r.top && p.y <= r.top + r.height;
  const view = { left: 0, top: 0, width: seen.view.width, height: seen.view.height };
  if (!inside(seen, seen.canvas) || !inside(seen, view))
    fail(`the runner is off the screen at (${seen.x.toFixed(0)}, ${seen.y.toFixed(0)}) in a ${view.width}x${view.height} page`);
  // The track ahead: the view reaches well right of the runner.
  const ahead = seen.canvas.left + seen.canvas.width - seen.x;
  if (ahead < seen.canvas.width * 0.3) fail(`only ${ahead.toFixed(0)} px of track in view ahead of the runner`);
  log(`${shape}: runner on the screen at (${seen.x.toFixed(0)}, ${seen.y.toFixed(0)}) of a ` +
      `${seen.canvas.width.toFixed(0)}x${seen.canvas.height.toFixed(0)} canvas; game over with ${score} points`);
  await page.tapNamed('HomeButton', 10);
  await page.waitFor('the home screen', `(${locateSource})('Play')`, 30);
  return score;
}

async function firstFrame(page, url, expression, seconds) {
  await page.navigate(url);
  return page.waitFor(`the first frame of ${url}`, expression, seconds);
}

async function main() {
  const server = await serve(build, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = mkdtempSync(join(tmpdir(), 'vantor-chromium-'));
  const browser = await launch(profile);
  const cdp = new Cdp(browser.url);
  let status = 0;
  try {
    await cdp.open;
    const page = (lastPage = await openPage(cdp));
    await page.setSize(844, 390);

    // First frames: the bare SDL2 page, then the game, twice each, in turn.
    step = 'first frame';
    const bare = [], game = [];
    for (let i = 0; i < 2; i++) {
      bare.push(await firstFrame(page, `${base}/probe/index.html`, 'window.probeFirstFrameMs', 60));
      game.push(await firstFrame(page, `${base}/app/index.html`, 'window.vantorFirstFrameMs', 120));
    }
    const best = (a) => Math.min(...a);
    log(`first frame after navigation: game ${best(game).toFixed(0)} ms, bare SDL2 page ${best(bare).toFixed(0)} ms ` +
        `(${(best(game) / best(bare)).toFixed(1)}x); every try: game ${game.map((v) => v.toFixed(0))}, bare ${bare.map((v) => v.toFixed(0))}`);

    // Landscape: a whole run.
    step = 'landscape: start';
    await page.waitFor('the home screen after the preloader', `(${locateSource})('Play')`, 90);
    // The first start's intro lies over the home screen (until one is closed).
    for (let t = 0; t < 30 && !(await page.locate('IntroSkip')); t++) await sleep(100);
    if (await page.locate('IntroSkip')) {
      await sleep(500);
      await page.screenshot('landscape-intro.png');
      await page.tapNamed('IntroSkip', 10);
      await sleep(500);
    }
    await page.screenshot('landscape-home.png');
    await playOneRun(page, 'landscape');

    // What the player keeps: the best score and the purse, written to the browser's storage.
    step = 'reload';
    const counters = async () => {
      // The home screen's counters, once they show the saved values ("BEST 12").
      await page.waitFor('the best score on the home screen', `Module.ccall('vr_web_text', 'string', ['string'], ['BestScore/Count']).startsWith('BEST')`, 10);
      return [await page.text('BestScore/Count'), await page.text('Coins/Count')];
    };
    const [bestScore, coins] = await counters();
    // The save file itself, as the game wrote it (its purse, runners and settings).
    const saveFile = `(() => { try { return Array.from(Module.FS.readFile('/data/DataInfo.dat')).join(','); } catch (e) { return ''; } })()`;
    if (!(Number((/\d+/.exec(bestScore) || ['0'])[0]) > 0))
      fail(`the home screen shows no best score after a run ("${bestScore}")`);
    await page.waitFor('the storage written', 'window.vantorStorage.available() && !window.vantorStorage.busy()', 30);
    const saved = await page.eval(saveFile);
    if (!saved) fail('the game wrote no save file in /data');
    // Written back already by the saves themselves, before the page is left.
    if (!((await page.eval('window.vantorStorage.syncs()')) > 0)) fail('no save reached the browser\'s storage');
    const lastLines = page.lines.slice();
    await page.send('Page.reload', {});
    page.lines = [];
    await page.waitFor('the first frame after the reload', 'window.vantorFirstFrameMs', 120);
    await page.waitFor('the home screen after the reload', `(${locateSource})('Play')`, 90);
    await sleep(500);
    const [bestAfter, coinsAfter] = await counters();
    if (page.lines.includes('Intro shown.')) fail('the intro came back after the reload: it was seen before');
    if (bestAfter !== bestScore || coinsAfter !== coins)
      fail(`best score ${bestScore} and coins ${coins} before the reload, ${bestAfter} and ${coinsAfter} after`);
    if ((await page.eval(saveFile)) !== saved) fail('the save file read back after the reload is not the one written');
    await page.screenshot('landscape-home-after-reload.png');

    // The back button closes what is open in the game, and the page stays.
    step = 'back button';
    for (let i = 0; i < 5 && !(await page.locate('Settings_Popup')); i++) {
      const at = await page.locate('Settings');
      if (at) await page.tap(at.x, at.y);
      await sleep(800);
    }
    await page.waitFor('the settings popup', `(${locateSource})('Settings_Popup')`, 10);
    await sleep(400);
    await page.eval('history.back()');
    await page.waitFor('the popup closed by the back button', `!(${locateSource})('Settings_Popup') && location.pathname.endsWith('/app/index.html')`, 10);
    await page.waitFor('the home screen', `(${locateSource})('Play')`, 10);
    log('back button: the settings popup closed, the page stayed');
    log(`reload: best score ${bestAfter} and coins ${coinsAfter} kept`);
    log('sound: ' + (lastLines.find((l) => /sound device/i.test(l)) || 'opened at the first tap'));

    // Portrait: the same run on a phone held upright.
    step = 'portrait: start';
    await page.setSize(390, 844);
    await sleep(500);
    await page.screenshot('portrait-home.png');
    await playOneRun(page, 'portrait');

    // Frames per second of an autoplay run.
    step = 'autoplay';
    await page.setSize(844, 390);
    await page.navigate(`${base}/app/index.html?autoplay`);
    await page.waitFor('the autoplay run', `(${locateSource})('PlayerHolder')`, 120);
    const fps = await page.eval(`new Promise((done) => {
      let frames = 0; const t0 = performance.now();
      const count = () => { frames++; if (performance.now() - t0 < 10000) requestAnimationFrame(count); else done(frames * 1000 / (performance.now() - t0)); };
      requestAnimationFrame(count);
    })`);
    await page.screenshot('autoplay.png');
    log(`autoplay: ${fps.toFixed(1)} frames per second in headless Chromium (software WebGL)`);

    // A browser without WebAssembly gets a message instead of a blank page; one without storage
    // plays and says that the progress will not be kept.
    step = 'no WebAssembly';
    const bare1 = await openPage(cdp);
    await bare1.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
    await bare1.navigate(`${base}/app/index.html`);
    const said = await bare1.waitFor('the message', `!document.getElementById('message').hidden && document.getElementById('message-text').textContent`, 20);
    if (!/WebAssembly/.test(said)) fail(`the message says "${said}"`);
    step = 'no storage';
    const bare2 = await openPage(cdp);
    await bare2.send('Page.addScriptToEvaluateOnNewDocument', {
      source: "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });",
    });
    await bare2.setSize(844, 390);
    await bare2.navigate(`${base}/app/index.html`);
    await bare2.waitFor('the first frame without storage', 'window.vantorFirstFrameMs', 120);
    const notice = await bare2.eval(`!document.getElementById('notice').hidden && document.getElementById('notice').textContent`);
    if (!notice || !/progress/.test(notice)) fail(`no notice about the progress (${notice})`);
    await bare2.screenshot('no-storage.png');
    log(`no WebAssembly: "${said}"; no storage: "${notice}"`);

    if (problems.length) fail(problems.join('\n'));
    log(`passed; screenshots in ${shots}`);
  } catch (e) {
    console.error(`[web check] FAILED at ${e.message}`);
    if (lastPage) console.error('The page\'s last lines:\n  ' + lastPage.lines.slice(-40).join('\n  '));
    status = 1;
  } finally {
    browser.proc.kill();
    server.close();
    await sleep(200);
    rmSync(profile, { recursive: true, force: true });
  }
  process.exit(status);
}

main();
