// Runs inside the game's module before it starts. The per-user data folder
// lives in this browser's IndexedDB: it is read in before the game starts (so
// the stores find their files), and written back after every change the game
// makes (the platform calls Module.umbrPersist after each write or delete).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // files::user_data_dir() is $HOME/.local/share/umbrakin; the former
  // folder sits beside it, so the parent is what persists.
  var dir = "/home/web_user/.local/share";
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency("umbr-storage");
  FS.syncfs(true, function (err) {
    if (err) console.log("Files: can't read this browser's saved data (" + err + "); starting fresh.");
    removeRunDependency("umbr-storage");
  });
});

(function () {
  var writing = false;
  var again = false;
  var idle = [];
  Module.umbrPersist = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      if (err) console.log("Files: can't keep the data in this browser (" + err + ")");
      writing = false;
      if (again) {
        again = false;
        Module.umbrPersist();
        return;
      }
      var waiting = idle;
      idle = [];
      waiting.forEach(function (resolve) { resolve(); });
    });
  };
  // Resolves once every change so far is in IndexedDB.
  Module.umbrStorageIdle = function () {
    if (!writing) return Promise.resolve();
    return new Promise(function (resolve) { idle.push(resolve); });
  };
})();
