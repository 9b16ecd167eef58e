// The page around the game: checks what the browser has, shows the download, keeps the player's data
// in IndexedDB and maps the back button to the game's Escape. The canvas fills the window in either
// orientation: the game frames every shape itself (the runner and the track ahead stay in view).
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const loading = $('loading'), fill = $('fill'), statusLine = $('status');

  function stop(text) {
    loading.hidden = true;
    $('message-text').textContent = text;
    $('message').hidden = false;
  }
  function notice(text, seconds) {
    const n = $('notice');
    n.textContent = text;
    n.hidden = false;
    if (seconds) setTimeout(() => { n.hidden = true; }, seconds * 1000);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    stop('This browser cannot run Vantor Run: it has no WebAssembly. An up-to-date Chrome, Firefox, Safari or Edge can.');
    return;
  }
  let storage = false;
  try { storage = typeof indexedDB === 'object' && indexedDB !== null; } catch (e) { storage = false; }

  // No scrolling, zooming or long-press menus anywhere on the page.
  const block = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu'])
    document.addEventListener(type, block, { passive: false });

  // --- the download: the code (fetched here, to show its progress) and the assets (emscripten's)
  const progress = { code: [0, 0], data: [0, 0] };
  function showProgress() {
    const done = progress.code[0] + progress.data[0];
    const total = Math.max(done, progress.code[1] + progress.data[1]);
    fill.style.width = total ? Math.round((100 * done) / total) + '%' : '0';
  }
  function fetchTracked(url, slot) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      progress[slot][1] = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body) return response;
      const reader = response.body.getReader();
      const stream = new ReadableStream({
        pull(controller) {
          return reader.read().then(({ done, value }) => {
            if (done) { controller.close(); return; }
            progress[slot][0] += value.byteLength;
            showProgress();
            controller.enqueue(value);
          });
        },
      });
      return new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
    });
  }

  // --- the player's data: an IndexedDB-backed folder, read before the game starts, written back
  // after every durable save (the game's fsync) and when the page is hidden or closed.
  let mounted = false, syncing = false, again = false, scheduled = false, syncs = 0;
  function syncStorage() {
    if (!mounted) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      syncs++;
      if (err) console.warn('Could not write the saved game to the browser\'s storage: ' + err);
      if (again) { again = false; syncStorage(); }
    });
  }
  window.vantorStorage = {
    available: () => mounted,
    busy: () => scheduled || syncing || again,
    syncs: () => syncs,
  };

  function mountStorage() {
    const FS = Module.FS;
    FS.mkdir('/data');
    if (!storage) {
      notice('This browser keeps no storage for the page: your progress lasts until it is closed.');
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, '/data');
    Module.addRunDependency('vantor-storage');
    FS.syncfs(true, (err) => {
      if (err) {
        notice('Your progress cannot be kept in this browser (its storage is turned off).', 8);
      } else {
        mounted = true;
      }
      Module.removeRunDependency('vantor-storage');
    });
  }

  function leaving() {
    if (typeof Module._vr_web_background === 'function' && Module.calledRun) Module._vr_web_background();
    syncStorage();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') leaving();
    else if (typeof Module._vr_web_foreground === 'function' && Module.calledRun) Module._vr_web_foreground();
  });
  window.addEventListener('pagehide', leaving);

  // The browser's or phone's back button closes what is open in the game, as Escape does; the page
  // stays.
  history.replaceState({ vantor: 'base' }, '');
  history.pushState({ vantor: 'game' }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ vantor: 'game' }, '');
    if (typeof Module._vr_web_back === 'function' && Module.calledRun) Module._vr_web_back();
  });

  const canvas = $('canvas');
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    stop('The graphics stopped working; reload the page to go on.');
  });

  var Module = (window.Module = {
    canvas,
    thisProgram: '/game/vantor-run',
    arguments: new URLSearchParams(location.search).has('autoplay') ? ['--autoplay'] : [],
    preRun: [mountStorage],
    print: (text) => console.log(text),
    printErr: (text) => (text.startsWith('ERROR: ') ? console.error(text) : console.log(text)),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        progress.data = [Number(m[1]), Number(m[2])];
        showProgress();
      }
      if (text) statusLine.textContent = text.replace(/\s*\(.*\)$/, '').replace('data', 'the game');
    },
    instantiateWasm: (imports, receive) => {
      fetchTracked('vantor-run.wasm', 'code')
        .then((response) => WebAssembly.instantiateStreaming(response, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((err) => stop('The game could not be loaded (' + err.message + '). Reload the page to try again.'));
      return {};
    },
    onRuntimeInitialized: () => {
      statusLine.textContent = 'Starting…';
    },
    onAbort: (what) => stop('The game stopped (' + what + '). Reload the page to start it again.'),
    vantorStorageChanged: () => {
      if (scheduled) return;
      scheduled = true;
      setTimeout(() => { scheduled = false; syncStorage(); }, 0);
    },
    // Called by the game once its first frame is on the screen.
    vantorStarted: () => {
      window.vantorFirstFrameMs = performance.now();
      loading.hidden = true;
      canvas.focus();
    },
  });

  const script = document.createElement('script');
  script.src = 'vantor-run.js';
  script.onerror = () => stop('The game could not be loaded. Reload the page to try again.');
  document.body.appendChild(script);
})();
