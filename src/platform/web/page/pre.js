// The page side of the browser build, put in front of game.js: the canvas, the command line from the
// page's address (?autoplay=N, ?seed=N), the data folder kept in the site's storage, sound after the
// first touch, and the read-only probes the browser tests use (window.pw).

(function () {
  "use strict";

  // ---- the command line ----
  var params = new URLSearchParams(window.location.search);
  var args = ["--data-dir", "/data"];
  // A whole decimal number from `least` to `most`, or nothing (with a message) for anything else.
  function whole(name, least, most) {
    var value = params.get(name);
    if (value === null) return null;
    if (!/^[0-9]{1,18}$/.test(value) || Number(value) < least || Number(value) > most) {
      console.error("peoplewheel: ?" + name + "=" + value + " is not a whole number from " + least + " to " + most + "; ignored");
      return null;
    }
    return value;
  }
  var autoplay = whole("autoplay", 1, 1000000);
  if (autoplay !== null) args.push("--autoplay", "--levels", autoplay);
  Module.pwAutoplay = autoplay !== null;
  var seed = whole("seed", 0, 999999999999999999);
  if (seed !== null) args.push("--seed", seed);
  Module.arguments = args;
  Module.canvas = document.getElementById("canvas");
  Module.print = function (text) {
    console.log(text);
  };
  // The program's own complaints (it stops before its first frame) are shown on the page too.
  Module.printErr = function (text) {
    console.warn(text);
    var status = document.getElementById("status");
    if (status && text.indexOf("peoplewheel: ") === 0 && !(Module.pwStarted)) {
      status.textContent = text;
      status.style.display = "block";
    }
  };

  // ---- the data folder in the site's storage ----
  // /data is read from IndexedDB before the game starts; DataFolderSync::Flush copies it back.
  var data = (Module.pwData = {
    mounted: false,
    busy: false,
    again: false,
    flushes: 0,
    done: 0,
    error: null,
    flush: function () {
      if (!data.mounted) return;
      if (data.busy) {
        data.again = true;
        return;
      }
      data.busy = true;
      data.flushes++;
      FS.syncfs(false, function (err) {
        data.busy = false;
        if (err) {
          if (!data.error) console.error("peoplewheel: the game cannot be saved in this browser's storage (" + err + ")");
          data.error = String(err);
        } else {
          data.done++;
          data.error = null;
        }
        if (data.again) {
          data.again = false;
          data.flush();
        }
      });
    },
  });
  Module.preRun = (Module.preRun || []).concat([
    function () {
      FS.mkdir("/data");
      try {
        FS.mount(IDBFS, {}, "/data");
      } catch (e) {
        console.error("peoplewheel: no storage in this browser (" + e + "); progress is kept until the page closes");
        return;
      }
      addRunDependency("pw-data");
      FS.syncfs(true, function (err) {
        if (err) console.error("peoplewheel: the saved game cannot be read (" + err + "); progress is kept until the page closes");
        else data.mounted = true;
        removeRunDependency("pw-data");
      });
    },
  ]);

  // ---- sound after the first touch ----
  // Browsers start sound only from a user's gesture; the game's audio context is resumed on each
  // gesture until it runs (a touch ends, a click, a key).
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(
      type,
      function () {
        var ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (ctx && ctx.state === "suspended") ctx.resume();
      },
      true
    );
  });

  // ---- loading ----
  Module.onRuntimeInitialized = function () {
    var status = document.getElementById("status");
    if (status) status.style.display = "none";
  };
  Module.onAbort = function (what) {
    var status = document.getElementById("status");
    if (status) {
      status.textContent = "游戏出错了，请刷新页面。";
      status.style.display = "block";
    }
  };

  // ---- probes (read-only) ----
  function call(name, argTypes, args) {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall(name, "string", argTypes, args));
  }
  window.pw = {
    state: function () {
      var s = call("pw_state", [], []);
      if (s) {
        s.audioState = Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none";
        s.vibrations = Module.pwVibrations || 0;
        s.opened = Module.pwOpened || [];
        s.storage = { mounted: data.mounted, flushes: data.flushes, done: data.done, busy: data.busy, error: data.error };
      }
      return s;
    },
    probe: function (name) {
      return call("pw_probe", ["string"], [name]);
    },
    // The data folder's files and their sizes.
    dataFiles: function () {
      var files = {};
      try {
        FS.readdir("/data").forEach(function (name) {
          if (name !== "." && name !== "..") files[name] = FS.stat("/data/" + name).size;
        });
      } catch (e) {}
      return files;
    },
  };
})();
