// The page side of the web build: what the C++ code calls in the browser. Linked with
// --js-library; kept out of EM_JS strings so formatters and linters see plain JavaScript.
// Every function swallows the browser's refusals (storage off, no vibration, no audio): the game
// must keep running whatever the page allows.

mergeInto(LibraryManager.library, {
  // --- Analytics transport -------------------------------------------------------------------
  // Results live in a table keyed by request id: -1 while running, the HTTP status when answered,
  // 0 when the network failed (fetch rejects without a status: offline, CORS, refused).
  pellow_fetch_begin: function (url, headersJson, body) {
    var table = globalThis.__pellowFetch || (globalThis.__pellowFetch = { next: 1, results: {} });
    var id = table.next++;
    table.results[id] = -1;
    try {
      fetch(UTF8ToString(url), {
        method: 'POST',
        headers: JSON.parse(UTF8ToString(headersJson)),
        body: UTF8ToString(body),
        redirect: 'error',
        keepalive: true,
      }).then(
        function (r) { table.results[id] = r.status; },
        function () { table.results[id] = 0; });
    } catch (e) {
      table.results[id] = 0;
    }
    return id;
  },

  pellow_fetch_poll: function (id) {
    var table = globalThis.__pellowFetch;
    if (!table || !(id in table.results)) return 0;
    var status = table.results[id];
    if (status !== -1) delete table.results[id];
    return status;
  },

  // --- Page ----------------------------------------------------------------------------------
  pellow_web_show_notice: function (text) {
    var message = UTF8ToString(text);
    if (typeof Module['pellowShowNotice'] === 'function') Module['pellowShowNotice'](message);
    else if (typeof document !== 'undefined') {
      var box = document.createElement('div');
      box.textContent = message;
      box.style.cssText = 'position:fixed;inset:0;display:flex;align-items:center;justify-content:center;' +
        'padding:2em;background:#102030;color:#fff;font:18px sans-serif;text-align:center';
      document.body.appendChild(box);
    }
  },

  pellow_web_first_frame_shown: function () {
    if (typeof Module['pellowFirstFrame'] === 'function') Module['pellowFirstFrame']();
  },

  pellow_web_loading_progress: function (done, total) {
    if (typeof Module['pellowLoadingProgress'] === 'function') Module['pellowLoadingProgress'](done, total);
  },

  // Audio contexts start suspended until the player touches the page, and phones suspend or
  // interrupt them on calls and app switches: every touch, click or key tries to resume them,
  // except while the page is hidden.
  $pellowAudio: { hidden: false },

  pellow_web_resume_audio__deps: ['$AL', '$pellowAudio'],
  pellow_web_resume_audio: function () {
    if (pellowAudio.hidden || typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (ctx && ctx.state !== 'running' && ctx.state !== 'closed') {
        try { ctx.resume().catch(function () {}); } catch (e) {}
      }
    }
  },

  pellow_web_suspend_audio__deps: ['$AL', '$pellowAudio', 'pellow_web_resume_audio'],
  pellow_web_suspend_audio: function (suspend) {
    pellowAudio.hidden = !!suspend;
    if (!suspend) {
      _pellow_web_resume_audio();
      return;
    }
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (ctx && ctx.state === 'running') {
        try { ctx.suspend().catch(function () {}); } catch (e) {}
      }
    }
  },

  pellow_web_install_page_hooks__deps: ['pellow_web_resume_audio'],
  pellow_web_install_page_hooks: function () {
    if (typeof window === 'undefined') return;
    var resume = function () { _pellow_web_resume_audio(); };
    ['touchstart', 'touchend', 'pointerdown', 'click', 'keydown'].forEach(function (type) {
      window.addEventListener(type, resume, { capture: true, passive: true });
    });
    window.addEventListener('pagehide', function () {
      if (Module['_pellow_web_on_page_hide']) Module['_pellow_web_on_page_hide']();
    });
    // The page's #rotate notice covers the canvas on a phone held sideways (its style sheet decides
    // when): the host stops its frames while it shows.
    var notice = document.getElementById('rotate');
    if (notice) {
      var covered = false;
      var check = function () {
        var now = getComputedStyle(notice).display !== 'none';
        if (now === covered) return;
        covered = now;
        if (Module['_pellow_web_on_covered']) Module['_pellow_web_on_covered'](now ? 1 : 0);
      };
      window.addEventListener('resize', check);
      window.addEventListener('orientationchange', check);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', check);
      check();
    }
  },

  pellow_web_reenable_gl_extensions__deps: ['$GL'],
  pellow_web_reenable_gl_extensions: function () {
    var context = GL.currentContext;
    if (!context) return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
  },

  // --- Vibration -----------------------------------------------------------------------------
  pellow_web_vibration_supported: function () {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
  },

  pellow_web_vibrate: function (milliseconds) {
    try { navigator.vibrate(milliseconds); } catch (e) {}
  },

  // --- The tab's session storage -------------------------------------------------------------
  pellow_web_session_get__deps: ['malloc'],
  pellow_web_session_get: function (key) {
    var value = null;
    try { value = sessionStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var ptr = _malloc(size);
    if (ptr) stringToUTF8(value, ptr, size);
    return ptr;
  },

  pellow_web_session_set: function (key, value) {
    try {
      sessionStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  pellow_web_session_remove: function (key) {
    try { sessionStorage.removeItem(UTF8ToString(key)); } catch (e) {}
  },

  // --- Read-only status for tests and the page -----------------------------------------------
  pellow_web_install_status_hook: function () {
    if (typeof window === 'undefined') return;
    window['pellowStatus'] = function () {
      return JSON.parse(UTF8ToString(Module['_pellow_web_status']()));
    };
    window['pellowGridHash'] = function (seed, level) {
      return UTF8ToString(Module['_pellow_web_grid_hash'](seed >>> 0, level | 0));
    };
  },
});
