// The page's saved data: the data folder's files go to the browser's storage in the task of each
// save and come back before main runs, so a win or a switch survives a reload issued at once.
//
// Each save is one record {gen, files} written twice in that task: to localStorage (synchronous,
// so it is the browser's before the page can go) and in one IndexedDB transaction (which a page
// that goes may not see finish). `gen` counts up from the newest record read, and a start takes
// the newest of the two copies: a transaction lost with the page never brings back an older save.
// Before any record of ours, the data the page kept through Emscripten's IDBFS is read once.
// Without either storage (a private window may refuse them) the game still runs, keeping its data
// for this page only. (Files are read back in preRun, not sooner: they go into the code's memory,
// which is not there before.)
var plugboardDataDir = '/data';
var plugboardSaveKey = 'plugboard-save';
var plugboardDbName = 'plugboard';
var plugboardDbStore = 'saves';

// `gen` the newest record read or written; `saves` records made; `local` of them in localStorage;
// `stored` the newest gen IndexedDB confirmed; `failed` writes that failed; `readFailed` a copy
// could not be read, so this page writes nothing (it might replace a newer save unread).
Module['plugboardSync'] = {gen: 0, saves: 0, local: 0, stored: 0, failed: 0, readFailed: false,
                           source: 'none', db: null};

// Bytes as a string of char codes 0-255: any file, damaged ones too, fits both storages.
function plugboardBytesToString(bytes) {
  var out = '';
  for (var i = 0; i < bytes.length; i += 8192)
    out += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return out;
}
function plugboardStringToBytes(text) {
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 255;
  return bytes;
}

function plugboardLocalStorage() {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch (e) {
    return null;  // storage blocked for this site: reading it throws
  }
}

// A record as read back, or null when it is not one.
function plugboardRecord(value) {
  if (!value || typeof value !== 'object' || typeof value.gen !== 'number' ||
      !value.files || typeof value.files !== 'object')
    return null;
  return value;
}

// The data folder's files (a half-written .tmp is left out: the next save replaces it).
function plugboardSnapshot() {
  var files = {};
  FS.readdir(plugboardDataDir).forEach(function (name) {
    if (name === '.' || name === '..' || /\.tmp$/.test(name)) return;
    var path = plugboardDataDir + '/' + name;
    if (!FS.isFile(FS.stat(path).mode)) return;
    files[name] = plugboardBytesToString(FS.readFile(path));
  });
  return files;
}

function plugboardRestore(record) {
  Object.keys(record.files).forEach(function (name) {
    if (name.indexOf('/') >= 0 || name === '.' || name === '..') return;
    FS.writeFile(plugboardDataDir + '/' + name, plugboardStringToBytes(String(record.files[name])));
  });
}

// Reads the prefs.json the page kept through IDBFS before, into the data folder; then `done`.
// Opening a database that is not there would make one: the upgrade is refused instead.
function plugboardReadOldSave(done) {
  var open;
  try {
    open = indexedDB.open(plugboardDataDir);
  } catch (e) {
    done();
    return;
  }
  open.onupgradeneeded = function (e) {
    if (e.oldVersion === 0) open.transaction.abort();
  };
  open.onerror = function (e) {
    e.preventDefault();
    done();
  };
  open.onsuccess = function () {
    var db = open.result;
    var finish = function () {
      db.close();
      done();
    };
    if (!db.objectStoreNames.contains('FILE_DATA')) {
      finish();
      return;
    }
    var get = db.transaction('FILE_DATA').objectStore('FILE_DATA')
                  .get(plugboardDataDir + '/prefs.json');
    get.onsuccess = function () {
      var entry = get.result;
      if (entry && entry.contents) {
        FS.writeFile(plugboardDataDir + '/prefs.json', new Uint8Array(entry.contents));
        Module['plugboardSync'].source = 'idbfs';
      }
      finish();
    };
    get.onerror = function (e) {
      e.preventDefault();
      finish();
    };
  };
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var s = Module['plugboardSync'];
  FS.mkdir(plugboardDataDir);
  addRunDependency('plugboard-data');
  var local = null;
  var storage = plugboardLocalStorage();
  if (storage) {
    try {
      var text = storage.getItem(plugboardSaveKey);
      if (text !== null) {
        local = plugboardRecord(JSON.parse(text));
        if (!local) console.error('plugboard: the save in localStorage is not one; left unread');
      }
    } catch (e) {
      if (e instanceof SyntaxError) {
        console.error('plugboard: the save in localStorage is damaged; left unread');
      } else {
        s.readFailed = true;
        console.error('plugboard: cannot read the save from localStorage: ' + e);
      }
    }
  }
  var finish = function (stored, readError) {
    if (readError) {
      // What is stored may be whole and only unread: this page must not write over it.
      s.readFailed = true;
      console.error('plugboard: cannot read the saved data from the browser (' + readError +
                    '); this page plays without it and will not write over it');
    }
    var newest = local;
    if (stored && (!newest || stored.gen > newest.gen)) newest = stored;
    if (newest && !s.readFailed) {
      plugboardRestore(newest);
      s.gen = Math.max(local ? local.gen : 0, stored ? stored.gen : 0);
      s.stored = stored ? stored.gen : 0;
      s.source = newest === local ? 'localStorage' : 'indexedDB';
      removeRunDependency('plugboard-data');
    } else if (!s.readFailed && typeof indexedDB !== 'undefined') {
      plugboardReadOldSave(function () { removeRunDependency('plugboard-data'); });
    } else {
      removeRunDependency('plugboard-data');
    }
  };
  if (typeof indexedDB === 'undefined') {
    finish(null, null);
    return;
  }
  var open;
  try {
    open = indexedDB.open(plugboardDbName, 1);
  } catch (e) {
    finish(null, e);
    return;
  }
  open.onupgradeneeded = function () {
    open.result.createObjectStore(plugboardDbStore);
  };
  open.onerror = function (e) {
    e.preventDefault();
    finish(null, open.error);
  };
  open.onsuccess = function () {
    var db = open.result;
    // Another page asking for a newer layout gets it: this one then saves to localStorage only.
    db.onversionchange = function () {
      db.close();
      s.db = null;
    };
    try {
      var get = db.transaction(plugboardDbStore).objectStore(plugboardDbStore)
                    .get(plugboardSaveKey);
      get.onsuccess = function () {
        s.db = db;
        finish(plugboardRecord(get.result), null);
      };
      get.onerror = function (e) {
        e.preventDefault();
        finish(null, get.error);
      };
    } catch (e) {
      finish(null, e);
    }
  };
});

// Puts the data folder in the browser's storage, now: called in the task of each save.
Module['plugboardSyncData'] = function () {
  var s = Module['plugboardSync'];
  if (s.readFailed) return;
  var record = {gen: s.gen + 1, files: plugboardSnapshot()};
  s.gen = record.gen;
  s.saves++;
  var storage = plugboardLocalStorage();
  if (storage) {
    try {
      storage.setItem(plugboardSaveKey, JSON.stringify(record));
      s.local++;
    } catch (e) {
      s.failed++;
      console.error('plugboard: cannot write the saved data to localStorage: ' + e);
    }
  }
  if (!s.db) return;
  try {
    var tx = s.db.transaction(plugboardDbStore, 'readwrite', {durability: 'strict'});
    tx.objectStore(plugboardDbStore).put(record, plugboardSaveKey);
    tx.oncomplete = function () {
      s.stored = Math.max(s.stored, record.gen);
    };
    tx.onabort = function () {
      s.failed++;
      console.error('plugboard: cannot write the saved data to IndexedDB: ' + tx.error);
    };
    // Nothing more goes into it: the browser may commit without waiting for this task to end.
    if (tx.commit) tx.commit();
  } catch (e) {
    s.failed++;
    console.error('plugboard: cannot write the saved data to IndexedDB: ' + e);
  }
};

// A page being left (or put in the back-forward cache) saves, as hiding it does: some browsers
// send only this on the way out.
addEventListener('pagehide', function () {
  if (Module['calledRun'] && Module['_plugboard_save']) Module['_plugboard_save']();
});

Module['plugboardFirstFrame'] = function () {
  Module['firstFrameMs'] = performance.now();
  console.log('plugboard: first frame at ' + Module['firstFrameMs'].toFixed(1) + ' ms');
};
// A step's cost for measurements: Module[group][name], milliseconds.
Module['plugboardMark'] = function (group, name, ms) {
  (Module[group] = Module[group] || {})[name] = Math.round(ms * 10) / 10;
};
Module['plugboardFailed'] = function () {
  Module['startFailed'] = true;
};
// The game's state as an object (null before it starts).
Module['plugboardState'] = function () {
  return JSON.parse(UTF8ToString(Module['_plugboard_state']()));
};
// Where the screens' controls are, in page pixels (null before it starts).
Module['plugboardScreens'] = function () {
  return JSON.parse(UTF8ToString(Module['_plugboard_screens']()));
};
