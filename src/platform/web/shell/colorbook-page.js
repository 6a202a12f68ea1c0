// The page around Colorbook's canvas: start-up (the stored colourings' folder in IndexedDB, the
// app's fonts), text setting, Web Audio, the back button, visibility, the export's download or
// share sheet, the person's own pictures (file picker, camera, drag and drop, decoded by the
// browser), and window.colorbook, the small API the page offers its tests and tools.
//
// The WebAssembly module calls into cbPage, cbText, cbAudio, cbStore, cbShare and cbPicture; they
// call back through the module's exported cb_web_* functions.
'use strict';

(function () {
  const korean = () => (cbPage.parameter('lang') || '').startsWith('ko');
  const pick = (ko, en) => (korean() ? ko : en);

  // Promises that resolve on the next occurrence of something.
  function waiters() {
    let list = [];
    return {
      wait() { return new Promise((resolve) => list.push(resolve)); },
      fire(value) { const l = list; list = []; l.forEach((r) => r(value)); },
    };
  }
  const drawnWaiters = waiters();
  const idleWaiters = waiters();
  const exportWaiters = waiters();
  const pictureWaiters = waiters();
  const printWaiters = waiters();
  const storeWaiters = waiters();
  let readyResolve, readyReject;
  const frameTimes = [];

  // ---- window.colorbook: the page's API ----------------------------------------------------
  const api = {
    // Resolves once the first picture has been drawn; rejects when the app cannot start.
    ready: new Promise((resolve, reject) => { readyResolve = resolve; readyReject = reject; }),
    // Frames the engine ran, and frames that drew a new picture (an unchanged screen draws none).
    steps: 0,
    framesDrawn: 0,
    // Resolves after the next frame that drew a new picture.
    nextFrame() { return drawnWaiters.wait(); },
    // Milliseconds the last frames (up to 1200) took on the main thread: input, update, draw calls.
    frameTimes() { return frameTimes.slice(); },
    resetFrameTimes() { frameTimes.length = 0; },
    // 'starting', 'indexeddb' (colourings are kept), 'session' (refused: kept until the tab
    // closes) or 'elsewhere' (another tab or window has taken Colorbook over). `flushing` is true
    // while a save is on its way to IndexedDB; `flushes` counts the transactions that ended,
    // `failures` those that did not keep their files. `lock`: 'held' (this tab keeps the folder),
    // 'waiting', 'elsewhere', or 'none' (the browser has no Web Locks). `persisted`: whether the
    // browser agreed not to clear the folder under storage pressure (null: it cannot say).
    storage: {
      state: 'starting',
      flushing: false,
      flushes: 0,
      failures: 0,
      lastError: null,
      lock: null,
      persisted: undefined,
      persistNoticeShown: false,
      // The last kept write: { paths (put), removed, bytes, issuedAt, doneAt } (performance.now()).
      lastStored: null,
      // Resolves when no save is on its way to IndexedDB.
      idle() { return this.flushing ? idleWaiters.wait() : Promise.resolve(); },
      // Resolves with the record of the next write IndexedDB has kept.
      nextStored() { return storeWaiters.wait(); },
    },
    // The last exported picture: { name, outcome: 'shared' | 'downloaded' | 'failed', detail,
    // bytes: Uint8Array of the PNG }.
    lastExport: null,
    // Resolves with the next export's record once its outcome is known.
    nextExport() { return exportWaiters.wait(); },
    // The last picture handed to the print dialog: { title, opened, detail, bytes (the PNG) }.
    lastPrint: null,
    // Resolves with the next print's record once the dialog was asked for.
    nextPrint() { return printWaiters.wait(); },
    // The rectangle { x, y, width, height } of the one active object with this name, in CSS
    // pixels from the page's top-left corner, or null.
    find(name) {
      if (!Module._cb_web_find) return null;
      const out = Module._malloc(16);
      const n = Module.lengthBytesUTF8(name) + 1;
      const s = Module._malloc(n);
      Module.stringToUTF8(name, s, n);
      const found = Module._cb_web_find(s, out);
      const f = new Float32Array(Module.HEAPF32.buffer, out, 4);
      const r = found ? { x: f[0], y: f[1], width: f[2], height: f[3] } : null;
      Module._free(s);
      Module._free(out);
      return r;
    },
    // Acts as the back key.
    back() { Module._cb_web_back(); },
    // Asks the app's picture source for a picture, as the selection screen's "add a picture" card
    // does (the file picker; without the person's tap, a button that opens it).
    choosePicture() { return Module._cb_web_open_picture_source() === 1; },
    // The person's own pictures: how often the picker was asked for, and the last chosen or
    // dropped file's record { name, outcome: 'delivered' | 'refused', kind (the refusal),
    // width, height (what went to the app), sourceWidth, sourceHeight, orientation, chosenAt,
    // readMs, decodeMs, totalMs } (times in ms; chosenAt from performance.now()).
    pictures: { opened: 0, buttonOffered: 0, delivered: 0, refused: 0, last: null },
    // Resolves with the next chosen or dropped picture's record once it is delivered or refused.
    nextPicture() { return pictureWaiters.wait(); },
    // Which renderer draws: { name: 'webgl2' | '2d', why, gpu } (`why`: what chose the 2D canvas;
    // `gpu`: the WebGL renderer the browser reported, when it was asked).
    renderer: null,
    // The canvas pixels { x, y, width, height } the last frame's texts may touch.
    textBoxes() {
      const max = 256, out = Module._malloc(16 * max);
      const n = Module._cb_web_text_boxes(out, max);
      const v = new Int32Array(Module.HEAP32.buffer, out, 4 * n);
      const boxes = [];
      for (let i = 0; i < n; ++i) boxes.push({ x: v[4 * i], y: v[4 * i + 1], width: v[4 * i + 2], height: v[4 * i + 3] });
      Module._free(out);
      return boxes;
    },
    // Whether the app has ended (quit from the title).
    ended: false,
    // 'starting' until the first touch starts the sound, then 'on', or 'off' where it does not
    // start (the page then says so).
    sound: 'starting',
    // Resolves with true once the service worker keeps this build for use without a network
    // (false where the browser has no service workers or refused one).
    offline: null,
    // 'arriving' until the late pack's pictures are in the module's asset folder, then 'in';
    // `assetsIn` resolves then. The app takes no input before (a tap waits for them).
    assets: 'arriving',
    assetsIn: null,
  };
  window.colorbook = api;

  function notice(text, keep) {
    const el = document.getElementById('notice');
    if (!el) return;
    el.textContent = text;
    el.hidden = false;
    if (!keep) setTimeout(() => { el.hidden = true; }, 8000);
  }

  // ---- the late pack: the pictures no screen shows before the first title frame -------------
  // colorbook-late.data (tools/web/pack_assets.py: a 32-bit length, a JSON index [[path, size],
  // ...], then the files' bytes) is fetched once the first frame is drawn, so a start waits only
  // for colorbook.data; its files go into the module's /assets (the folder owns the fetched
  // bytes: nothing is copied). Until they are in, the app holds its input (cb_web_assets_arrived
  // lets it through), so no screen that needs them can open. A start straight into a sketch
  // (?sketch=N) waits for them before its first frame. A failed fetch is tried again.
  let lateResolve;
  api.assetsIn = new Promise((resolve) => { lateResolve = resolve; });
  let lateAsked = false;
  function loadLate() {
    if (lateAsked) return api.assetsIn;
    lateAsked = true;
    const attempt = async (tries) => {
      try {
        const response = await fetch('colorbook-late.data');
        if (!response.ok) throw new Error('HTTP ' + response.status);
        const bytes = new Uint8Array(await response.arrayBuffer());
        const headLength = new DataView(bytes.buffer).getUint32(0, true);
        const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headLength)));
        let at = 4 + headLength;
        for (const [path, size] of index) {
          if (at + size > bytes.length) throw new Error('the pack is cut short at ' + path);
          const file = '/assets/' + path;
          FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
          FS.writeFile(file, bytes.subarray(at, at + size), { canOwn: true });
          at += size;
        }
        performance.mark('cb-late');
        api.assets = 'in';
        if (Module._cb_web_assets_arrived) Module._cb_web_assets_arrived();
        lateResolve();
      } catch (e) {
        console.error('Colorbook could not fetch colorbook-late.data: ' + e);
        if (tries === 0) notice(pick('그림을 다 불러오지 못했어요. 다시 해 볼게요…', 'Some pictures did not load yet. Trying again…'));
        setTimeout(() => attempt(tries + 1), Math.min(8000, 1000 * (tries + 1)));
      }
    };
    attempt(0);
    return api.assetsIn;
  }

  // ---- offline: the service worker (sw.js) keeps the whole build once it has been opened ------
  // Registered once the first picture is drawn and the late pack is in (or the start failed): a
  // new worker fetches every file of the build into its cache, and on a first visit that would
  // download the module and the asset bundles a second time while the page waits for them.
  api.offline = (async () => {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return false;
    try {
      await api.ready.catch(() => {});
      await api.assetsIn;
      await navigator.serviceWorker.register('sw.js');
      await navigator.serviceWorker.ready;  // installed: every file of the build is in its cache
      return true;
    } catch (e) {
      console.warn('Colorbook cannot keep itself for offline use: ' + e);
      return false;
    }
  })();

  // ---- start-up, frames, the back button, visibility -----------------------------------------
  window.cbPage = {
    parameter(name) {
      const v = new URLSearchParams(location.search).get(name);
      if (v !== null) return v;
      if (name === 'lang') return (navigator.language || 'en').toLowerCase();
      return null;
    },
    // The module has started (compiled, its asset bundle mounted): the folder and the fonts, then
    // the engine. Each step leaves a performance mark (cb-main, cb-store, cb-fonts) for the
    // start-up benchmark (bench/web/frames_bench.js).
    async start(storeFolder) {
      performance.mark('cb-main');
      const status = document.getElementById('status');
      // (A tab bringing the folder over from another says so already.)
      if (status && api.storage.lock !== 'waiting') status.textContent = pick('준비하는 중…', 'Getting ready…');
      await cbStore.mount(storeFolder);
      performance.mark('cb-store');
      await cbText.loadFonts();
      performance.mark('cb-fonts');
      if (this.parameter('sketch')) await loadLate();  // its first screen shows a sketch
      if (cbStore.state === 'elsewhere') return;  // another tab took the folder meanwhile
      Module._cb_web_page_ready();
    },
    // The renderer to start with: '2d' (the engine's own software drawing put into the canvas's
    // 2D context) or 'webgl2'. `?renderer=2d` or `?renderer=webgl2` decides; otherwise the 2D
    // canvas where the browser gives no WebGL2 context or runs WebGL in software
    // (SwiftShader, llvmpipe), where it measures faster (bench/web/engines_bench.js), and WebGL2
    // on a GPU. The probe is a canvas of its own: a canvas keeps the first kind of context it gave.
    chooseRenderer() {
      const asked = this.parameter('renderer');
      if (asked === '2d' || asked === 'webgl2') {
        api.renderer = { name: asked, why: 'asked for', gpu: null };
        return asked;
      }
      let gl = null;
      try { gl = document.createElement('canvas').getContext('webgl2'); } catch (e) { gl = null; }
      if (!gl) {
        api.renderer = { name: '2d', why: 'no WebGL2 context', gpu: null };
        return '2d';
      }
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const gpu = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      const software = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(gpu);
      api.renderer = { name: software ? '2d' : 'webgl2', why: software ? 'WebGL in software' : null, gpu };
      return api.renderer.name;
    },
    // The renderer now drawing (it changes when WebGL2 is lost for good).
    rendererNow(name, why) {
      api.renderer = Object.assign({}, api.renderer, { name }, why ? { why } : {});
      console.log('Colorbook draws with ' + (name === '2d' ? 'the 2D canvas' : 'WebGL2') + (why ? ' (' + why + ')' : ''));
    },
    stepped(ms) {
      api.steps++;
      frameTimes.push(ms);
      if (frameTimes.length > 1200) frameTimes.shift();
    },
    drawn() {
      api.framesDrawn++;
      if (api.framesDrawn === 1) {
        const loading = document.getElementById('loading');
        if (loading) loading.hidden = true;
        api.firstFrameMs = performance.now();
        readyResolve();
        loadLate();
      }
      drawnWaiters.fire(api.framesDrawn);
    },
    ended() {
      api.ended = true;
      cbStore.ended();
      notice(pick('컬러북을 닫았어요. 다시 열려면 화면을 누르세요.', 'Colorbook has closed. Tap to open it again.'), true);
      document.addEventListener('pointerdown', () => location.reload(), { once: true });
    },
    failed(why) {
      notice(pick('컬러북을 시작하지 못했어요: ', 'Colorbook could not start: ') + why, true);
      readyReject(new Error(why));
    },
  };

  // The browser's back button or gesture acts as the app's back key: an entry of our own stays
  // on top of the history, and going back from it comes here instead of leaving the page. The
  // entry is pushed on the first touch, since browsers skip entries a page adds by itself.
  let armed = false;
  function armBack() {
    if (armed) return;
    armed = true;
    history.pushState({ colorbook: true }, '');
  }
  window.addEventListener('popstate', () => {
    armed = false;
    armBack();
    if (Module._cb_web_back) Module._cb_web_back();
  });

  // Hidden, frozen or closing: the app stores what it stores on pausing, and that, with anything
  // else on its way, goes to IndexedDB inside this very event (a frozen or closed page gets no
  // later turn). A page that gave the folder to another tab stays paused.
  function visibility(visible) {
    if (visible && cbStore.state === 'elsewhere') return;
    if (Module._cb_web_visibility) Module._cb_web_visibility(visible ? 1 : 0);
    if (!visible) cbStore.flushNow();
  }
  document.addEventListener('visibilitychange', () => visibility(document.visibilityState === 'visible'));
  window.addEventListener('pagehide', () => visibility(false));
  document.addEventListener('freeze', () => visibility(false));
  document.addEventListener('resume', () => { if (document.visibilityState === 'visible') visibility(true); });
  window.addEventListener('pageshow', (e) => { if (e.persisted) visibility(true); });
  // A save still on its way to IndexedDB: the browser asks before the tab closes.
  window.addEventListener('beforeunload', (e) => {
    if (api.storage.flushing) { e.preventDefault(); e.returnValue = ''; }
  });

  for (const type of ['pointerdown', 'touchend', 'keydown']) {
    window.addEventListener(type, () => { armBack(); cbAudio.unlock(); }, { capture: true, passive: true });
  }
  // The page itself never scrolls, zooms or opens a menu under a gesture.
  for (const type of ['touchmove', 'gesturestart', 'contextmenu']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // ---- the stored colourings: the folder's files kept in IndexedDB -------------------------
  // The folder lives in memory (the module's file system) and every file of it is a record of
  // its own in IndexedDB, in the layout earlier builds used (database named after the folder,
  // version 21, store 'FILE_DATA', key the file's path, value {timestamp, mode, contents}), so
  // colourings stored by them open here and the other way round. A write reaches IndexedDB by
  // the paths that changed: files this tab replaced are put, files it removed are deleted, and a
  // record it never read (another tab's) is never touched. Everything the app wrote in one go (a
  // colouring and its undo history in the same frame) goes in one transaction, all or nothing.
  // A save counts as kept once its transaction has completed (durability 'strict': on disk).
  //
  // One tab or window at a time keeps the folder (a Web Lock): a newly opened one asks the one
  // that has it to store what it has and hand it over (BroadcastChannel), takes it when it does,
  // and takes it anyway from a tab that does not answer (frozen in the background, which stored
  // everything on its way there). The tab that gave it up covers its canvas and says that
  // Colorbook is open elsewhere; a tap there opens it here again the same way.
  const DB_VERSION = 21, DB_STORE = 'FILE_DATA';
  const LOCK_NAME = 'colorbook-store';
  const HANDOVER_WAIT_MS = 3000;
  const RETRY_MS = [2000, 5000, 15000, 60000];

  function cover(text, onTap) {
    const loading = document.getElementById('loading');
    const status = document.getElementById('status');
    if (status) status.textContent = text;
    if (!loading) return;
    loading.hidden = false;
    // On the click, once the tap is over: the page the tap began on answers for all of it.
    if (onTap) loading.addEventListener('click', onTap, { once: true });
  }

  function errorText(e) { return String(e && (e.message || e.name || e)); }

  window.cbStore = {
    state: 'starting',
    folder: null,
    db: null,
    stored: new Map(),  // path -> version of the file IndexedDB holds (or will, once in flight)
    named: new Set(),   // paths the app named since the last transaction
    scheduled: false,
    inFlight: 0,
    failing: false,
    retries: 0,
    retryTimer: 0,
    releaseLock: null,
    holds: 0,
    holdId: 0,
    channel: null,

    async mount(folder) {
      const parts = folder.split('/').filter(Boolean);
      let path = '';
      for (const p of parts) {
        path += '/' + p;
        try { FS.mkdir(path); } catch (e) { /* already there */ }
      }
      this.folder = folder;
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        // Begun while the module was still on its way (below), for the folder it asks for.
        const early = this.early && this.early.folder === folder ? this.early.read : this.read(folder);
        this.early = null;
        this.place(await early);
        if (this.state === 'elsewhere') return;  // taken over while it loaded
        this.state = 'indexeddb';
      } catch (e) {
        this.state = 'session';
        this.db = null;
        api.storage.lastError = errorText(e);
        notice(pick('이 브라우저는 색칠한 그림을 저장하지 않아요. 탭을 닫으면 사라져요.',
          'This browser does not keep your colourings: they last until the tab is closed.'), true);
      }
      api.storage.state = this.state;
      if (this.state === 'indexeddb') this.askToPersist();
    },

    // The folder taken (the tab lock), its database opened and every record of it read: what
    // needs no module, so the page starts it as soon as it loads, beside the module's download.
    async read(folder) {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      await this.claim();
      this.db = await this.open(folder);
      return this.records(folder);
    },

    open(name) {
      return new Promise((resolve, reject) => {
        const req = indexedDB.open(name, DB_VERSION);
        req.onupgradeneeded = () => {
          const db = req.result;
          const store = db.objectStoreNames.contains(DB_STORE) ? req.transaction.objectStore(DB_STORE) : db.createObjectStore(DB_STORE);
          if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
        };
        req.onsuccess = () => {
          const db = req.result;
          // A later build opening a newer layout: this one steps aside (its writes then fail
          // and say so) rather than blocking it.
          db.onversionchange = () => db.close();
          resolve(db);
        };
        req.onerror = () => reject(req.error);
        req.onblocked = () => reject(new Error('IndexedDB is held by an older page'));
      });
    },

    // Every record of the folder, folders before what is in them.
    records(folder) {
      return new Promise((resolve, reject) => {
        const tx = this.db.transaction([DB_STORE], 'readonly');
        const store = tx.objectStore(DB_STORE);
        const keys = store.getAllKeys();
        const values = store.getAll();
        tx.onabort = () => reject(tx.error || new Error('reading IndexedDB was aborted'));
        tx.oncomplete = () => {
          const prefix = folder + '/';
          resolve(keys.result.map((k, i) => [k, values.result[i]])
            .filter(([k]) => typeof k === 'string' && k.startsWith(prefix))
            .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
        };
      });
    },

    // The records into the module's file system.
    place(entries) {
      for (const [p, entry] of entries) {
        try {
          if (FS.isDir(entry.mode)) {
            FS.mkdirTree(p);
          } else if (FS.isFile(entry.mode)) {
            const bytes = entry.contents instanceof Uint8Array ? entry.contents : new Uint8Array(entry.contents);
            FS.writeFile(p, bytes, { canOwn: true });
          } else {
            continue;
          }
          const t = new Date(entry.timestamp).getTime();
          if (t > 0) FS.utime(p, t, t);
          this.stored.set(p, this.version(p));
        } catch (e) {
          // Left alone in IndexedDB: never read here, never written over or removed.
          console.warn('the stored file ' + p + ' does not open: ' + e);
        }
      }
    },

    // What tells one content of a file from the next: every replacing write is a new file.
    version(p) {
      const st = FS.stat(p);
      return FS.isDir(st.mode) ? 'dir' : st.ino + ':' + st.size + ':' + st.mtime.getTime();
    },

    // The folder's files and folders now, but not the temporary files of writes on their way.
    local() {
      const out = new Map();
      const walk = (dir) => {
        for (const n of FS.readdir(dir)) {
          if (n === '.' || n === '..' || n.includes('.tmp.')) continue;
          const p = dir + '/' + n;
          let v;
          try { v = this.version(p); } catch (e) { continue; }
          out.set(p, v);
          if (v === 'dir') walk(p);
        }
      };
      walk(this.folder);
      return out;
    },

    // The app replaced (or removed) `path`: its copy, with anything else that changed, goes to
    // IndexedDB straight after the app's current work returns (in the same task).
    flush(path) {
      if (this.state !== 'indexeddb') return;
      if (path) this.named.add(this.absolute(path));
      api.storage.flushing = true;
      if (this.scheduled) return;
      this.scheduled = true;
      queueMicrotask(() => { if (this.scheduled) this.commit(); });
    },

    // The store names its files from the working folder ("./SaveData/Sketch000.df").
    absolute(path) {
      const out = [];
      for (const part of (path.startsWith('/') ? path : FS.cwd() + '/' + path).split('/')) {
        if (part === '..') out.pop();
        else if (part && part !== '.') out.push(part);
      }
      return '/' + out.join('/');
    },

    // Now, in this event's handler: the page is being hidden, frozen or closed.
    flushNow() {
      if (this.state !== 'indexeddb') return;
      this.scheduled = true;
      this.commit();
    },

    commit() {
      this.scheduled = false;
      if (this.state !== 'indexeddb' || !this.db) { this.named.clear(); this.settle(); return; }
      const local = this.local();
      const puts = [], removes = [];
      for (const [p, v] of local) if (this.named.has(p) || this.stored.get(p) !== v) puts.push(p);
      for (const p of this.stored.keys()) if (!local.has(p)) removes.push(p);
      this.named.clear();
      if (!puts.length && !removes.length) { this.settle(); return; }
      puts.sort();
      removes.sort().reverse();
      const record = { paths: puts, removed: removes, bytes: 0, issuedAt: performance.now(), doneAt: 0 };
      let tx;
      try {
        tx = this.db.transaction([DB_STORE], 'readwrite', { durability: 'strict' });
        const store = tx.objectStore(DB_STORE);
        for (const p of puts) {
          const st = FS.stat(p);
          const entry = { timestamp: st.mtime, mode: st.mode };
          if (!FS.isDir(st.mode)) {
            entry.contents = FS.readFile(p);
            record.bytes += entry.contents.length;
          }
          store.put(entry, p);
        }
        for (const p of removes) store.delete(p);
        if (tx.commit) tx.commit();  // no waiting for this page's next turn (it may be frozen)
      } catch (e) {
        if (tx) try { tx.abort(); } catch (ignored) { /* ended */ }
        this.failed(e);
        this.settle();
        return;
      }
      const versions = puts.map((p) => local.get(p));
      puts.forEach((p, i) => this.stored.set(p, versions[i]));
      removes.forEach((p) => this.stored.delete(p));
      this.inFlight++;
      tx.oncomplete = () => {
        this.inFlight--;
        record.doneAt = performance.now();
        api.storage.flushes++;
        api.storage.lastStored = record;
        this.failing = false;
        this.retries = 0;
        storeWaiters.fire(record);
        this.settle();
      };
      tx.onabort = () => {
        this.inFlight--;
        api.storage.flushes++;
        // What this one carried is written again by the next.
        puts.forEach((p, i) => { if (this.stored.get(p) === versions[i]) this.stored.delete(p); });
        removes.forEach((p) => { if (!this.stored.has(p)) this.stored.set(p, 'removed'); });
        this.failed(tx.error || new Error('the write to IndexedDB was aborted'));
        this.settle();
      };
    },

    // A failed write stays pending here and is tried again; the app shows its message once for a
    // run of failures, not at every try.
    failed(e) {
      api.storage.failures++;
      api.storage.lastError = errorText(e);
      if (!this.failing) {
        this.failing = true;
        const n = Module.lengthBytesUTF8(api.storage.lastError) + 1;
        const p = Module._malloc(n);
        Module.stringToUTF8(api.storage.lastError, p, n);
        Module._cb_web_storage_failed(p);
        Module._free(p);
      }
      if (!this.retryTimer) {
        const ms = RETRY_MS[Math.min(this.retries++, RETRY_MS.length - 1)];
        this.retryTimer = setTimeout(() => { this.retryTimer = 0; this.flush(); }, ms);
      }
    },

    settle() {
      if (this.scheduled || this.inFlight > 0) return;
      api.storage.flushing = false;
      idleWaiters.fire();
    },

    // Asks the browser not to clear the folder under storage pressure; says so when it refuses
    // (at most once a week: it is the grown-up's business, not the child's).
    async askToPersist() {
      const s = navigator.storage;
      if (!s || !s.persist) { api.storage.persisted = null; return; }
      try {
        api.storage.persisted = (s.persisted && await s.persisted()) || await s.persist();
      } catch (e) {
        api.storage.persisted = false;
      }
      if (api.storage.persisted) return;
      const key = 'colorbook.persistRefusedShown';
      let last = 0;
      try { last = Number(localStorage.getItem(key)) || 0; } catch (e) { /* no storage: show it */ }
      if (Date.now() - last < 7 * 24 * 3600 * 1000) return;
      try { localStorage.setItem(key, String(Date.now())); } catch (e) { /* shown every time then */ }
      api.storage.persistNoticeShown = true;
      notice(pick('이 브라우저는 저장 공간이 모자라면 색칠한 그림을 지울 수도 있어요. 홈 화면에 추가하면 더 잘 지켜져요.',
        'This browser may clear your colourings when the device runs short of space. Add Colorbook to the home screen to keep them safer.'));
    },

    // ---- one tab at a time ----
    async claim() {
      if (!navigator.locks || !navigator.locks.request) { api.storage.lock = 'none'; return; }
      try {
        await this.takeLock();
      } catch (e) {
        // A page the browser gives no locks (a sandboxed frame): the folder is kept all the same.
        console.warn('Colorbook cannot tell other tabs it is open: ' + e);
        api.storage.lock = 'none';
      }
    },

    async takeLock() {
      if (typeof BroadcastChannel === 'function') {
        this.channel = new BroadcastChannel(LOCK_NAME);
        this.channel.onmessage = (e) => { if (e.data && e.data.type === 'handover') this.handOver(); };
      }
      if (await this.lock({ ifAvailable: true })) return;
      const status = document.getElementById('status');
      if (status) status.textContent = pick('다른 탭에 열린 컬러북을 이리로 가져오는 중…', 'Bringing Colorbook over from another tab…');
      api.storage.lock = 'waiting';
      if (this.channel) this.channel.postMessage({ type: 'handover' });
      const giveUp = new AbortController();
      const queued = this.lock({ signal: giveUp.signal }).catch(() => false);
      const late = new Promise((r) => setTimeout(() => r(false), HANDOVER_WAIT_MS));
      if (await Promise.race([queued, late])) return;
      giveUp.abort();
      await this.lock({ steal: true });
    },

    // Resolves true once this tab holds the lock (false: not free, with ifAvailable). The lock is
    // kept until handOver lets it go or another tab takes it (then lost()). Each hold has its
    // number: only the newest one's loss counts (a queued request granted just before this tab
    // took the lock anyway loses it to that one, harmlessly).
    lock(options) {
      const id = ++this.holds;
      return new Promise((resolve, reject) => {
        let held = false;
        navigator.locks.request(LOCK_NAME, options, (lock) => {
          if (!lock) { resolve(false); return null; }
          if (this.state === 'elsewhere') { resolve(false); return null; }
          held = true;
          this.holdId = id;
          api.storage.lock = 'held';
          resolve(true);
          return new Promise((release) => { this.releaseLock = release; });
        }).then(() => {}, (e) => {
          if (!held) reject(e);
          else if (this.holdId === id) this.lost();
        });
      });
    },

    // Another tab asks for the folder: the app stores what it stores on pausing, everything on
    // its way to IndexedDB arrives, then the lock goes.
    async handOver() {
      if (api.storage.lock !== 'held' || !this.releaseLock || api.ended) return;
      this.leave(true);
      await api.storage.idle();
      this.letGo();
    },

    // Taken without a handover: not one more write from here.
    lost() {
      this.releaseLock = null;
      this.leave(false);
    },

    letGo() {
      const release = this.releaseLock;
      this.releaseLock = null;
      if (release) release();
    },

    // The app is paused for good (the pause stores the colouring when `store`), and the canvas
    // covered: a tap opens Colorbook here again, taking it back.
    leave(store) {
      if (this.state === 'elsewhere') return;
      const open = this.state === 'indexeddb';
      if (!store) this.state = 'elsewhere';
      if (Module._cb_web_visibility) Module._cb_web_visibility(0);
      if (store && open) this.flushNow();
      this.state = 'elsewhere';
      api.storage.state = 'elsewhere';
      api.storage.lock = 'elsewhere';
      if (this.retryTimer) clearTimeout(this.retryTimer);
      cover(pick('컬러북이 다른 탭이나 창에서 열려 있어요. 여기서 색칠하려면 화면을 누르세요.',
        'Colorbook is open in another tab or window. Tap here to colour here instead.'), () => location.reload());
    },

    // The app has quit: once its last save is kept, the folder is free for another tab.
    async ended() {
      await api.storage.idle();
      this.letGo();
    },
  };

  // The folder the module asks for once it runs (kStoreFolder, platform/web/WebPage.h): taken and
  // read while the module and its assets download, so its records are waiting when they are in.
  cbStore.early = { folder: '/colorbook/SaveData', read: cbStore.read('/colorbook/SaveData') };
  cbStore.early.read.catch(() => {});  // mount says what failed

  // ---- text: the app's own fonts through the canvas's text engine ---------------------------
  window.cbText = {
    families: new Map(),  // font file -> registered family
    canvas: null,
    async loadFonts() {
      const files = [];
      const walk = (dir) => {
        let names = [];
        try { names = FS.readdir(dir); } catch (e) { return; }
        for (const n of names) {
          if (n === '.' || n === '..') continue;
          const p = dir + '/' + n;
          const st = FS.stat(p);
          if (FS.isDir(st.mode)) walk(p);
          else if (/\.(ttf|otf)$/i.test(n)) files.push(p);
        }
      };
      walk('/assets');
      await Promise.all(files.map(async (file, i) => {
        const family = 'cbfont' + i;
        try {
          const face = new FontFace(family, this.renderTablesOnly(FS.readFile(file)));
          await face.load();
          document.fonts.add(face);
          this.families.set(file, family);
        } catch (e) {
          console.error('font ' + file + ' does not load: ' + e);
        }
      }));
    },
    // The font file without the tables a browser's font checker refuses and no renderer reads:
    // a hinting tool's sources ("TSI0".."TSI5", some of them empty) and any empty table.
    renderTablesOnly(bytes) {
      const src = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      const count = src.getUint16(4);
      const tables = [];
      for (let i = 0; i < count; i++) {
        const at = 12 + i * 16;
        const tag = String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
        const t = { at, tag, sum: src.getUint32(at + 4), offset: src.getUint32(at + 8), length: src.getUint32(at + 12) };
        if (t.length > 0 && !tag.startsWith('TSI')) tables.push(t);
      }
      if (tables.length === count) return bytes;
      let size = 12 + tables.length * 16;
      for (const t of tables) size += (t.length + 3) & ~3;
      const out = new Uint8Array(size);
      const dst = new DataView(out.buffer);
      out.set(bytes.subarray(0, 4));
      let entry = 1, shift = 0;
      while (entry * 2 <= tables.length) { entry *= 2; shift++; }
      dst.setUint16(4, tables.length);
      dst.setUint16(6, entry * 16);
      dst.setUint16(8, shift);
      dst.setUint16(10, tables.length * 16 - entry * 16);
      let offset = 12 + tables.length * 16;
      tables.forEach((t, i) => {
        const at = 12 + i * 16;
        out.set(bytes.subarray(t.at, t.at + 4), at);
        dst.setUint32(at + 4, t.sum);
        dst.setUint32(at + 8, offset);
        dst.setUint32(at + 12, t.length);
        out.set(bytes.subarray(t.offset, t.offset + t.length), offset);
        offset += (t.length + 3) & ~3;
      });
      return out;
    },
    context() {
      if (!this.canvas) {
        this.canvas = document.createElement('canvas');
        this.ctx = this.canvas.getContext('2d', { willReadFrequently: true });
      }
      return this.ctx;
    },
    setFont(ctx, font, px) {
      const family = this.families.get(font);
      ctx.font = px + 'px ' + (family ? '"' + family + '"' : 'sans-serif');
    },
    // Lines as the desktop's renderer breaks them: at line breaks, and when wrapping at spaces
    // (a word longer than the line breaks at any character).
    lines(ctx, text, wrap) {
      const out = [];
      for (const para of text.split('\n')) {
        if (!(wrap > 0) || ctx.measureText(para).width <= wrap) { out.push(para); continue; }
        let line = '';
        for (const word of para.split(/(?<= )/)) {
          const tryLine = line + word;
          if (ctx.measureText(tryLine.trimEnd()).width <= wrap) { line = tryLine; continue; }
          if (line) { out.push(line.trimEnd()); line = ''; }
          if (ctx.measureText(word.trimEnd()).width <= wrap) { line = word; continue; }
          for (const ch of word) {
            if (line && ctx.measureText(line + ch).width > wrap) { out.push(line); line = ''; }
            line += ch;
          }
        }
        out.push(line.trimEnd());
      }
      return out;
    },
    layout(font, px, text, wrap) {
      const ctx = this.context();
      this.setFont(ctx, font, px);
      if (!text) return { width: 0, height: 0, lines: [], ascent: 0, lineHeight: 0 };
      const lines = this.lines(ctx, text, wrap);
      const m = ctx.measureText('Hg한');
      const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.8);
      const lineHeight = Math.ceil((m.fontBoundingBoxAscent || px * 0.8) + (m.fontBoundingBoxDescent || px * 0.25));
      let width = 0;
      for (const l of lines) width = Math.max(width, Math.ceil(ctx.measureText(l).width));
      if (wrap > 0 && lines.length > 1) width = Math.min(Math.max(width, 1), wrap);
      return { width, height: lineHeight * lines.length, lines, ascent, lineHeight };
    },
    draw(font, px, text, wrap, align) {
      const r = this.layout(font, px, text, wrap);
      if (!r.width || !r.height) return { width: 0, height: 0, data: null };
      const ctx = this.context();
      if (this.canvas.width < r.width || this.canvas.height < r.height) {
        this.canvas.width = Math.max(this.canvas.width, r.width);
        this.canvas.height = Math.max(this.canvas.height, r.height);
      }
      ctx.clearRect(0, 0, r.width, r.height);
      this.setFont(ctx, font, px);
      ctx.fillStyle = '#fff';
      ctx.textBaseline = 'alphabetic';
      r.lines.forEach((line, i) => {
        const w = ctx.measureText(line).width;
        const x = align === 1 ? (r.width - w) / 2 : align === 2 ? r.width - w : 0;
        ctx.fillText(line, x, i * r.lineHeight + r.ascent);
      });
      const img = ctx.getImageData(0, 0, r.width, r.height);
      return { width: r.width, height: r.height, data: img.data };
    },
  };

  // ---- sound: Web Audio, started on the first touch ----------------------------------------
  window.cbAudio = {
    ctx: null,
    clips: [],
    voices: new Map(),
    nextVoice: 1,
    context() {
      if (!this.ctx) {
        const C = window.AudioContext || window.webkitAudioContext;
        if (!C) return null;
        try { this.ctx = new C(); } catch (e) { console.warn('no sound: ' + e); return null; }
      }
      return this.ctx;
    },
    // At the person's touch, click or key: starts the sound. WebKit's context can also be
    // 'interrupted' (a call, the page in the background), and older WebKit only opens the output
    // for a sound started inside the gesture itself: a sample of silence is. Where the context
    // does not run a few seconds after the gesture (no Web Audio, no sound device answers: a
    // machine without one), the page says that sound is off; everything else goes on.
    unlock() {
      const ctx = this.context();
      if (ctx && ctx.state === 'running') { this.stateChanged(); return; }
      if (ctx && ctx.state !== 'closed') {
        if (!ctx.onstatechange) ctx.onstatechange = () => this.stateChanged();
        ctx.resume().catch(() => {});
        try {
          const s = ctx.createBufferSource();
          s.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
          s.connect(ctx.destination);
          s.start(0);
        } catch (e) { /* no matter */ }
      }
      if (this.checkTimer || api.sound === 'off') return;
      this.checkTimer = setTimeout(() => {
        this.checkTimer = 0;
        if (this.ctx && this.ctx.state === 'running') { this.stateChanged(); return; }
        api.sound = 'off';
        this.offNotice = pick('소리가 꺼졌어요: 이 브라우저에서 소리 장치가 응답하지 않아요.',
          'Sound is off: no sound device answers in this browser.');
        notice(this.offNotice);
      }, 3000);
    },
    stateChanged() {
      if (!this.ctx || this.ctx.state !== 'running') return;
      api.sound = 'on';
      // Started after all (a slow device): the notice was wrong.
      const el = document.getElementById('notice');
      if (el && this.offNotice && el.textContent === this.offNotice) el.hidden = true;
    },
    load(file) {
      let bytes;
      try { bytes = FS.readFile(file); } catch (e) { return -1; }
      const clip = { file, buffer: null, ready: null };
      // Decoded once the first picture is drawn (or the start failed): the first audio context
      // of a session starts the browser's audio service, which on one core held the first frame
      // back by about 0.2 s. A sound played before then starts when it is decoded (play).
      clip.ready = api.ready.catch(() => {}).then(() => {
        const ctx = this.context();
        if (!ctx) return undefined;
        const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
        return ctx.decodeAudioData(whole ? bytes.buffer : bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength))
          .then((b) => { clip.buffer = b; }, (e) => console.error('sound ' + file + ' does not decode: ' + e));
      });
      this.clips.push(clip);
      return this.clips.length - 1;
    },
    start(v, offset) {
      const ctx = this.ctx;
      const clip = this.clips[v.clip];
      if (!ctx || !clip || !clip.buffer) return;
      const src = ctx.createBufferSource();
      src.buffer = clip.buffer;
      src.loop = v.loop;
      src.connect(v.gain);
      src.onended = () => { if (v.src === src && !v.paused) v.done = true; };
      src.start(0, offset % clip.buffer.duration);
      v.src = src;
      v.startedAt = ctx.currentTime - offset;
    },
    play(clipId, volume, loop) {
      const ctx = this.context();
      const clip = this.clips[clipId];
      if (!ctx || !clip) return -1;
      const gain = ctx.createGain();
      gain.gain.value = volume;
      gain.connect(ctx.destination);
      const v = { clip: clipId, loop, gain, src: null, paused: false, done: false, offset: 0, startedAt: 0 };
      const id = this.nextVoice++;
      this.voices.set(id, v);
      if (clip.buffer) this.start(v, 0);
      else if (clip.ready) clip.ready.then(() => { if (!v.done && !v.paused) this.start(v, 0); });
      else v.done = true;
      return id;
    },
    stop(id) {
      const v = this.voices.get(id);
      if (!v) return;
      v.done = true;
      if (v.src) { try { v.src.stop(); } catch (e) { /* not started */ } }
      v.gain.disconnect();
      this.voices.delete(id);
    },
    pause(id) {
      const v = this.voices.get(id);
      if (!v || v.paused || v.done) return;
      v.paused = true;
      v.offset = this.ctx.currentTime - v.startedAt;
      if (v.src) { try { v.src.stop(); } catch (e) { /* not started */ } v.src = null; }
    },
    resume(id) {
      const v = this.voices.get(id);
      if (!v || !v.paused) return;
      v.paused = false;
      this.start(v, v.offset);
    },
    volume(id, volume) { const v = this.voices.get(id); if (v) v.gain.gain.value = volume; },
    playing(id) {
      const v = this.voices.get(id);
      if (!v) return false;
      if (v.done) { this.stop(id); return false; }
      return true;
    },
  };

  // ---- the person's own pictures: file picker, camera, drag and drop -------------------------
  // The browser decodes the picture (the wasm build has no JPEG decoder), turned the way it was
  // taken (EXIF orientation), at no more than twice the size the paper shows it, and hands its
  // luminance to the app. A file that is too large, claims too many pixels in its header, is cut
  // short or is no picture is refused before any decoding, with the import's own message.
  const PAPER_W = 1613, PAPER_H = 1042;
  // The import's own limits: 40 megapixels, no side over 65535 pixels, files up to 256 MB.
  const MAX_PIXELS = 40e6, MAX_SIDE = 65535, MAX_BYTES = 256 * 1024 * 1024;
  const tooManyPixels = (w, h) => w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS;
  // Refusal kinds, as the app numbers them (cb::web::PictureRefusal::Kind).
  const REFUSE = { notAPicture: 0, fileTooLarge: 1, tooManyPixels: 2, pngCutShort: 3, jpegCutShort: 4, outOfMemory: 5 };

  // What a PNG or JPEG file says about itself: kind, size, EXIF orientation, whether it is whole.
  function pictureHeader(b) {
    const be16 = (at) => (b[at] << 8) | b[at + 1];
    const be32 = (at) => ((b[at] << 24) >>> 0) + ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    if (b.length >= 8 && png.every((v, i) => b[i] === v)) {
      const head = { kind: 'png', width: 0, height: 0, orientation: 1, whole: false };
      if (b.length >= 24 && String.fromCharCode(b[12], b[13], b[14], b[15]) === 'IHDR') {
        head.width = be32(16);
        head.height = be32(20);
      }
      // The chunks, by their lengths, up to IEND.
      for (let at = 8; at + 8 <= b.length;) {
        const type = String.fromCharCode(b[at + 4], b[at + 5], b[at + 6], b[at + 7]);
        const next = at + 12 + be32(at);
        if (type === 'IEND') { head.whole = next <= b.length; break; }
        at = next;
      }
      return head;
    }
    if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8 || b[2] !== 0xff) return { kind: null };
    const head = { kind: 'jpeg', width: 0, height: 0, orientation: 1, whole: false };
    let at = 2;
    while (at + 4 <= b.length) {
      if (b[at] !== 0xff) break;  // not a marker: damaged; the browser's decoder decides
      const m = b[at + 1];
      if (m === 0xff) { at++; continue; }  // fill byte
      if (m === 0xd8 || m === 0x01 || (m >= 0xd0 && m <= 0xd7)) { at += 2; continue; }
      const len = be16(at + 2);
      if ((m >= 0xc0 && m <= 0xcf) && m !== 0xc4 && m !== 0xc8 && m !== 0xcc && at + 9 <= b.length) {
        head.height = be16(at + 5);
        head.width = be16(at + 7);
      } else if (m === 0xe1 && at + 10 <= b.length && String.fromCharCode(b[at + 4], b[at + 5], b[at + 6], b[at + 7]) === 'Exif') {
        head.orientation = exifOrientation(b, at + 10, Math.min(b.length, at + 2 + len));
      } else if (m === 0xda) {
        // Entropy-coded data: within it 0xFF is followed by 0 or a restart marker, so the first
        // FF D9 after the first scan is the end of the picture (later scans of a progressive
        // picture, and anything a camera appends after the end, do not matter).
        for (let i = b.indexOf(0xff, at + 2 + len); i >= 0 && i + 1 < b.length; i = b.indexOf(0xff, i + 1)) {
          if (b[i + 1] === 0xd9) { head.whole = true; break; }
        }
        break;
      }
      at += 2 + len;
    }
    return head;
  }

  // The orientation tag (1..8) of a TIFF block at [start, end), or 1.
  function exifOrientation(b, start, end) {
    if (start + 8 > end) return 1;
    const little = b[start] === 0x49;
    const u16 = (at) => (little ? b[at] | (b[at + 1] << 8) : (b[at] << 8) | b[at + 1]);
    const u32 = (at) => (little ? (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) + b[at + 3] * 16777216
      : b[at] * 16777216 + ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]));
    const ifd = start + u32(start + 4);
    if (ifd + 2 > end) return 1;
    const n = u16(ifd);
    for (let i = 0; i < n; i++) {
      const e = ifd + 2 + i * 12;
      if (e + 12 > end) break;
      if (u16(e) === 0x0112) {
        const v = u16(e + 8);
        return v >= 1 && v <= 8 ? v : 1;
      }
    }
    return 1;
  }

  // The picture as the browser shows it: turned by its EXIF orientation.
  async function decodePicture(file, head) {
    let bitmap = null;
    if (window.createImageBitmap) {
      try {
        bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
      } catch (e) { bitmap = null; }
      // A browser that left a quarter-turned photo as it was stored: an <img> turns it.
      if (bitmap && head.orientation >= 5 && head.width !== head.height &&
          bitmap.width === head.width && bitmap.height === head.height) {
        bitmap.close();
        bitmap = null;
      }
      if (bitmap) return { source: bitmap, width: bitmap.width, height: bitmap.height, done() { bitmap.close(); } };
    }
    const url = URL.createObjectURL(file);
    const img = new Image();
    img.src = url;
    try {
      await img.decode();
    } catch (e) {
      URL.revokeObjectURL(url);
      return null;
    }
    return { source: img, width: img.naturalWidth, height: img.naturalHeight, done() { URL.revokeObjectURL(url); } };
  }

  window.cbPicture = {
    input: null,
    button: null,
    queue: [],
    busy: false,
    chooser() {
      if (this.input) return this.input;
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'image/png,image/jpeg';
      input.id = 'picture-input';
      // Out of sight but not display: none, which some mobile browsers refuse to open a picker for.
      input.tabIndex = -1;
      input.setAttribute('aria-hidden', 'true');
      input.style.cssText = 'position:fixed;left:-100px;top:0;width:1px;height:1px;opacity:0;pointer-events:none';
      input.addEventListener('change', () => {
        const files = [...(input.files || [])];
        input.value = '';  // the same file chosen again is a new choice
        this.take(files);
      });
      document.body.appendChild(input);
      this.input = input;
      return input;
    },
    // Opens the file picker (on a phone it offers the camera). The browser allows that only
    // while the person's tap is being handled, which the app's frame inside the tap's event
    // gives; where the tap's activation has gone, a button of the page's own asks for one more.
    open() {
      const input = this.chooser();
      api.pictures.opened++;
      const activation = navigator.userActivation;
      if (activation && !activation.isActive) { this.offerButton(); return true; }
      try {
        input.click();
      } catch (e) {
        this.offerButton();
      }
      return true;
    },
    offerButton() {
      api.pictures.buttonOffered++;
      if (!this.button) {
        const b = document.createElement('button');
        b.id = 'picture-button';
        b.type = 'button';
        b.hidden = true;
        b.addEventListener('click', () => {
          this.hideButton();
          this.chooser().click();
        });
        document.body.appendChild(b);
        this.button = b;
        // Any other tap, or ten seconds, takes the offer back.
        window.addEventListener('pointerdown', (e) => { if (e.target !== b) this.hideButton(); }, { capture: true, passive: true });
      }
      this.button.textContent = pick('사진 고르기', 'Choose a picture');
      this.button.hidden = false;
      clearTimeout(this.buttonTimer);
      this.buttonTimer = setTimeout(() => this.hideButton(), 10000);
    },
    hideButton() {
      if (this.button) this.button.hidden = true;
      clearTimeout(this.buttonTimer);
    },
    take(files) {
      for (const f of files) this.queue.push(f);
      this.pump();
    },
    async pump() {
      if (this.busy) return;
      this.busy = true;
      try {
        while (this.queue.length) await this.importFile(this.queue.shift());
      } finally {
        this.busy = false;
      }
    },
    async importFile(file) {
      const record = {
        name: file.name || 'Picture', outcome: 'refused', kind: null, width: 0, height: 0,
        sourceWidth: 0, sourceHeight: 0, orientation: 1, chosenAt: performance.now(), readMs: 0, decodeMs: 0, totalMs: 0,
      };
      const refuse = (kind, w = 0, h = 0) => {
        record.kind = Object.keys(REFUSE).find((k) => REFUSE[k] === kind);
        Module._cb_web_picture_refused(kind, file.size, w, h);
      };
      try {
        if (file.size > MAX_BYTES) { refuse(REFUSE.fileTooLarge); return; }
        const bytes = new Uint8Array(await file.arrayBuffer());
        record.readMs = performance.now() - record.chosenAt;
        const head = pictureHeader(bytes);
        record.sourceWidth = head.width || 0;
        record.sourceHeight = head.height || 0;
        record.orientation = head.orientation || 1;
        if (!head.kind) { refuse(REFUSE.notAPicture); return; }
        if (tooManyPixels(head.width, head.height)) { refuse(REFUSE.tooManyPixels, head.width, head.height); return; }
        if (!head.whole) { refuse(head.kind === 'png' ? REFUSE.pngCutShort : REFUSE.jpegCutShort); return; }
        const t0 = performance.now();
        const pic = await decodePicture(file, head);
        if (!pic || !(pic.width > 0 && pic.height > 0)) { if (pic) pic.done(); refuse(REFUSE.notAPicture); return; }
        if (tooManyPixels(pic.width, pic.height)) { pic.done(); refuse(REFUSE.tooManyPixels, pic.width, pic.height); return; }
        // Twice the size the paper shows it at most, shrunk by no more than half in one drawing:
        // a browser whose scaler is bilinear (not every one honours imageSmoothingQuality) then
        // still weighs every pixel of a thin line, and the app's area resampling does the rest.
        // (Handed over at the paper's size, in Chromium, the 12 MP photo's region map differs in
        // 0.1% of its boundary pixels, for 20-30 ms less here.)
        const f = Math.min(1, 2 * Math.min(PAPER_W / pic.width, PAPER_H / pic.height));
        const w = Math.max(1, Math.round(pic.width * f)), h = Math.max(1, Math.round(pic.height * f));
        let src = pic.source, sw = pic.width, sh = pic.height;
        while (sw / 2 >= w && sh / 2 >= h) {
          const half = document.createElement('canvas');
          half.width = Math.ceil(sw / 2);
          half.height = Math.ceil(sh / 2);
          const hc = half.getContext('2d');
          hc.imageSmoothingEnabled = true;
          hc.imageSmoothingQuality = 'high';
          hc.drawImage(src, 0, 0, half.width, half.height);
          if (src !== pic.source) src.width = src.height = 0;
          src = half;
          sw = half.width;
          sh = half.height;
        }
        const canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = h;
        const ctx = canvas.getContext('2d', { willReadFrequently: true });
        ctx.fillStyle = '#fff';  // transparent pixels are white paper
        ctx.fillRect(0, 0, w, h);
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'high';
        ctx.drawImage(src, 0, 0, w, h);
        if (src !== pic.source) src.width = src.height = 0;
        pic.done();
        const rgba = ctx.getImageData(0, 0, w, h).data;
        canvas.width = canvas.height = 0;
        // The module's memory may not grow that far (malloc then gives 0, and writing there would
        // overwrite the module's own memory): the picture is refused as too large for this page.
        const ptr = Module._malloc(w * h);
        if (!ptr) { refuse(REFUSE.outOfMemory, w, h); return; }
        const gray = Module.HEAPU8.subarray(ptr, ptr + w * h);
        for (let i = 0, p = 0; i < gray.length; i++, p += 4) gray[i] = (rgba[p] * 77 + rgba[p + 1] * 150 + rgba[p + 2] * 29) >> 8;
        record.decodeMs = performance.now() - t0;
        const n = Module.lengthBytesUTF8(record.name) + 1;
        const name = Module._malloc(n);
        if (!name) { Module._free(ptr); refuse(REFUSE.outOfMemory, w, h); return; }
        Module.stringToUTF8(record.name, name, n);
        Module._cb_web_picture(name, w, h, ptr);
        Module._free(name);
        Module._free(ptr);
        record.outcome = 'delivered';
        record.width = w;
        record.height = h;
      } catch (e) {
        console.error('the picture ' + record.name + ' cannot be read: ' + e);
        if (!record.kind && record.outcome !== 'delivered') refuse(REFUSE.notAPicture);
      } finally {
        record.totalMs = performance.now() - record.chosenAt;
        if (record.outcome === 'delivered') api.pictures.delivered++; else api.pictures.refused++;
        api.pictures.last = record;
        pictureWaiters.fire(record);
      }
    },
  };

  // A picture file dragged onto the page (a desktop browser) goes the same way as a chosen one.
  window.addEventListener('dragover', (e) => {
    if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (e) => {
    if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
    e.preventDefault();
    cbPicture.take([...e.dataTransfer.files]);
  });

  // ---- export: a download, or the share sheet where the browser can share files ------------
  // The detail view's print choice: the composed PNG goes into the page's print-only picture
  // (index.html's print stylesheet shows it alone, fitted to a landscape page), then the
  // browser's print dialog opens. The picture goes again once the dialog has closed.
  window.cbPrint = {
    open(bytes, title, id) {
      const record = { title, opened: false, detail: '', bytes };
      const finish = (opened, detail) => {
        record.opened = opened;
        record.detail = detail || '';
        api.lastPrint = record;
        const n = Module.lengthBytesUTF8(record.detail) + 1;
        const p = Module._malloc(n);
        Module.stringToUTF8(record.detail, p, n);
        Module._cb_web_print_done(id, opened ? 1 : 0, p);
        Module._free(p);
        printWaiters.fire(record);
      };
      let img = document.getElementById('print-picture');
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      if (img) URL.revokeObjectURL(img.src);
      else {
        img = document.createElement('img');
        img.id = 'print-picture';
        img.alt = title;
        document.body.appendChild(img);
      }
      img.onload = () => {
        // Out of the module's call: the dialog holds the page until it is closed.
        const afterPrint = () => {
          window.removeEventListener('afterprint', afterPrint);
          URL.revokeObjectURL(url);
          img.remove();
        };
        window.addEventListener('afterprint', afterPrint);
        try {
          window.print();
          finish(true);
        } catch (e) {
          afterPrint();
          finish(false, String(e));
        }
      };
      img.onerror = () => { URL.revokeObjectURL(url); img.remove(); finish(false, 'the picture could not be shown for printing'); };
      img.src = url;
    },
  };

  window.cbShare = {
    async offer(path, id) {
      const name = path.split('/').pop();
      const record = { name, outcome: 'failed', detail: '', bytes: null };
      const finish = (outcome, detail) => {
        record.outcome = outcome;
        record.detail = detail || '';
        api.lastExport = record;
        const code = outcome === 'shared' ? 0 : outcome === 'downloaded' ? 1 : 2;
        const n = Module.lengthBytesUTF8(record.detail) + 1;
        const p = Module._malloc(n);
        Module.stringToUTF8(record.detail, p, n);
        Module._cb_web_export_done(id, code, p);
        Module._free(p);
        exportWaiters.fire(record);
      };
      try {
        record.bytes = FS.readFile(path);
        FS.unlink(path);  // the page's copy; the picture now belongs to the user
      } catch (e) {
        finish('failed', 'the picture cannot be read: ' + e);
        return;
      }
      const file = new File([record.bytes], name, { type: 'image/png' });
      let canShare = false;
      try { canShare = !!(navigator.canShare && navigator.share && navigator.canShare({ files: [file] })); } catch (e) { /* no */ }
      if (canShare) {
        try {
          await navigator.share({ files: [file], title: name });
          finish('shared');
        } catch (e) {
          finish('failed', e && e.name ? e.name : String(e));  // refused or cancelled: not saved
        }
        return;
      }
      try {
        const url = URL.createObjectURL(file);
        const a = document.createElement('a');
        a.href = url;
        a.download = name;
        a.style.display = 'none';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        finish('downloaded');
      } catch (e) {
        finish('failed', String(e));
      }
    },
  };
})();
