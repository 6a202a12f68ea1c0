// The driver for Debian's Firefox ESR over WebDriver BiDi (its remote agent's WebSocket; the `ws`
// package from tests/web/package.json). Headless Firefox gives no WebGL2 context on a machine
// without a GPU, so by default it runs in a window on an Xvfb display of our own; `headless: true`
// runs it without one (the 2D canvas's path). The size and pixel ratio are the page's viewport
// (browsingContext.setViewport); touch actions arrive as touch events.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const WebSocket = require('ws');
const { startXvfb } = require('./xvfb.js');
const { TouchActions } = require('./actions.js');
const { findExecutable, spawnGroup, killGroup, tempDir, removeDir, jsonScript, jsonResult, within } = require('./common.js');

function findFirefox() {
  return findExecutable(['firefox-esr', 'firefox'], 'CB_FIREFOX', 'Firefox not found on PATH (Debian package "firefox-esr")');
}

// A profile that starts quietly, saves downloads to `downloads` without asking, and has touch events.
function writeProfile(dir, downloads) {
  const prefs = {
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'toolkit.telemetry.reportingpolicy.firstRun': false,
    'app.update.disabledForTesting': true,
    'dom.w3c_touch_events.enabled': 1,
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.start_downloads_in_tmp_dir': false,
    'browser.download.alwaysOpenPanel': false,
    'browser.download.panel.shown': true,
    'browser.helperApps.neverAsk.saveToDisk': 'image/png',
  };
  fs.writeFileSync(path.join(dir, 'user.js'),
    Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
}

class FirefoxDriver {
  static async launch({ width, height, scale, downloads, core, headless = false }) {
    const d = new FirefoxDriver(headless);
    try {
      d.profile = tempDir('colorbook-firefox-');
      writeProfile(d.profile, downloads || path.join(d.profile, 'downloads'));
      const env = { MOZ_CRASHREPORTER_DISABLE: '1' };
      if (headless) env.MOZ_HEADLESS = '1';
      else {
        d.xvfb = await startXvfb({ core });
        env.DISPLAY = d.xvfb.display;
      }
      const args = ['--remote-debugging-port=0', '--profile', d.profile, '--no-remote', '--new-instance'];
      if (headless) args.push('--headless');
      d.proc = spawnGroup(findFirefox(), [...args, 'about:blank'], { core, env });
      d.pids = d.xvfb ? [d.proc.pid, d.xvfb.pid] : [d.proc.pid];
      const url = await within(new Promise((resolve, reject) => {
        const look = () => {
          const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(d.proc.log);
          if (m) resolve(m[1]);
        };
        d.proc.stderr.on('data', look);
        d.proc.on('exit', (code) => reject(new Error(`Firefox exited (${code}): ${d.proc.log.slice(-2000)}`)));
        look();
      }), 120000, 'Firefox\'s remote agent to listen');
      await d.connect(`${url}/session`);
      await d.send('session.new', { capabilities: { alwaysMatch: { acceptInsecureCerts: false } } });
      const { contexts } = await d.send('browsingContext.getTree', {});
      d.context = contexts[0].context;
      await d.send('session.subscribe', { events: ['log.entryAdded'] });
      await d.send('browsingContext.setViewport', { context: d.context, viewport: { width, height }, devicePixelRatio: scale });
    } catch (e) {
      await d.close();
      throw e;
    }
    return d;
  }

  constructor(headless) {
    this.name = headless ? 'firefox-headless' : 'firefox';
    this.touchInput = 'touch';
    this.actions = new TouchActions(this.touchInput);
    this.nextId = 1;
    this.pending = new Map();
    this.console = [];
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(url, { perMessageDeflate: false });
      this.ws.on('open', resolve);
      this.ws.on('error', reject);
      this.ws.on('close', () => {
        for (const { reject: r, method } of this.pending.values()) r(new Error(`${method}: Firefox closed the connection`));
        this.pending.clear();
      });
      this.ws.on('message', (data) => {
        const msg = JSON.parse(data);
        if (msg.id !== undefined && this.pending.has(msg.id)) {
          const p = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.type === 'error') p.reject(new Error(`${p.method}: ${msg.error}: ${msg.message}`));
          else p.resolve(msg.result);
        } else if (msg.method === 'log.entryAdded') {
          this.console.push(`${msg.params.level}: ${msg.params.text}`);
          if (this.console.length > 500) this.console.shift();
        }
      });
    });
  }

  send(method, params) {
    if (!this.ws || this.ws.readyState !== WebSocket.OPEN) return Promise.reject(new Error(`${method}: Firefox is not connected`));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  async goto(url) {
    await within(this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' }), 300000, `loading ${url}`);
  }

  async reload() {
    await within(this.send('browsingContext.reload', { context: this.context, wait: 'complete' }), 300000, 'reloading');
  }

  // Evaluates as the person's doing (user activation), as chromium's driver does.
  async eval(expression, { timeoutMs = 60000, userGesture = true } = {}) {
    const r = await within(this.send('script.evaluate', {
      expression: `new Promise((done) => { ${jsonScript(expression, 'done')}; })`,
      target: { context: this.context }, awaitPromise: true, userActivation: userGesture, resultOwnership: 'none',
    }), timeoutMs, `evaluating ${expression}`);
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    const fields = Object.fromEntries(r.result.value.map(([k, v]) => [k, v.value]));
    return jsonResult(expression, fields);
  }

  async touch(type, points) {
    const actions = this.actions.toActions(type, points);
    if (actions) await this.send('input.performActions', { context: this.context, actions });
  }

  // Gives the file input `selector` these files, as a person choosing them would.
  async setFiles(selector, files) {
    const r = await this.send('script.evaluate', {
      expression: `document.querySelector(${JSON.stringify(selector)})`,
      target: { context: this.context }, awaitPromise: false, resultOwnership: 'root',
    });
    if (r.type === 'exception' || r.result.type !== 'node') throw new Error(`no ${selector} in the page`);
    await this.send('input.setFiles', { context: this.context, element: { sharedId: r.result.sharedId }, files });
  }

  async screenshot() {
    const { data } = await this.send('browsingContext.captureScreenshot', { context: this.context, origin: 'viewport' });
    return Buffer.from(data, 'base64');
  }

  // Cuts the page's network (requests fail as on a device with none).
  async setOffline(offline) {
    await this.send('emulation.setNetworkConditions', { contexts: [this.context], networkConditions: offline ? { type: 'offline' } : null });
  }

  async close() {
    if (this.ws && this.ws.readyState === WebSocket.OPEN) {
      try { await within(this.send('browser.close', {}), 5000, 'closing Firefox'); } catch { /* killed below */ }
      this.ws.terminate();
    }
    if (this.proc) await killGroup(this.proc);
    if (this.xvfb) await this.xvfb.close();
    if (this.profile) await removeDir(this.profile);
  }
}

module.exports = { FirefoxDriver };
