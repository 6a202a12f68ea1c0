// Debian's chromium, headless, driven through its DevTools protocol over a pipe (no browser is
// downloaded, no npm package needed). One Browser holds the process; a Page is one tab's session.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { findExecutable } = require('./drivers/common.js');

// The browser to drive: $CB_CHROMIUM, else chromium (or chromium-browser) on PATH.
function findChromium() {
  return findExecutable(['chromium', 'chromium-browser'], 'CB_CHROMIUM', 'chromium not found on PATH (Debian package "chromium")');
}

class Browser {
  // `core`: run the browser (and every process it starts) on that CPU alone, for benchmarks.
  // `profile`: a user-data-dir of the caller's (kept when the browser closes, to open it again);
  // without one, a fresh profile that goes with the browser.
  static async launch({ extraArgs = [], core, profile: own } = {}) {
    const profile = own || fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-chromium-'));
    const args = [
      '--headless',
      '--remote-debugging-pipe',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--disable-features=Translate,MediaRouter,OptimizationHints',
      '--metrics-recording-only',
      '--password-store=basic',
      '--use-mock-keychain',
      `--user-data-dir=${profile}`,
      ...extraArgs,
    ];
    // The sandbox cannot start as root (CI runs as root); anyone else keeps it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    // In a process group of its own, so that closing ends its helper processes too.
    const [exe, argv] = core === undefined ? [findChromium(), args] : ['taskset', ['-c', String(core), findChromium(), ...args]];
    const proc = spawn(exe, argv, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const b = new Browser(proc, profile, !own);
    await b.send('Target.setDiscoverTargets', { discover: true });
    return b;
  }

  constructor(proc, profile, ownsProfile = true) {
    this.proc = proc;
    this.profile = profile;
    this.ownsProfile = ownsProfile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();  // sessionId|'' -> Set of (method, params)
    this.stderr = '';
    this.exited = false;
    proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    proc.on('exit', (code) => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error(`chromium exited (${code}): ${this.stderr.slice(-2000)}`));
      this.pending.clear();
    });
    this.writer = proc.stdio[3];
    let buf = Buffer.alloc(0);
    proc.stdio[4].on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      let at;
      while ((at = buf.indexOf(0)) >= 0) {
        const msg = JSON.parse(buf.subarray(0, at).toString('utf8'));
        buf = buf.subarray(at + 1);
        this.dispatch(msg);
      }
    });
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message} ${msg.error.data || ''}`));
      else p.resolve(msg.result);
      return;
    }
    const set = this.listeners.get(msg.sessionId || '');
    if (set) for (const fn of [...set]) fn(msg.method, msg.params);
  }

  send(method, params = {}, sessionId) {
    if (this.exited) return Promise.reject(new Error('chromium is not running'));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.writer.write(JSON.stringify(msg) + '\0');
    });
  }

  on(sessionId, fn) {
    const key = sessionId || '';
    if (!this.listeners.has(key)) this.listeners.set(key, new Set());
    this.listeners.get(key).add(fn);
    return () => this.listeners.get(key).delete(fn);
  }

  // Ends the browser and every process it started at once, as a crash or a flat battery would:
  // nothing of it runs another instruction.
  async kill() {
    if (!this.exited) {
      try { process.kill(-this.proc.pid, 'SIGKILL'); } catch { /* gone already */ }
      await new Promise((r) => (this.exited ? r() : this.proc.on('exit', r)));
    }
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch { /* none left */ }
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.init();
    return page;
  }

  async close() {
    if (!this.exited) {
      let timer;
      try {
        await Promise.race([this.send('Browser.close'), new Promise((r) => { timer = setTimeout(r, 3000); })]);
      } catch { /* gone already */ }
      clearTimeout(timer);
      if (!this.exited) this.proc.kill('SIGKILL');
      await new Promise((r) => (this.exited ? r() : this.proc.on('exit', r)));
    }
    // Helpers still writing into the profile after the browser has gone end with their group.
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch { /* none left */ }
    if (!this.ownsProfile) return;
    for (let i = 0; ; ++i) {
      try {
        fs.rmSync(this.profile, { recursive: true, force: true });
        break;
      } catch (e) {
        if (i === 20) throw e;
        await new Promise((r) => setTimeout(r, 250));
      }
    }
  }
}

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }
  on(fn) { return this.browser.on(this.sessionId, fn); }

  // Resolves with the params of the next event `method` for which `pred` holds.
  waitFor(method, pred = () => true, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { off(); reject(new Error(`timed out waiting for ${method}`)); }, timeoutMs);
      const off = this.on((m, p) => {
        if (m === method && pred(p)) { clearTimeout(timer); off(); resolve(p); }
      });
    });
  }

  async init() {
    this.on((method, p) => {
      if (method === 'Runtime.consoleAPICalled') {
        this.console.push(`${p.type}: ${p.args.map((a) => a.value ?? a.description ?? '').join(' ')}`);
      } else if (method === 'Runtime.exceptionThrown') {
        this.errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text);
      }
    });
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Network.enable');
  }

  // A phone held in landscape: CSS size, pixel ratio, touch.
  async emulatePhone({ width = 844, height = 390, scale = 3 } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: scale, mobile: true,
      screenOrientation: { type: 'landscapePrimary', angle: 90 },
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  async goto(url, { timeoutMs = 60000 } = {}) {
    const loaded = this.waitFor('Page.loadEventFired', () => true, timeoutMs);
    const r = await this.send('Page.navigate', { url });
    if (r.errorText) throw new Error(`navigating to ${url}: ${r.errorText}`);
    await loaded;
  }

  async reload({ timeoutMs = 60000 } = {}) {
    const loaded = this.waitFor('Page.loadEventFired', () => true, timeoutMs);
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  // Evaluates an expression (awaiting a promise) in the page and returns its value. It runs as the
  // person's doing (a user gesture) unless `userGesture` is false.
  async eval(expression, { timeoutMs = 60000, userGesture = true } = {}) {
    let timer;
    const r = await Promise.race([
      this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture }),
      new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out evaluating ${expression}`)), timeoutMs); }),
    ]).finally(() => clearTimeout(timer));
    if (r.exceptionDetails) {
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Touch points [x, y, id] are CSS pixels from the page's top-left; the id (default: the
  // point's place in the list) tells fingers apart. A touchEnd lists the fingers still down.
  touch(type, points) {
    return this.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([x, y, id], i) => ({ x, y, id: id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // Gives the page's file input (a CSS selector, or the node a file chooser event named) these
  // files, as a person choosing them would; the input's change event follows.
  async setFiles(target, files) {
    if (typeof target === 'number') return this.send('DOM.setFileInputFiles', { files, backendNodeId: target });
    const { root } = await this.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await this.send('DOM.querySelector', { nodeId: root.nodeId, selector: target });
    if (!nodeId) throw new Error(`no ${target} in the page`);
    return this.send('DOM.setFileInputFiles', { files, nodeId });
  }

  // Drags files from outside the browser onto the page and drops them at a CSS point.
  async dropFiles([x, y], files) {
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await this.send('Input.dispatchDragEvent', { type, x, y, data });
  }

  // The page as it is drawn, in device pixels, as PNG bytes.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', fromSurface: true, captureBeyondViewport: false });
    return Buffer.from(data, 'base64');
  }
}

module.exports = { Browser, Page, findChromium };
