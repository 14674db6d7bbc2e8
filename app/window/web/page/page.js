// The page around the game: the loading bar, the message without WebGL 2, the hint to turn a
// phone, full screen in landscape from the first touch, sound started by it, and the saves kept
// in IndexedDB (written through after the game's commits, batched, and when the page is hidden).
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };
  var params = new URLSearchParams(location.search);
  window.vykPageStart = performance.now();

  function show(id) { $(id).style.display = 'flex'; }
  function hide(id) { $(id).style.display = 'none'; }

  // Without WebGL 2 there is no game: say so before downloading it.
  var probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    hide('loading');
    show('nowebgl');
    window.vykNoWebGL = true;
    return;
  }

  var fill = document.querySelector('#loading .fill');
  function progress(f) { fill.style.width = Math.round(Math.max(0, Math.min(1, f)) * 100) + '%'; }

  // Saves: the store lives in /saves, an IndexedDB-backed file system. Copies to IndexedDB are
  // batched (one in flight at a time) so a frame never waits for one.
  var saves = { ok: false, busy: false, again: false, timer: 0, failed: '' };
  function syncSaves() {
    if (!saves.ok) return;
    if (saves.busy) { saves.again = true; return; }
    saves.busy = true;
    FS.syncfs(false, function (err) {
      saves.busy = false;
      var why = '';
      if (err) {
        var name = (err && (err.name || (err.target && err.target.error && err.target.error.name))) || '';
        why = /Quota/i.test(String(name) + String(err)) ? 'the browser\'s storage for this page is full'
                                                         : 'the browser refused to store the saves';
        console.warn('vyk: saving to IndexedDB failed:', err);
      }
      if (why !== saves.failed) {
        saves.failed = why;
        Module.ccall('vyk_saves_failed', null, ['string'], [why]);
      }
      window.vykSavedAt = performance.now();
      if (saves.again || why) {
        saves.again = false;
        // A refusal is tried again, not given up on: the quota may be freed.
        clearTimeout(saves.timer);
        saves.timer = setTimeout(syncSaves, why ? 2000 : 100);
      }
    });
  }
  function flushSaves() {
    if (!window.vykRunning) return;
    Module._vyk_flush();
    clearTimeout(saves.timer);
    syncSaves();
  }

  var Module = window.Module = {
    canvas: $('canvas'),
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (t) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) progress(0.1 + 0.8 * Number(m[1]) / Number(m[2]));
      $('loading-text').textContent = t ? '' : '';
    },
    monitorRunDependencies: function (left) { if (left === 0) progress(0.95); },
    preRun: [function () {
      FS.mkdir('/saves');
      // A test gives the page a scenario script to play.
      if (typeof window.vykScript === 'string') {
        FS.mkdir('/run');
        FS.writeFile('/run/script.vyk', window.vykScript);
      }
      var done = function (ok) { saves.ok = ok; Module.vykStorage = ok; removeRunDependency('vyk-saves'); };
      addRunDependency('vyk-saves');
      var idb;
      try { idb = window.indexedDB; } catch (e) { idb = null; }
      if (!idb || typeof window.vykScript === 'string') { done(false); return; }
      try {
        FS.mount(IDBFS, {}, '/saves');
        FS.syncfs(true, function (err) {
          if (err) console.warn('vyk: the browser keeps no saves for this page:', err);
          done(!err);
        });
      } catch (e) {
        console.warn('vyk: the browser keeps no saves for this page:', e);
        done(false);
      }
    }],
    onRuntimeInitialized: function () { window.vykRunning = true; },
    onAbort: function (what) {
      $('failed-text').textContent = String(what || '');
      show('failed');
    },
    // How many canvas pixels a CSS pixel is: the device's, at most 2 (or ?scale=).
    vykPixelScale: function () {
      var most = Number(params.get('scale')) || 2;
      return Math.min(window.devicePixelRatio || 1, most);
    },
    vykNoWebGL: function () { hide('loading'); show('nowebgl'); },
    vykFirstFrame: function () {
      progress(1);
      hide('loading');
      $('turn').classList.add('ready');
      window.vykFirstFrameAt = performance.now();
    },
    vykSavesChanged: function () {
      if (saves.timer) return;
      saves.timer = setTimeout(function () { saves.timer = 0; syncSaves(); }, 250);
    },
    vykScriptDone: function (code, text) {
      hide('loading');
      window.vykScriptResult = { code: code, text: text };
    }
  };
  window.vykState = function () { return JSON.parse(Module.ccall('vyk_state', 'string', [], [])); };
  window.vykRect = function (path) {
    var r = Module.ccall('vyk_rect', 'string', ['string'], [path]);
    return r ? JSON.parse(r) : null;
  };
  window.vykPref = function (key) { return Module.ccall('vyk_pref', 'string', ['string'], [key]); };
  window.vykFlush = flushSaves;

  // The first touch: full screen in landscape, and sound (browsers start it only from a touch).
  var first = true;
  function firstTouch() {
    if (!first) return;
    first = false;
    var el = document.documentElement;
    var full = el.requestFullscreen || el.webkitRequestFullscreen;
    try {
      var p = full && full.call(el, { navigationUI: 'hide' });
      var lock = function () {
        if (screen.orientation && screen.orientation.lock)
          screen.orientation.lock('landscape').catch(function () {});
      };
      if (p && p.then) p.then(lock).catch(function () {}); else lock();
    } catch (e) {}
    if (Module.vykAudio && Module.vykAudio.ctx.state !== 'running')
      Module.vykAudio.ctx.resume().catch(function () {});
  }
  window.addEventListener('touchstart', firstTouch, { capture: true, passive: true });
  window.addEventListener('mousedown', firstTouch, { capture: true });
  window.addEventListener('keydown', firstTouch, { capture: true });

  // Hidden or closed: what the game holds goes to the store and on to IndexedDB now.
  document.addEventListener('visibilitychange', function () { if (document.hidden) flushSaves(); });
  window.addEventListener('pagehide', flushSaves);

  progress(0.05);
  var s = document.createElement('script');
  s.src = 'vyk-web.js';
  document.body.appendChild(s);
})();
