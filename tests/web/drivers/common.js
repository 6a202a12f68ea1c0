// What the WebDriver-driven engines share: their processes (a group of their own, optionally
// pinned to one core), throw-away profiles, a free port, and page scripts whose value comes back
// as JSON.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

// Starts `exe` in a process group of its own (so that closing ends every helper it starts), on
// core `core` alone when given.
function spawnGroup(exe, args, { core, env, stdio = ['ignore', 'ignore', 'pipe'] } = {}) {
  const [cmd, argv] = core === undefined ? [exe, args] : ['taskset', ['-c', String(core), exe, ...args]];
  const proc = spawn(cmd, argv, { env: { ...process.env, ...env }, stdio, detached: true });
  proc.log = '';
  if (proc.stderr) proc.stderr.on('data', (d) => { proc.log = (proc.log + d).slice(-20000); });
  return proc;
}

// Ends the process group, waiting for its leader to exit.
async function killGroup(proc, graceMs = 3000) {
  if (proc.exitCode === null && proc.signalCode === null) {
    const exited = new Promise((r) => proc.once('exit', r));
    try { process.kill(-proc.pid, 'SIGTERM'); } catch { /* gone */ }
    let timer;
    await Promise.race([exited, new Promise((r) => { timer = setTimeout(r, graceMs); })]);
    clearTimeout(timer);
  }
  try { process.kill(-proc.pid, 'SIGKILL'); } catch { /* none left */ }
}

// The first of `names` that is an executable on PATH; $`envVar` names it instead when set.
function findExecutable(names, envVar, missing) {
  if (process.env[envVar]) return process.env[envVar];
  for (const name of names) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  throw new Error(`${missing}; or set ${envVar}`);
}

function tempDir(prefix) { return fs.mkdtempSync(path.join(os.tmpdir(), prefix)); }

// Removes a profile, retrying while helpers that are still exiting write into it.
async function removeDir(dir) {
  for (let i = 0; ; ++i) {
    try {
      fs.rmSync(dir, { recursive: true, force: true });
      return;
    } catch (e) {
      if (i === 20) throw e;
      await new Promise((r) => setTimeout(r, 250));
    }
  }
}

// A port free on 127.0.0.1 now, for drivers that must be told one (they take no port 0).
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Page code that evaluates `expression` (awaiting a promise) and hands `done` its value as JSON,
// or the error's text: WebDriver's own serialisation differs between engines and drivers.
function jsonScript(expression, done) {
  return `Promise.resolve().then(() => (${expression})).then(
    (v) => ${done}({ ok: v === undefined ? 'null' : JSON.stringify(v) }),
    (e) => ${done}({ error: String((e && e.stack) || e) }))`;
}

function jsonResult(expression, r) {
  if (r && typeof r.error === 'string') throw new Error(`${expression}: ${r.error}`);
  return JSON.parse(r.ok);
}

// A timeout of our own around a driver's call, so that a stuck browser fails the test with a reason.
function within(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

module.exports = { findExecutable, spawnGroup, killGroup, tempDir, removeDir, freePort, jsonScript, jsonResult, within };
