// The driver for Debian's chromium: headless, over the DevTools protocol's pipe (../cdp.js), with
// the phone's or tablet's size, pixel ratio and touch emulated.
'use strict';
const { Browser } = require('../cdp.js');

class ChromiumDriver {
  static async launch({ width, height, scale, downloads, core, mobile = true }) {
    const browser = await Browser.launch({ core });
    const d = new ChromiumDriver(browser);
    try {
      if (downloads) await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
      d.page = await browser.newPage();
      if (mobile) await d.page.emulatePhone({ width, height, scale });
      else await d.page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
    } catch (e) {
      await browser.close();
      throw e;
    }
    return d;
  }

  constructor(browser) {
    this.name = 'chromium';
    this.browser = browser;
    this.touchInput = 'touch';
    this.pids = [browser.proc.pid];
  }

  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  eval(expression, options) { return this.page.eval(expression, options); }
  touch(type, points) { return this.page.touch(type, points); }
  screenshot() { return this.page.screenshot(); }
  // Gives the file input `selector` these files, as a person choosing them would.
  setFiles(selector, files) { return this.page.setFiles(selector, files); }
  // Cuts the page's network (requests fail as on a device with none).
  setOffline(offline) {
    return this.page.send('Network.emulateNetworkConditions', { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
  close() { return this.browser.close(); }
}

module.exports = { ChromiumDriver };
