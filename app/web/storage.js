// Runs before main: the data folder is the browser's IndexedDB (IDBFS), read back before the
// game starts, so the saved progress survives a reload. Without IndexedDB (a private window
// may refuse it) the game still runs, keeping its data for this page only.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('plugboard-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('plugboard: cannot read the saved data from the browser: ' + err);
    removeRunDependency('plugboard-data');
  });
});

// Writes the data folder back; a write asked for while one is under way follows it.
Module['plugboardSync'] = {busy: false, again: false, done: 0, failed: 0};
Module['plugboardSyncData'] = function () {
  var s = Module['plugboardSync'];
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
