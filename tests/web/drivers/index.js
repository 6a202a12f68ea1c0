// The browsers the browser build is tested in, behind one small interface (a fresh profile per
// launch):
//
//   const d = await launch('chromium' | 'firefox' | 'firefox-headless' | 'webkit',
//                          { width, height, scale, downloads, core });
//   d.name, d.touchInput ('touch' or 'mouse': what d.touch presses with), d.pids (for CPU readings)
//   await d.goto(url); await d.reload();
//   await d.eval(expression)            the value (awaited, as JSON) of a page expression
//   await d.touch(type, [[x, y, id]])   'touchStart' | 'touchMove' | 'touchEnd' (the fingers still down)
//   await d.setFiles(selector, paths)   gives a file input these files, as a person choosing them
//   await d.screenshot()                the page in device pixels, PNG bytes
//   await d.setOffline(true)            where the driver can cut the page's network (else absent)
//   await d.close()                     ends the browser and removes its profile
'use strict';

const ENGINES = {
  chromium: (o) => require('./chromium.js').ChromiumDriver.launch(o),
  firefox: (o) => require('./firefox.js').FirefoxDriver.launch(o),
  'firefox-headless': (o) => require('./firefox.js').FirefoxDriver.launch({ ...o, headless: true }),
  webkit: (o) => require('./webkit.js').WebKitDriver.launch(o),
};

// The engines a run covers: $CB_ENGINES (comma-separated), else chromium, Firefox and WebKit.
function engines() {
  const list = (process.env.CB_ENGINES || 'chromium,firefox,webkit').split(',').map((s) => s.trim()).filter(Boolean);
  for (const e of list) if (!ENGINES[e]) throw new Error(`unknown engine ${e} (one of ${Object.keys(ENGINES).join(', ')})`);
  return list;
}

function launch(engine, { width = 844, height = 390, scale = 3, downloads, core, ...rest } = {}) {
  if (!ENGINES[engine]) throw new Error(`unknown engine ${engine}`);
  return ENGINES[engine]({ width, height, scale, downloads, core, ...rest });
}

module.exports = { launch, engines, ENGINES: Object.keys(ENGINES) };
