// An X server of our own for browsers that need a window (WebKitGTK always; Firefox when it must
// have WebGL2): Xvfb picks a free display itself and tells it through a pipe (-displayfd).
'use strict';
const { spawn } = require('node:child_process');

// Resolves with { display: ':N', close() }. The screen is large enough for a tablet at 2x and a
// phone at 3x in device pixels.
// `core`: on that CPU alone, as the browser drawing into it (benchmarks).
function startXvfb({ width = 2600, height = 1800, core } = {}) {
  return new Promise((resolve, reject) => {
    const args = ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '+extension', 'GLX'];
    const [cmd, argv] = core === undefined ? ['Xvfb', args] : ['taskset', ['-c', String(core), 'Xvfb', ...args]];
    const proc = spawn(cmd, argv, { stdio: ['ignore', 'ignore', 'pipe', 'pipe'], detached: true });
    let out = '', err = '';
    proc.stderr.on('data', (d) => { err = (err + d).slice(-4000); });
    proc.on('error', (e) => reject(new Error(`Xvfb does not start (Debian package "xvfb"): ${e.message}`)));
    proc.on('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${err}`)));
    proc.stdio[3].on('data', (d) => {
      out += d;
      if (!out.includes('\n')) return;
      const display = `:${out.trim()}`;
      resolve({
        display,
        pid: proc.pid,
        close: () => new Promise((r) => {
          if (proc.exitCode !== null) return r();
          proc.removeAllListeners('exit');
          proc.on('exit', () => r());
          try { process.kill(-proc.pid, 'SIGTERM'); } catch { r(); }
        }),
      });
    });
  });
}

module.exports = { startXvfb };
