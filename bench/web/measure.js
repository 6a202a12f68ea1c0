// What the browser benchmarks share: medians and ranges, and the CPU time of a browser's whole
// process tree read from /proc.
'use strict';
const fs = require('node:fs');

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const q = (p) => v[Math.min(v.length - 1, Math.floor(p * v.length))];
  return { median: q(0.5), min: v[0], max: v[v.length - 1], p95: q(0.95), n: v.length };
}

const fmt = (s, unit = 'ms') => `median ${s.median.toFixed(1)} ${unit}, range ${s.min.toFixed(1)}..${s.max.toFixed(1)}` +
  (s.n > 10 ? `, p95 ${s.p95.toFixed(1)}` : '') + ` (n=${s.n})`;

// CPU seconds (user + system) of processes and all their descendants, from /proc.
function treeCpuSeconds(rootPids) {
  const tick = 100;  // USER_HZ on Linux
  const children = new Map();
  const cpu = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const s = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(f[1]);
      cpu.set(Number(d), (Number(f[11]) + Number(f[12])) / tick);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  let total = 0;
  const stack = [...[rootPids].flat()];
  while (stack.length) {
    const p = stack.pop();
    total += cpu.get(p) || 0;
    stack.push(...(children.get(p) || []));
  }
  return total;
}

module.exports = { stats, fmt, treeCpuSeconds };
