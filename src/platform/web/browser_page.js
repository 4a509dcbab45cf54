// The browser build's side of the page, run before the game starts (emcc --pre-js).
// The page (page/index.html) defines `Module` with `canvas` and `shell` (its loading bar,
// messages and hints) before it loads racer.js; this file adds everything the game needs:
//
// - command-line arguments from the address: ?log-level=debug&scene=Garage -> --log-level
//   debug --scene Garage (a key without a value is a flag);
// - saves: the store's folder (/saves) is read from IndexedDB before the game starts and
//   written back after every commit, and once more when the page is hidden or closed;
// - sound: browsers start audio suspended until the player touches the page; it resumes on the
//   first touchend, pointerup or keydown (touchstart does not count as a gesture on phones);
// - Module.racerPage: what the game calls (browser_page.cpp) and what the page and its tests
//   read (state, widget rectangles, frame times, save statistics).
'use strict';

(function () {
  var shell = Module.shell || {};
  var say = function (name) {
    var fn = shell[name];
    if (typeof fn === 'function') fn.apply(shell, Array.prototype.slice.call(arguments, 1));
  };

  // ---- Arguments ------------------------------------------------------------------------------
  if (!Module.arguments) {
    var args = [];
    new URLSearchParams(window.location.search).forEach(function (value, key) {
      args.push('--' + key);
      if (value !== '') args.push(value);
    });
    Module.arguments = args;
  }

  // ---- Loading progress -----------------------------------------------------------------------
  // Emscripten reports the data download as "Downloading data... (loaded/total)".
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) say('progress', Number(m[1]), Number(m[2]));
    else if (text) say('status', text);
  };
  var printErr = Module.printErr;
  Module.printErr = function (text) {
    if (printErr) printErr(text);
    else console.warn(text);
  };
  Module.onAbort = function (what) {
    say('failed', 'The game stopped: ' + what);
  };

  // ---- Saves ----------------------------------------------------------------------------------
  // The save store is a SQLite file in /saves (an in-memory folder). Each file there is kept as
  // one record of the IndexedDB database "racer-saves": all of them are read back into /saves
  // before the game starts, and after every commit the folder's files are put back in one
  // transaction. The files are copied the moment the commit returns (a put copies its value at
  // once), so a commit is on its way to the browser's storage before the game draws another
  // frame, and IndexedDB's transaction keeps the copy whole: a half-written save is never kept.
  var DIR = '/saves', DB = 'racer-saves', STORE = 'files';
  var saves = {
    kept: false,      // IndexedDB holds the saves (false: they last as long as the tab)
    pending: 0,       // write-backs on their way
    writes: 0,        // write-backs finished
    bytes: 0,         // bytes copied by the last one
    lastMs: 0,        // from the commit to the browser's storage, the last one
    totalMs: 0,
    error: null,      // the last failure's message
  };
  var db = null;
  var writeBack = function () {
    if (!db) return;
    var start = performance.now(), bytes = 0, tx;
    try {
      tx = db.transaction(STORE, 'readwrite');
      var files = tx.objectStore(STORE);
      var present = {};
      FS.readdir(DIR).forEach(function (name) {
        var path = DIR + '/' + name;
        if (name === '.' || name === '..' || !FS.isFile(FS.stat(path).mode)) return;
        var contents = FS.readFile(path);
        bytes += contents.length;
        present[name] = true;
        files.put(contents, name);
      });
      // A file SQLite removed (a finished journal) goes from the storage too.
      files.getAllKeys().onsuccess = function (e) {
        e.target.result.forEach(function (name) {
          if (!present[name]) files.delete(name);
        });
      };
    } catch (e) {
      saves.error = String(e && e.message || e);
      console.warn('saves: cannot write to the browser storage: ' + saves.error);
      return;
    }
    saves.pending++;
    var done = function (failure) {
      saves.pending--;
      saves.writes++;
      saves.bytes = bytes;
      saves.lastMs = performance.now() - start;
      saves.totalMs += saves.lastMs;
      if (failure) {
        saves.error = String(failure && failure.message || failure);
        console.warn('saves: cannot write to the browser storage: ' + saves.error);
      }
    };
    tx.oncomplete = function () { done(null); };
    tx.onerror = tx.onabort = function () { done(tx.error || 'aborted'); };
  };
  var noStorage = function (why) {
    console.warn('saves: no browser storage (' + why + '); progress lasts until the tab closes');
    say('notice', 'Progress will not be kept: this browser gives the page no storage.');
  };
  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdir(DIR);
    if (typeof indexedDB === 'undefined') {
      noStorage('no IndexedDB');
      return;
    }
    addRunDependency('saves');
    var finish = function () { removeRunDependency('saves'); };
    var request;
    try {
      request = indexedDB.open(DB, 1);
    } catch (e) {
      noStorage(e);
      finish();
      return;
    }
    request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
    request.onerror = function () { noStorage(request.error); finish(); };
    request.onblocked = function () { noStorage('the storage is held by another copy of the game'); finish(); };
    request.onsuccess = function () {
      var opened = request.result;
      var tx = opened.transaction(STORE, 'readonly');
      var files = tx.objectStore(STORE);
      var keys = files.getAllKeys(), values = files.getAll();
      tx.oncomplete = function () {
        keys.result.forEach(function (name, i) {
          FS.writeFile(DIR + '/' + name, values.result[i]);
        });
        db = opened;
        saves.kept = true;
        finish();
      };
      tx.onerror = tx.onabort = function () { noStorage(tx.error); finish(); };
    };
  });
  var flushSaves = function () {
    if (db) writeBack();
  };
  window.addEventListener('pagehide', flushSaves);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushSaves();
  });

  // ---- Sound ----------------------------------------------------------------------------------
  var resumeAudio = function () {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (ctx && ctx.state === 'suspended') ctx.resume();
    }
  };
  ['touchend', 'pointerup', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });

  // ---- What the game calls and the page reads ---------------------------------------------------
  var frames = {first: null, times: []};
  Module.racerPage = {
    savesChanged: writeBack,
    frameShown: function () {
      var now = performance.now();
      if (frames.first === null) {
        frames.first = now;
        say('firstFrame', now);
      }
      frames.times.push(now);
      if (frames.times.length > 600) frames.times.splice(0, frames.times.length - 600);
    },
    ended: function (code) {
      say('ended', code);
    },
    /// The game's state dump (scene, time, store, labels, windows, buttons, ...).
    state: function () {
      return JSON.parse(Module.ccall('racer_page_state', 'string', [], []));
    },
    /// An active UI object's rectangle in CSS pixels from the canvas's top left, or null.
    widgetRect: function (name) {
      return JSON.parse(Module.ccall('racer_page_widget_rect', 'string', ['string'], [name]));
    },
    /// Milliseconds from the start of the page's navigation to the first frame, or null.
    firstFrameMs: function () {
      return frames.first;
    },
    /// Frames per second over the last `seconds` of real time (at most the last 600 frames).
    fps: function (seconds) {
      var t = frames.times, now = performance.now(), from = now - 1000 * (seconds || 2), n = 0;
      for (var i = t.length - 1; i >= 0 && t[i] >= from; --i) n++;
      var span = n > 1 ? t[t.length - 1] - t[t.length - n] : 0;
      return span > 0 ? (n - 1) * 1000 / span : 0;
    },
    saves: saves,
    /// True when every commit so far has reached the browser storage.
    savesWritten: function () {
      return saves.pending === 0;
    },
    /// Writes the saves back now (the page calls it before it goes away).
    flushSaves: flushSaves,
  };
})();
