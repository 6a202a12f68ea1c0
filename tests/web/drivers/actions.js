// Touches as the tests give them (CDP's shape: a type and the fingers [x, y, id] in CSS pixels,
// a touchEnd listing the fingers still down) turned into W3C WebDriver actions, which classic
// WebDriver and WebDriver BiDi take alike: one pointer input source per finger, kept down between
// calls (the driver remembers each source's state).
'use strict';

class TouchActions {
  // `pointerType`: 'touch' where the driver offers touch input, else 'mouse' (one finger only).
  constructor(pointerType) {
    this.pointerType = pointerType;
    this.down = new Map();  // finger id -> [x, y]
  }

  source(id, actions) {
    const name = this.pointerType === 'mouse' ? 'mouse' : `finger${id}`;
    return { type: 'pointer', id: name, parameters: { pointerType: this.pointerType }, actions };
  }

  // The action sources of one call, or null when it changes nothing.
  toActions(type, points) {
    const fingers = points.map(([x, y, id], i) => ({ id: id ?? i, x: Math.round(x), y: Math.round(y) }));
    if (this.pointerType === 'mouse' && (fingers.length > 1 || (type === 'touchStart' && this.down.size > 0))) {
      throw new Error('this driver has no touch input: one finger (the mouse) only');
    }
    const move = (f) => ({ type: 'pointerMove', x: f.x, y: f.y, origin: 'viewport', duration: 0 });
    const sources = [];
    if (type === 'touchStart') {
      for (const f of fingers) {
        if (this.down.has(f.id)) continue;
        this.down.set(f.id, [f.x, f.y]);
        sources.push(this.source(f.id, [move(f), { type: 'pointerDown', button: 0 }]));
      }
    } else if (type === 'touchMove') {
      for (const f of fingers) {
        if (!this.down.has(f.id)) continue;
        this.down.set(f.id, [f.x, f.y]);
        sources.push(this.source(f.id, [move(f)]));
      }
    } else if (type === 'touchEnd' || type === 'touchCancel') {
      const still = new Set(fingers.map((f) => f.id));
      for (const id of [...this.down.keys()]) {
        if (still.has(id)) continue;
        this.down.delete(id);
        sources.push(this.source(id, [{ type: 'pointerUp', button: 0 }]));
      }
    } else {
      throw new Error(`unknown touch type ${type}`);
    }
    if (!sources.length) return null;
    // Every source has as many ticks as the longest; the short ones wait.
    const ticks = Math.max(...sources.map((s) => s.actions.length));
    for (const s of sources) while (s.actions.length < ticks) s.actions.push({ type: 'pause', duration: 0 });
    return sources;
  }
}

module.exports = { TouchActions };
