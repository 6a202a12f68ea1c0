// The driver for WebKitGTK (Debian's webkit2gtk-driver): WebKitWebDriver runs its MiniBrowser in a
// window on an Xvfb display of our own, over classic W3C WebDriver (./webdriver.js). The pixel
// ratio is GTK's window scale (GDK_SCALE), the page's size the window's, corrected for the
// browser's own bars. WebKitGTK offers touch events only with a touch screen, which Xvfb has not:
// its driver turns touch actions into mouse events, so this driver presses with the mouse.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { startXvfb } = require('./xvfb.js');
const { WebDriverSession } = require('./webdriver.js');
const { TouchActions } = require('./actions.js');
const { spawnGroup, killGroup, tempDir, removeDir, freePort, jsonScript, jsonResult, within } = require('./common.js');

function findMiniBrowser() {
  if (process.env.CB_WEBKIT_BROWSER) return process.env.CB_WEBKIT_BROWSER;
  for (const lib of ['/usr/lib', '/usr/libexec']) {
    let dirs = [];
    try { dirs = fs.readdirSync(lib); } catch { continue; }
    for (const d of ['', ...dirs]) {
      const p = path.join(lib, d, 'webkit2gtk-4.1', 'MiniBrowser');
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('WebKitGTK\'s MiniBrowser not found (Debian package "libwebkit2gtk-4.1-0"; or set CB_WEBKIT_BROWSER)');
}

class WebKitDriver {
  static async launch({ width, height, scale, downloads, core }) {
    const d = new WebKitDriver();
    try {
      d.xvfb = await startXvfb({ core });
      // A new profile: WebKitGTK keeps a site's data under the XDG folders of the home it runs in.
      d.home = tempDir('colorbook-webkit-');
      // Downloads go to the user's download folder, which GLib reads from user-dirs.dirs.
      d.downloads = downloads || path.join(d.home, 'Downloads');
      fs.mkdirSync(path.join(d.home, 'config'), { recursive: true });
      fs.writeFileSync(path.join(d.home, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR=${JSON.stringify(d.downloads)}\n`);
      const port = await freePort();
      const env = {
        DISPLAY: d.xvfb.display, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1', GDK_BACKEND: 'x11',
        HOME: d.home, XDG_DATA_HOME: path.join(d.home, 'data'), XDG_CACHE_HOME: path.join(d.home, 'cache'),
        XDG_CONFIG_HOME: path.join(d.home, 'config'),
      };
      d.proc = spawnGroup('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { core, env });
      d.pids = [d.proc.pid, d.xvfb.pid];
      const base = `http://127.0.0.1:${port}`;
      // The driver listens a moment after it starts.
      for (let i = 0; ; ++i) {
        try {
          await fetch(`${base}/status`);
          break;
        } catch (e) {
          if (d.proc.exitCode !== null || i === 200) throw new Error(`WebKitWebDriver does not answer: ${d.proc.log}`);
          await new Promise((r) => setTimeout(r, 100));
        }
      }
      d.session = await WebDriverSession.create(base, {
        'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] },
      });
      await d.session.setTimeouts({ script: 600000, pageLoad: 300000 });
      await d.fitWindow(width, height);
    } catch (e) {
      await d.close();
      throw e;
    }
    return d;
  }

  constructor() {
    this.name = 'webkit';
    this.touchInput = 'mouse';
    this.actions = new TouchActions(this.touchInput);
  }

  // Sizes the window so that the page itself is width x height CSS pixels.
  async fitWindow(width, height) {
    let w = width, h = height;
    for (let i = 0; i < 4; ++i) {
      await this.session.setWindowRect({ x: 0, y: 0, width: w, height: h });
      const [iw, ih] = await this.eval('[innerWidth, innerHeight]');
      if (iw === width && ih === height) return;
      w += width - iw;
      h += height - ih;
    }
    throw new Error(`WebKit's page does not come to ${width} x ${height}`);
  }

  async goto(url) { await within(this.session.navigate(url), 300000, `loading ${url}`); }
  async reload() { await within(this.session.refresh(), 300000, 'reloading'); }

  async eval(expression, { timeoutMs = 60000 } = {}) {
    const script = `const done = arguments[arguments.length - 1]; ${jsonScript(expression, 'done')};`;
    return jsonResult(expression, await within(this.session.executeAsync(script), timeoutMs, `evaluating ${expression}`));
  }

  async touch(type, points) {
    const actions = this.actions.toActions(type, points);
    if (actions) await this.session.performActions(actions);
  }

  setFiles(selector, files) { return this.session.setFiles(selector, files); }
  screenshot() { return this.session.screenshot(); }

  async close() {
    if (this.session) {
      try { await within(this.session.delete(), 10000, 'ending the session'); } catch { /* the driver goes anyway */ }
    }
    if (this.proc) await killGroup(this.proc);
    if (this.xvfb) await this.xvfb.close();
    if (this.home) await removeDir(this.home);
  }
}

module.exports = { WebKitDriver };
