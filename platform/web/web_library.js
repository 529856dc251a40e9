// The page's side of the browser backend (linked with --js-library): canvases for windows, fitted
// to the viewport, pointer input handed to the program, Web Audio, and the page's clocks.
//
// The windows sit in one desk, scaled as a whole to fit the viewport (never above one CSS pixel per
// layout pixel). Each canvas holds its frame at a whole number of device pixels per layout pixel:
// the on-screen scale where that is whole, drawn in exact blocks; otherwise the next whole scale
// above, which the browser shrinks smoothly, so no line of a bevel drops out.

mergeInto(LibraryManager.library, {
    $TavraPage: {
        windows: {},
        main: 0,
        desk: null,
        zoom: 1,
        scale: 1,
        exact: true,
        wakeUp: null,
        timer: 0,
        audio: null,
        source: null,
        buffers: {},
        sounds: [],
        opened: [],
        dppx: null,

        // The largest size up to 1 that fits the main window in the viewport, and the canvas scale.
        fit: function() {
            const T = TavraPage;
            const main = T.windows[T.main];
            if (!main) return;
            const view = document.documentElement;
            const vw = view.clientWidth, vh = view.clientHeight;
            const dpr = window.devicePixelRatio || 1;
            const zoom = Math.min(1, vw / main.width, vh / main.height);
            const ratio = zoom * dpr;
            const whole = Math.round(ratio);
            T.exact = whole >= 1 && Math.abs(ratio - whole) < 1e-3;
            T.scale = T.exact ? whole : Math.max(1, Math.ceil(ratio - 1e-3));
            T.zoom = zoom;
            // Whole device pixels from the corner, so an exact scale stays exact on screen.
            const left = Math.round((vw - main.width * zoom) / 2 * dpr) / dpr;
            const top = Math.round((vh - main.height * zoom) / 2 * dpr) / dpr;
            const desk = T.desk.style;
            desk.left = Math.max(0, left) + 'px';
            desk.top = Math.max(0, top) + 'px';
            desk.transform = zoom === 1 ? '' : 'scale(' + zoom + ')';
            T.desk.classList.toggle('smooth', !T.exact);
            for (const id in T.windows) TavraPage.rescale(T.windows[id]);
            T.watchResolution();
        },

        // A zoom or a move to another screen changes the device pixel ratio, which a resize of the
        // window does not always announce: a media query for the present ratio does.
        watchResolution: function() {
            const T = TavraPage;
            const dpr = window.devicePixelRatio || 1;
            if (T.dppx && T.dppx.dpr === dpr) return;
            if (T.dppx) T.dppx.query.removeEventListener('change', T.fit);
            const query = window.matchMedia('(resolution: ' + dpr + 'dppx)');
            query.addEventListener('change', T.fit);
            T.dppx = {dpr: dpr, query: query};
        },

        // Gives the window's canvas the present scale, redrawn from its frame at one pixel.
        rescale: function(w) {
            const s = TavraPage.scale;
            if (w.scale === s) return;
            w.scale = s;
            w.canvas.width = w.width * s;
            w.canvas.height = w.height * s;
            w.ctx = w.canvas.getContext('2d', {alpha: false});
            w.ctx.imageSmoothingEnabled = false;
            w.ctx.drawImage(w.off, 0, 0, w.width, w.height, 0, 0, w.width * s, w.height * s);
        },

        // The layout pixel under a pointer, through whatever scale is in force.
        place: function(w, e) {
            const r = w.canvas.getBoundingClientRect();
            const x = Math.floor((e.clientX - r.left) * w.width / r.width);
            const y = Math.floor((e.clientY - r.top) * w.height / r.height);
            return [Math.min(Math.max(x, 0), w.width - 1), Math.min(Math.max(y, 0), w.height - 1)];
        },

        // Hands a pointer event to the program: kind 0 press, 1 release, 2 move, 3 leave. A
        // finger's (touch or pen) carries the layout pixels one CSS pixel spans, for its wider
        // double-tap distance.
        pointer: function(w, kind, e, button) {
            const at = kind === 3 ? [0, 0] : TavraPage.place(w, e);
            const mods = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
            const finger = e.pointerType && e.pointerType !== 'mouse' ?
                w.width / w.canvas.getBoundingClientRect().width :
                0;
            if (kind < 2) TavraPage.unlockAudio();
            Module['_TavraPointer'](w.id, kind, button, e.buttons | 0, at[0], at[1], mods, finger);
        },

        // A mouse through its own events, every button; touch and pen through pointer events: a tap
        // is a press at once, and cancelling it keeps the browser's emulated mouse events away.
        listen: function(w) {
            const T = TavraPage;
            const c = w.canvas;
            c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
            c.addEventListener('mousedown', function(e) {
                if (e.button <= 2) T.pointer(w, 0, e, e.button);
                e.preventDefault();
            });
            c.addEventListener('mouseup', function(e) {
                if (e.button <= 2) T.pointer(w, 1, e, e.button);
            });
            c.addEventListener('mousemove', function(e) { T.pointer(w, 2, e, -1); });
            c.addEventListener('mouseleave', function(e) { T.pointer(w, 3, e, -1); });
            const touch = function(e) { return e.pointerType !== 'mouse' && e.isPrimary; };
            c.addEventListener('pointerdown', function(e) {
                if (!touch(e)) return;
                e.preventDefault();
                if (e.button === 0 || e.button === 2) T.pointer(w, 0, e, e.button);
            });
            c.addEventListener('pointermove', function(e) {
                if (touch(e)) T.pointer(w, 2, e, -1);
            });
            const lift = function(e) {
                if (!touch(e)) return;
                e.preventDefault();
                T.pointer(w, 1, e, e.button < 0 ? 0 : e.button);
                // A finger leaves no pointer hovering behind.
                if (e.pointerType === 'touch') T.pointer(w, 3, e, -1);
            };
            c.addEventListener('pointerup', lift);
            c.addEventListener('pointercancel', lift);
        },

        wake: function() {
            const T = TavraPage;
            if (!T.wakeUp) return;
            clearTimeout(T.timer);
            const wakeUp = T.wakeUp;
            T.wakeUp = null;
            // The program runs on from here: a fault of it surfaces here, not in an input callback.
            try {
                wakeUp();
            } catch (e) {
                T.fault(e);
            }
        },

        // Tells the page of a fault that ends the program (not the end itself: exit unwinds too).
        fault: function(e) {
            if (e && (e.name === 'ExitStatus' || e === 'unwind')) return;
            if (!Module['onFault']) throw e;
            Module['onFault'](e);
        },

        // Browsers hold sound back until a gesture: the context is made or resumed inside the
        // press. A refused resume is no fault of the game's: it plays on without sound.
        unlockAudio: function() {
            const T = TavraPage;
            try {
                if (!T.audio) T.audio = new (window.AudioContext || window.webkitAudioContext)();
                if (T.audio.state === 'suspended') {
                    const resumed = T.audio.resume();
                    if (resumed) resumed.catch(function() {});
                }
            } catch (e) {}
        },
    },

    JsInit__deps: ['$TavraPage'],
    JsInit: function() {
        const T = Module['tavra'] = TavraPage;
        T.desk = document.getElementById('desk');
        window.addEventListener('resize', T.fit);
        if (window.visualViewport) window.visualViewport.addEventListener('resize', T.fit);
    },

    JsOpenWindow__deps: ['$TavraPage'],
    JsOpenWindow: function(id, dialog, width, height, title) {
        const T = TavraPage;
        const canvas = document.createElement('canvas');
        canvas.id = 'window' + id;
        canvas.style.width = width + 'px';
        canvas.style.height = height + 'px';
        const off = document.createElement('canvas');
        off.width = width;
        off.height = height;
        const w = {
            id: id,
            canvas: canvas,
            ctx: null,
            off: off,
            offCtx: off.getContext('2d', {alpha: false}),
            scale: 0,
            width: width,
            height: height,
            element: canvas,
            dialog: !!dialog
        };
        T.listen(w);
        const text = UTF8ToString(title);
        if (dialog) {
            // The frame a desktop would draw round a message box: caption and close button.
            const frame = document.createElement('div');
            frame.className = 'dialog';
            frame.id = 'dialog' + id;
            frame.setAttribute('role', 'alertdialog');
            const bar = document.createElement('div');
            bar.className = 'caption';
            const label = document.createElement('span');
            label.textContent = text;
            const close = document.createElement('button');
            close.id = 'close' + id;
            close.textContent = '\u00d7';
            close.setAttribute('aria-label', 'Close');
            close.addEventListener('click', function() { Module['_TavraClose'](id); });
            bar.appendChild(label);
            bar.appendChild(close);
            frame.appendChild(bar);
            frame.appendChild(canvas);
            // Over the main window, which takes no input meanwhile.
            const shade = document.createElement('div');
            shade.className = 'shade';
            shade.appendChild(frame);
            T.desk.appendChild(shade);
            w.element = shade;
        } else {
            document.title = text;
            T.desk.appendChild(canvas);
        }
        T.windows[id] = w;
        if (!dialog && !T.main) {
            T.main = id;
            T.fit();
            // The page's own loading state gives way to the game.
            if (Module['started']) Module['started']();
        } else {
            T.rescale(w);
        }
    },

    JsDescribeDialog: function(id, text, error) {
        const frame = document.getElementById('dialog' + id);
        frame.dataset.text = UTF8ToString(text);
        frame.dataset.error = error ? 'true' : 'false';
    },

    // The window's elements go, and with them every listener: nothing else refers to them.
    JsDestroyWindow__deps: ['$TavraPage'],
    JsDestroyWindow: function(id) {
        const T = TavraPage;
        const w = T.windows[id];
        if (!w) return;
        w.element.remove();
        delete T.windows[id];
        if (id === T.main) {
            T.main = 0;
            // A page cannot close itself: it says the game is over and offers another.
            const ended = document.getElementById('ended');
            if (ended) ended.hidden = false;
        }
    },

    // Paints the changed rectangle, RGBA bytes, into the window's frame and onto its canvas, scaled
    // by whole pixels, unsmoothed.
    JsPresent__deps: ['$TavraPage'],
    JsPresent: function(id, rgba, x, y, width, height) {
        const w = TavraPage.windows[id];
        if (!w) return;
        const image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        w.offCtx.putImageData(image, x, y);
        const s = w.scale;
        if (s === 1) {
            w.ctx.putImageData(image, x, y);
            return;
        }
        w.ctx.drawImage(w.off, x, y, width, height, x * s, y * s, width * s, height * s);
    },

    JsSetCursor__deps: ['$TavraPage'],
    JsSetCursor: function(id, hand) {
        const w = TavraPage.windows[id];
        if (w) w.canvas.style.cursor = hand ? 'pointer' : 'default';
    },

    // Unwinds to the browser until Wake() or, when ms >= 0, a timer after ms milliseconds.
    JsSleep__deps: ['$TavraPage'],
    JsSleep: function(ms) {
        return Asyncify.handleSleep(function(wakeUp) {
            const T = TavraPage;
            T.wakeUp = wakeUp;
            if (ms >= 0) T.timer = setTimeout(T.wake, ms);
        });
    },

    // Called from input callbacks, inside the program: the sleeper resumes once they return.
    JsWake__deps: ['$TavraPage'],
    JsWake: function() {
        const T = TavraPage;
        if (T.wakeUp) Promise.resolve().then(T.wake);
    },

    JsUnlockAudio__deps: ['$TavraPage'],
    JsUnlockAudio: function() { TavraPage.unlockAudio(); },

    // Plays interleaved float samples, filled synchronously: decodeAudioData is asynchronous and
    // would let a newer sound overtake one still decoding. The last few sounds are kept for a look
    // from outside, never more.
    JsPlay__deps: ['$TavraPage'],
    JsPlay: function(name, samples, channels, frames, rate) {
        const T = TavraPage;
        const label = UTF8ToString(name);
        T.sounds.push({name: label, at: performance.now()});
        if (T.sounds.length > 16) T.sounds.splice(0, T.sounds.length - 16);
        try {
            if (!T.audio) T.audio = new (window.AudioContext || window.webkitAudioContext)();
            const ctx = T.audio;
            let buffer = T.buffers[label];
            if (!buffer || buffer.length !== frames) {
                buffer = ctx.createBuffer(channels, frames, rate);
                const base = samples >> 2;
                for (let c = 0; c < channels; ++c) {
                    const data = buffer.getChannelData(c);
                    for (let i = 0; i < frames; ++i) data[i] = HEAPF32[base + i * channels + c];
                }
                T.buffers[label] = buffer;
            }
            if (T.source) {
                try {
                    T.source.stop();
                } catch (e) {}
            }
            const source = ctx.createBufferSource();
            source.buffer = buffer;
            source.connect(ctx.destination);
            source.start();
            T.source = source;
        } catch (e) {}
    },

    // A new tab without a way back to this page. With "noopener" window.open answers null whether
    // or not it opened anything, so the link to the opener is cut after the fact instead: a null
    // answer then means the pop-up was blocked.
    JsOpenAddress__deps: ['$TavraPage'],
    JsOpenAddress: function(address) {
        const url = UTF8ToString(address);
        TavraPage.opened.push(url);
        let tab = null;
        try {
            tab = window.open(url, '_blank');
        } catch (e) {
            return 0;
        }
        if (!tab) return 0;
        try {
            tab.opener = null;
        } catch (e) {}
        return 1;
    },

    // The wall clock in milliseconds since 1970-01-01 of local time, like the desktop's.
    JsLocalEpochMs: function() {
        const now = new Date();
        return now.getTime() - now.getTimezoneOffset() * 60000;
    },
});
