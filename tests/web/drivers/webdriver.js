// A small W3C WebDriver client over HTTP (fetch): the commands the tests use, nothing more.
'use strict';

class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value.error}: ${value.message}`);
    this.code = value.error;
  }
}

class WebDriverSession {
  // Resolves with a session of the driver at `base` (http://127.0.0.1:port).
  static async create(base, capabilities) {
    const v = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, v.sessionId, v.capabilities);
  }

  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  cmd(method, path, body) { return request(this.base, method, `/session/${this.id}${path}`, body); }

  // Runs `script` as an async function body whose last argument is the callback for its result.
  executeAsync(script, args = []) { return this.cmd('POST', '/execute/async', { script, args }); }
  navigate(url) { return this.cmd('POST', '/url', { url }); }
  refresh() { return this.cmd('POST', '/refresh', {}); }
  setTimeouts(t) { return this.cmd('POST', '/timeouts', t); }
  setWindowRect(rect) { return this.cmd('POST', '/window/rect', rect); }
  performActions(actions) { return this.cmd('POST', '/actions', { actions }); }
  // Element Send Keys to a file input gives it these files (one path a line).
  async setFiles(selector, files) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: selector });
    const id = el['element-6066-11e4-a52e-4f735466cecf'];
    return this.cmd('POST', `/element/${id}/value`, { text: files.join('\n') });
  }
  async screenshot() { return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64'); }
  delete() { return request(this.base, 'DELETE', `/session/${this.id}`); }
}

async function request(base, method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  let json;
  try { json = JSON.parse(text); } catch { throw new Error(`${method} ${path}: HTTP ${r.status}: ${text.slice(0, 500)}`); }
  if (!r.ok || (json.value && json.value.error)) throw new WebDriverError(`${method} ${path}`, json.value || { error: r.status, message: text });
  return json.value;
}

module.exports = { WebDriverSession, WebDriverError };
