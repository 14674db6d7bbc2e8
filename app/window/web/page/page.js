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

  // Saves: the store's files live in /saves in memory and are copied whole into one IndexedDB
  // record after every commit (one copy in flight at a time, the next one right after it) and
  // when the page is hidden or closed. One record in one transaction: a reload at any moment
  // finds the last copy whole, never half of one. A page going away writes its copy at once: a
  // copy in flight then (which a reload would abort, and which the new one would wait behind)
  // is called off, since the new copy holds all it held and more.
  //
  // A browser may drop a transaction still in flight when the page goes (a reload does), so the
  // page going or hidden also writes the files to localStorage, which is written at once: the
  // journal. Loading takes whichever of the record and the journal is newer; a copy to
  // IndexedDB as new as the journal removes it.
  var saves = { ok: false, db: null, inflight: [], again: false, failed: '' };
  var kJournal = 'vyk-saves-journal', kJournalAt = 'vyk-saves-journal-at';
  function readSaves() {
    var files = {};
    FS.readdir('/saves').forEach(function (name) {
      var p = '/saves/' + name;
      if (FS.isFile(FS.stat(p).mode)) files[name] = FS.readFile(p);
    });
    return files;
  }
  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  function writeJournal() {
    try {
      var files = readSaves(), coded = {}, at = Date.now();
      for (var name in files) coded[name] = toBase64(files[name]);
      localStorage.setItem(kJournal, JSON.stringify({ at: at, files: coded }));
      localStorage.setItem(kJournalAt, String(at));
    } catch (e) {
      console.warn('vyk: the saves\' journal cannot be written:', e);
    }
  }
  // A copy made at `at` reached IndexedDB: a journal no newer than it is done with.
  function dropJournal(at) {
    try {
      var j = Number(localStorage.getItem(kJournalAt));
      if (j && j <= at) { localStorage.removeItem(kJournal); localStorage.removeItem(kJournalAt); }
    } catch (e) {}
  }
  // The journal's files when it is newer than the record made at `recordAt` (0: none), else null.
  function newerJournal(recordAt) {
    try {
      var text = localStorage.getItem(kJournal);
      if (!text) return null;
      var j = JSON.parse(text);
      if (!(j.at > recordAt)) return null;
      var files = {};
      for (var name in j.files) files[name] = fromBase64(j.files[name]);
      return files;
    } catch (e) {
      console.warn('vyk: the saves\' journal cannot be read:', e);
      return null;
    }
  }
  function savesFailed(why) {
    if (why === saves.failed) return;
    saves.failed = why;
    Module.ccall('vyk_saves_failed', null, ['string'], [why]);
  }
  function saveNow(now) {
    if (!saves.ok || !saves.db) return;
    if (saves.inflight.length && now !== true) { saves.again = true; return; }
    saves.inflight.forEach(function (old) {
      old.vykReplaced = true;
      try { old.abort(); } catch (ignored) {}  // it may have finished already
    });
    var files = readSaves(), at = Date.now();
    var over = false;  // a copy ends once, however IndexedDB reports it
    var tx = null;
    var done = function (err) {
      if (over) return;
      over = true;
      saves.inflight = saves.inflight.filter(function (t) { return t !== tx; });
      if (tx && tx.vykReplaced) return;  // called off for a newer copy
      if (err) {
        var name = String((err && err.name) || err);
        console.warn('vyk: saving to IndexedDB failed:', err);
        savesFailed(/Quota/i.test(name) ? 'the browser\'s storage for this page is full'
                                        : 'the browser refused to store the saves');
        // Tried again, not given up on: room may be made.
        setTimeout(saveNow, 2000);
        return;
      }
      savesFailed('');
      dropJournal(at);
      window.vykSavedAt = performance.now();
      if (saves.again && !saves.inflight.length) { saves.again = false; saveNow(); }
    };
    try {
      tx = saves.db.transaction('files', 'readwrite');
      saves.inflight.push(tx);
      tx.oncomplete = function () { done(null); };
      tx.onerror = function () { done(tx.error); };
      tx.onabort = function () { done(tx.error || new Error('aborted')); };
      try {
        tx.objectStore('files').put({ files: files, at: at }, 'store');
      } catch (e) {
        try { tx.abort(); } catch (ignored) {}
        throw e;
      }
    } catch (e) {
      done(e);
    }
  }
  function flushSaves() {
    if (!window.vykRunning) return;
    Module._vyk_flush();
    if (!saves.ok || !saves.db) return;
    writeJournal();
    saves.again = false;
    saveNow(true);
  }
  // Opens the saves' database and puts its files back in /saves; calls back whether the browser
  // keeps saves for this page.
  function loadSaves(cb) {
    var idb;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) { cb(false); return; }
    var req;
    try { req = idb.open('vyk-saves', 1); } catch (e) { console.warn('vyk: no saves:', e); cb(false); return; }
    req.onupgradeneeded = function () { req.result.createObjectStore('files'); };
    req.onerror = function () { console.warn('vyk: no saves:', req.error); cb(false); };
    req.onsuccess = function () {
      var db = req.result;
      try {
        var get = db.transaction('files', 'readonly').objectStore('files').get('store');
        get.onsuccess = function () {
          var rec = get.result;
          var files = newerJournal(rec && rec.at || 0) || (rec && rec.files) || {};
          for (var name in files) FS.writeFile('/saves/' + name, files[name]);
          saves.db = db;
          cb(true);
        };
        get.onerror = function () { console.warn('vyk: the saves cannot be read:', get.error); cb(false); };
      } catch (e) {
        console.warn('vyk: the saves cannot be read:', e);
        cb(false);
      }
    };
  }

  // The recording, once the game ended it: its text, and a link that downloads it.
  var recording = { text: null, link: null, url: null };
  function offerRecording() {
    var text;
    try {
      text = FS.readFile('/record/vyk-session.vyk', { encoding: 'utf8' });
    } catch (e) {
      console.warn('vyk: the recording cannot be read:', e);
      return;
    }
    recording.text = text;
    if (recording.url) URL.revokeObjectURL(recording.url);
    recording.url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    var a = recording.link;
    if (!a) return;
    a.href = recording.url;
    a.download = 'vyk-session.vyk';
    a.textContent = 'Download recording';
    a.onclick = null;
    a.click();
  }
  function saveRecording() {
    if (window.vykRunning && Module._vyk_record_finish) Module._vyk_record_finish();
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
      if (typeof window.vykScript === 'string') { done(false); return; }
      loadSaves(done);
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
    vykSavesChanged: saveNow,
    // The tilt scheme chosen (inside the touch that chose it): where the browser asks the player
    // before it tells the device's orientation, it asks now.
    vykTiltWanted: function () {
      var D = window.DeviceOrientationEvent;
      if (!D || typeof D.requestPermission !== 'function') return;
      D.requestPermission().then(function (answer) {
        if (answer !== 'granted') console.warn('vyk: the device\'s orientation was refused');
      }).catch(function (e) { console.warn('vyk: no device orientation:', e); });
    },
    // ?record=1: the session is written down as a scenario script, offered as a download at its
    // end (the "Save recording" link, the page closing, or the game leaving).
    vykRecord: params.get('record') === '1',
    vykRecordingDone: offerRecording,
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
  // The recording's text once it ended (null before); vykSaveRecording ends it now.
  window.vykRecording = function () { return recording.text; };
  window.vykSaveRecording = saveRecording;
  if (Module.vykRecord) {
    var a = recording.link = document.createElement('a');
    a.id = 'record';
    a.href = '#';
    a.textContent = 'Save recording';
    a.onclick = function (e) { e.preventDefault(); saveRecording(); };
    document.body.appendChild(a);
  }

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

  // The device's orientation steers the tilt scheme (a device without the sensor sends none, or
  // one without angles).
  window.addEventListener('deviceorientation', function (e) {
    if (!window.vykRunning || typeof e.beta !== 'number' || typeof e.gamma !== 'number') return;
    var o = screen.orientation;
    var angle = o && typeof o.angle === 'number' ? o.angle : Number(window.orientation) || 0;
    Module._vyk_device_orientation(e.beta, e.gamma, angle);
  });

  // Hidden or closed: what the game holds goes to the store and on to IndexedDB now.
  document.addEventListener('visibilitychange', function () { if (document.hidden) flushSaves(); });
  window.addEventListener('pagehide', function () { saveRecording(); flushSaves(); });

  progress(0.05);
  var s = document.createElement('script');
  s.src = 'vyk-web.js';
  document.body.appendChild(s);
})();
