// Runs before main: the data folder is the browser's IndexedDB (IDBFS), read back before the
// game starts, so the saved progress survives a reload. Without IndexedDB (a private window
// may refuse it) the game still runs, keeping its data for this page only. (Not sooner, beside
// the code's compiling: the files read back go into the code's memory, which is not there yet.)
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('plugboard-data');
  FS.syncfs(true, function (err) {
    if (err) {
      // What is stored may be whole and only unread: writing this page's data back would
      // replace it (the write mirrors the folder, deleting what the page does not have).
      Module['plugboardSync'].readFailed = true;
      console.error('plugboard: cannot read the saved data from the browser (' + err +
                    '); this page plays without it and will not write over it');
    }
    removeRunDependency('plugboard-data');
  });
});

// Writes the data folder back; a write asked for while one is under way follows it.
Module['plugboardSync'] = {busy: false, again: false, done: 0, failed: 0, readFailed: false};
Module['plugboardSyncData'] = function () {
  var s = Module['plugboardSync'];
  if (s.readFailed) return;
  if (s.busy) {
    s.again = true;
    return;
  }
  s.busy = true;
  FS.syncfs(false, function (err) {
    s.busy = false;
    if (err) {
      s.failed++;
      console.error('plugboard: cannot write the saved data to the browser: ' + err);
    } else {
      s.done++;
    }
    if (s.again) {
      s.again = false;
      Module['plugboardSyncData']();
    }
  });
};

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
