// The browser suite: the built site served from 127.0.0.1, played in headless Chromium and Firefox
// through puppeteer-core, read back from its canvas. Prints "N passed, N failed"; exits non-zero
// on a failure. With --bench, prints the page's figures beside a minimal emscripten page instead.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
    if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]?.startsWith('--') ? true : all[i + 1] ?? true]);
    return pairs;
}, []));
const site = args.site, work = args.work;
fs.mkdirSync(work, {recursive: true});

// Where things are on the main window, in layout pixels.
const W = 761, H = 562;
const BOARD = {left: 2, tile: 140}, PATTERN = {left: 584, top: 62, tile: 40};
const cellCentre = (c) => [BOARD.left + 140 * (c % 4) + 70, BOARD.left + 140 * Math.floor(c / 4) + 70];
const HELP = [582 + 24, 508 + 20], CLOSE = [632 + 58, 508 + 20], SFX = [656 + 6, 384 + 6];
const HELP_PANEL = [136 + 8, 140 + 60], HELP_LINK = [136 + 120 + 130, 140 + 248 + 12];
const HELP_OK = [136 + 200 + 50, 140 + 280 + 16];
const PANEL_BLUE = [0, 64, 128];
const VK = {37: 'ArrowLeft', 38: 'ArrowUp', 39: 'ArrowRight', 40: 'ArrowDown'};

// --- static servers: any host serves the site, so these know nothing but file types -----------
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.ico': 'image/x-icon', '.png': 'image/png', '.webmanifest': 'application/manifest+json'};
const servers = [];
// Serves the folder root() names at the time of each request; `answer` may answer a request
// itself (a fault of a host); `offline` cuts every connection, as a network gone would.
async function serve(root, answer = () => false) {
    const s = {offline: false, root: typeof root === 'function' ? root : () => root};
    s.server = http.createServer((req, res) => {
        if (s.offline) { req.socket.destroy(); return; }
        const url = new URL(req.url, 'http://127.0.0.1');
        if (answer(url.pathname, res)) return;
        let file = path.join(s.root(url.pathname), decodeURIComponent(url.pathname));
        if (file.endsWith('/')) file += 'index.html';
        fs.readFile(file, (err, data) => {
            if (err) { res.writeHead(404, 'Not Found'); res.end(); return; }
            res.writeHead(200, {'Content-Type': types[path.extname(file)] ?? 'application/octet-stream'});
            res.end(data);
        });
    });
    await new Promise((resolve) => s.server.listen(0, '127.0.0.1', resolve));
    s.origin = `http://127.0.0.1:${s.server.address().port}`;
    servers.push(s);
    return s;
}
const closeServers = () => { for (const s of servers) { s.server.closeAllConnections?.(); s.server.close(); } };
const main = await serve((p) => p.startsWith('/minimal/') ? path.dirname(site) : site);
const origin = main.origin;

// --- what the page is watched with, installed before any of its scripts -----------------------
function probe() {
    const p = window.__probe = {timers: 0, frames: 0, puts: 0, firstPut: null, starts: []};
    const wrap = (name, count) => {
        const original = window[name];
        window[name] = function (fn, ...rest) {
            return original.call(window, function (...a) { p[count]++; return fn.apply(this, a); }, ...rest);
        };
    };
    wrap('setTimeout', 'timers');
    wrap('setInterval', 'timers');
    wrap('requestAnimationFrame', 'frames');
    // When the program's compiling starts and when it is ready to run (the bench's breakdown).
    for (const name of ['instantiate', 'instantiateStreaming']) {
        const original = WebAssembly[name];
        if (!original) continue;
        WebAssembly[name] = function (...a) {
            p.compileStart ??= performance.now();
            return original.apply(this, a).then((r) => { p.compiled ??= performance.now(); return r; });
        };
    }
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
        if (p.firstPut === null) p.firstPut = performance.now();
        p.puts++;
        return put.apply(this, a);
    };
    // What reaches the audio graph: the buffer's length and loudness, and the context's state.
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...a) {
        const b = this.buffer;
        let energy = 0;
        if (b) for (const x of b.getChannelData(0)) energy += Math.abs(x);
        p.starts.push({frames: b ? b.length : 0, energy, state: this.context.state});
        return start.apply(this, a);
    };
}

const browsers = {
    chromium: () => puppeteer.launch({
        browser: 'chrome', executablePath: '/usr/bin/chromium', headless: true,
        // The default autoplay policy: sound only after a gesture, as a player's browser has it.
        args: ['--no-sandbox', '--mute-audio'],
    }),
    firefox: () => puppeteer.launch({
        browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    }),
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(page, fn, arg, what, ms = 10000) {
    try {
        // The handle would keep what the condition returned (an element) alive: let it go.
        await (await page.waitForFunction(fn, {timeout: ms, polling: 50}, arg)).dispose();
    } catch (e) {
        throw new Error(`timed out waiting for ${what}`);
    }
}

// The main canvas as 3 bytes a pixel in layout pixels (its scale sampled back).
async function capture(page) {
    const data = await page.evaluate(() => {
        const c = document.getElementById('window1');
        const s = Module.tavra.scale;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const out = new Uint8Array(761 * 562 * 3);
        for (let y = 0; y < 562; ++y)
            for (let x = 0; x < 761; ++x) {
                const i = ((y * s) * c.width + x * s) * 4, o = (y * 761 + x) * 3;
                out[o] = d[i]; out[o + 1] = d[i + 1]; out[o + 2] = d[i + 2];
            }
        let text = '';
        for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
        return btoa(text);
    });
    return Buffer.from(data, 'base64');
}
const pixel = (img, x, y) => [...img.subarray((y * W + x) * 3, (y * W + x) * 3 + 3)];
const same = (a, b, tolerance = 0) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

function readPpm(file) {
    const bytes = fs.readFileSync(file);
    const header = bytes.subarray(0, 20).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    return bytes.subarray(header[0].length);
}
function writePpm(file, img) {
    fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${W} ${H}\n255\n`), img]));
}

// A tile's centre is near white; through the blank the window's sky shows, which never is.
const neighbours = (c) => [c % 4 > 0 ? c - 1 : -1, c % 4 < 3 ? c + 1 : -1, c >= 4 ? c - 4 : -1,
                           c < 12 ? c + 4 : -1].filter((n) => n >= 0);

// Reads in the page, for waiting on what it shows.
function inPage() {
    window.__pixel = (x, y) => {
        const c = document.getElementById('window1');
        const s = Module.tavra.scale;
        return [...c.getContext('2d').getImageData(x * s, y * s, 1, 1).data.slice(0, 3)];
    };
    window.__blank = () => {
        const blanks = [];
        for (let c = 0; c < 16; ++c) {
            const p = __pixel(2 + 140 * (c % 4) + 70, 2 + 140 * Math.floor(c / 4) + 70);
            if (Math.min(...p) < 190) blanks.push(c);
        }
        return blanks.length === 1 ? blanks[0] : -1;
    };
}
const blankIn = (page) => page.evaluate(() => __blank());
const pixelIn = (page, [x, y]) => page.evaluate((x, y) => __pixel(x, y), x, y);
async function untilPixel(page, [x, y], rgb, shown, what) {
    await until(page, ([x, y, rgb, shown]) => __pixel(x, y).every((v, i) => v === rgb[i]) === shown,
                [x, y, rgb, shown], what);
}

// Where a layout pixel of the main window is in the viewport, through the page's fit.
async function at(page, [x, y]) {
    const box = await (await page.$('#window1')).boundingBox();
    return [box.x + (x + 0.5) * box.width / W, box.y + (y + 0.5) * box.height / H];
}
async function click(page, place, button = 'left') {
    const [x, y] = await at(page, place);
    await page.mouse.click(x, y, {button});
}
// Presses the tile in `cell`, which must be beside the blank, and waits for the blank to move there.
async function press(page, cell, button = 'left') {
    await click(page, cellCentre(cell), button);
    await until(page, (cell) => __blank() === cell, cell, `the tile in ${cell} to move (${button} button)`);
}
const pageErrors = [];
async function open(browser, deviceScaleFactor = 1, {viewport, url = `${origin}/`, before} = {}) {
    const page = await browser.newPage();
    await page.setViewport(viewport ?? {width: 1000, height: 700, deviceScaleFactor});
    await page.evaluateOnNewDocument(probe);
    await page.evaluateOnNewDocument(inPage);
    page.on('pageerror', (e) => { pageErrors.push(e.message); console.log(`  page error: ${e.message}`); });
    if (before) await before(page);
    await page.goto(url);
    await until(page, () => window.Module?.tavra?.windows?.[1] && __probe.puts > 0, null, 'the first frame');
    await sleep(100);
    return page;
}
async function idleCallbacks(page, ms) {
    const before = await page.evaluate(() => __probe.timers + __probe.frames);
    await sleep(ms);
    const after = await page.evaluate(() => __probe.timers + __probe.frames);
    return (after - before) / (ms / 1000);
}
async function dialog(page) {
    return page.evaluate(() => {
        const d = document.querySelector('.dialog');
        return d && {caption: d.querySelector('.caption span').textContent, text: d.dataset.text,
                     error: d.dataset.error === 'true'};
    });
}

// --- a picture of the page, for the README ----------------------------------------------------
if (args.screenshot) {
    const browser = await browsers.chromium();
    // --phone: an upright phone's screen, 390 x 844 CSS pixels at device scale 2.
    const page = await open(browser, 1, args.phone ? {viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true}} : {});
    if (!args.phone) await page.setViewport({width: 900, height: 640});
    await sleep(300);
    await page.screenshot({path: args.screenshot});
    await browser.close();
    closeServers();
    process.exit(0);
}

// --- the figures ----------------------------------------------------------------------------
if (args.bench) {
    const gz = (files) => files.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(f), {level: 9}).length, 0);
    const browser = await browsers.chromium();
    // One load's first frame and first paint of anything (the loading state on the game's page),
    // from navigation; each load in a context of its own, so no cache or service worker helps.
    const firstFrame = async (url) => {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.evaluateOnNewDocument(probe);
        await page.goto(url);
        await until(page, () => __probe.puts > 0, null, 'the first frame');
        const {frame, compileStart, compiled} = await page.evaluate(() => ({frame: __probe.firstPut, compileStart: __probe.compileStart, compiled: __probe.compiled}));
        const paint = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN);
        await context.close();
        return {frame, paint, compileStart, compile: compiled - compileStart, run: frame - compiled};
    };
    // The game and the minimal page load taking turns, so that the machine's load falls on both.
    const runs = Number(process.env.WEB_BENCH_RUNS ?? 21);
    const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const gameLoads = [], minimalLoads = [];
    for (let i = 0; i < runs; ++i) {
        gameLoads.push(await firstFrame(`${origin}/`));
        minimalLoads.push(await firstFrame(`${origin}/minimal/`));
    }
    const game = median(gameLoads.map((l) => l.frame)), minimal = median(minimalLoads.map((l) => l.frame));
    const gameLoad = {paint: median(gameLoads.map((l) => l.paint))};
    const minimalLoad = {paint: median(minimalLoads.map((l) => l.paint))};
    const page = await open(browser);
    const heap = await page.evaluate(() => HEAPU8.length);
    const idleStart = await idleCallbacks(page, 3000);
    await press(page, neighbours(await blankIn(page))[0]);
    const idleClock = await idleCallbacks(page, 5000);
    await browser.close();
    closeServers();
    // What a first visit downloads before the game shows: the page, the program, the icons.
    const siteFiles = ['index.html', 'tavra.js', 'tavra.wasm', 'tavra.ico', 'tavra-192.png', 'tavra.webmanifest'].map((f) => path.join(site, f));
    const minimalFiles = ['index.html', 'minimal.js', 'minimal.wasm'].map((f) => path.join(path.dirname(site), 'minimal', f));
    console.log(`web bench, headless Chromium, medians of ${runs} loads each, taking turns`);
    console.log(`  first frame from navigation: ${game.toFixed(0)} ms (minimal page ${minimal.toFixed(0)} ms, ratio ${(game / minimal).toFixed(2)}, goal <= 1.5)`);
    console.log(`  navigation to a visible loading state (first paint): ${gameLoad.paint.toFixed(0)} ms (minimal page's first paint ${minimalLoad.paint.toFixed(0)} ms)`);
    // Where the first frame's time goes: until the program is downloaded and its compiling
    // starts, compiling and instantiating it, then running it (start-up, main() and the first
    // paint) until the frame is put.
    const parts = (loads) => ['compileStart', 'compile', 'run'].map((k) => median(loads.map((l) => l[k])).toFixed(0));
    const [gs, gc, gr] = parts(gameLoads), [ms, mc, mr] = parts(minimalLoads);
    console.log(`  first frame made of: download to compile ${gs} ms, compile and instantiate ${gc} ms, run to the frame ${gr} ms (minimal page ${ms}, ${mc}, ${mr} ms)`);
    console.log(`  bytes gzipped: ${(gz(siteFiles) / 1024).toFixed(0)} KiB (wasm ${(gz([siteFiles[2]]) / 1024).toFixed(0)} KiB, script ${(gz([siteFiles[1]]) / 1024).toFixed(0)} KiB; minimal page ${(gz(minimalFiles) / 1024).toFixed(0)} KiB; goal <= 250 KiB)`);
    console.log(`  wasm heap: ${(heap / 1048576).toFixed(1)} MiB`);
    console.log(`  idle callbacks a second: ${idleStart.toFixed(1)} before the first move, ${idleClock.toFixed(1)} with the clock running`);
    process.exit(0);
}

// --- the cases ------------------------------------------------------------------------------
const reference = path.join(work, 'desktop-first-frame.ppm');
execFileSync(args.helper, ['first-frame', reference]);
const desktop = readPpm(reference);

const cases = [
    ['the page, its title and icon, and the first frame\'s side panel as the desktop paints it', async (page, name) => {
        const title = await page.title();
        if (title !== 'Tavra') throw new Error(`title "${title}"`);
        const icon = await page.evaluate(async () => (await fetch('tavra.ico')).status);
        if (icon !== 200) throw new Error('no icon');
        const img = await capture(page);
        writePpm(path.join(work, `${name}-first-frame.ppm`), img);
        // The board and the pattern are random; the rest of the side panel is fixed.
        let differ = 0;
        for (let y = 0; y < H; ++y)
            for (let x = 562; x < W; ++x) {
                if (x >= 584 && x < 744 && y >= 62 && y < 222) continue;
                if (!same(pixel(img, x, y), pixel(desktop, x, y))) ++differ;
            }
        if (differ !== 0) throw new Error(`${differ} side-panel pixels differ from the desktop's`);
    }],
    ['on a screen of device scale 2: every pixel an exact 2 x 2 block, presses mapped back', async (page, name, browser) => {
        const sharp = await open(browser, 2);
        try {
            const shown = await sharp.evaluate(() => {
                const c = document.getElementById('window1');
                const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                let blurred = 0;
                for (let y = 0; y < c.height; ++y)
                    for (let x = 0; x < c.width; ++x) {
                        const i = (y * c.width + x) * 4, j = ((y & ~1) * c.width + (x & ~1)) * 4;
                        if (d[i] !== d[j] || d[i + 1] !== d[j + 1] || d[i + 2] !== d[j + 2]) ++blurred;
                    }
                return {width: c.width, height: c.height, css: c.getBoundingClientRect().width, blurred};
            });
            if (shown.width !== 2 * W || shown.height !== 2 * H || shown.css !== W)
                throw new Error(`a canvas of ${shown.width} x ${shown.height} shown ${shown.css} wide`);
            if (shown.blurred !== 0) throw new Error(`${shown.blurred} device pixels differ from their block`);
            await press(sharp, neighbours(await blankIn(sharp))[0]);
        } finally {
            await sharp.close();
        }
    }],
    ['a press moves a tile; every mouse button presses; an arrow key moves it back without scrolling', async (page) => {
        for (const button of ['left', 'middle', 'right']) {
            const blank = await blankIn(page);
            if (blank < 0) throw new Error('no blank on the board');
            await press(page, neighbours(blank)[0], button);
        }
        await page.evaluate(() => { document.body.style.minHeight = '4000px'; document.body.style.minWidth = '4000px'; });
        const blank = await blankIn(page);
        // The arrow moves the tile on the far side of the blank towards it.
        const from = neighbours(blank)[0];
        const vk = from === blank - 1 ? 39 : from === blank + 1 ? 37 : from === blank - 4 ? 40 : 38;
        await page.keyboard.press(VK[vk]);
        await until(page, (cell) => __blank() === cell, from, `${VK[vk]} to move the tile in ${from}`);
        const scroll = await page.evaluate(() => [window.scrollX, window.scrollY]);
        if (scroll[0] !== 0 || scroll[1] !== 0) throw new Error(`the page scrolled to ${scroll}`);
    }],
    ['sounds: every press in a burst starts its sound, SFX off silences them', async (page, name) => {
        const started = await page.evaluate(() => __probe.starts.length);
        // A burst: the presses follow each other as fast as the page takes them.
        let blank = await blankIn(page);
        const cells = [];
        for (let i = 0; i < 6; ++i) {
            const next = neighbours(blank)[0];
            cells.push(next);
            blank = next;
        }
        for (const cell of cells) await click(page, cellCentre(cell));
        await until(page, (cell) => __blank() === cell, cells.at(-1), 'the burst of moves');
        const after = await page.evaluate(() => ({calls: Module.tavra.sounds.map((s) => s.name), starts: __probe.starts}));
        const burst = after.starts.slice(started);
        if (burst.length !== 6) throw new Error(`${burst.length} of 6 sounds reached the audio graph`);
        if (!burst.every((s) => s.frames > 0 && s.energy > 0)) throw new Error('a silent sound');
        if (name === 'chromium' && !burst.every((s) => s.state === 'running'))
            throw new Error(`the audio context is ${burst.at(-1).state}`);
        if (after.calls.at(-1) !== 'MOVE') throw new Error(`the last sound is ${after.calls.at(-1)}`);
        const box = await pixelIn(page, SFX);
        await click(page, SFX);
        await untilPixel(page, SFX, box, false, 'the SFX box to change');
        const silent = await page.evaluate(() => __probe.starts.length);
        await press(page, neighbours(await blankIn(page))[0]);
        if (await page.evaluate(() => __probe.starts.length) !== silent) throw new Error('a sound with SFX off');
    }],
    ['help: the panel, the link opening the site\'s help page in a new tab, a blocked pop-up giving the Error box', async (page, name, browser) => {
        await click(page, HELP);
        await untilPixel(page, HELP_PANEL, PANEL_BLUE, true, 'the help panel');
        const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
        await click(page, HELP_LINK);
        const target = await Promise.race([opened, sleep(5000).then(() => null)]);
        const asked = await page.evaluate(() => Module.tavra.opened);
        if (asked.at(-1) !== 'help.html') throw new Error(`asked for ${asked}`);
        if (!target) throw new Error('no new tab');
        // The page beside the game's, there on the site.
        const help = await page.evaluate(async (a) => {
            const r = await fetch(new URL(a, location.href));
            return {status: r.status, text: await r.text()};
        }, asked.at(-1));
        if (help.status !== 200 || !help.text.includes('<title>Tavra help</title>'))
            throw new Error(`help.html answered ${help.status}: ${help.text.slice(0, 80)}`);
        const tab = await target.page().catch(() => null);
        if (tab) {
            await until(tab, () => document.readyState === 'complete' && document.title, null, 'the help tab to load');
            const expected = new URL('help.html', page.url()).href;
            if (tab.url() !== expected || await tab.title() !== 'Tavra help')
                throw new Error(`the new tab shows ${tab.url()}, "${await tab.title()}", not ${expected}`);
            await tab.close();
        }
        if (await dialog(page)) throw new Error('an Error box although the tab opened');
        // A pop-up blocker answers window.open with null.
        await page.evaluate(() => { window.open = () => null; });
        await click(page, HELP_LINK);
        await until(page, () => document.querySelector('.dialog'), null, 'the Error box');
        const box = await dialog(page);
        if (box.caption !== 'Error' || !box.error || box.text !== 'Failed to execute help.html')
            throw new Error(`the box ${JSON.stringify(box)}`);
        await page.keyboard.press('Enter');
        await until(page, () => !document.querySelector('.dialog'), null, 'the box to close');
        await click(page, HELP_OK);
        await untilPixel(page, HELP_PANEL, PANEL_BLUE, false, 'the help panel to close');
    }],
    ['message boxes leave nothing behind: 40 opened and closed, the DOM nodes and listeners back to where they were', async (page, name) => {
        if (name !== 'chromium') return 'the counters come from Chromium\'s DevTools protocol';
        const cdp = await page.createCDPSession();
        const counters = async () => {
            await cdp.send('HeapProfiler.collectGarbage');
            return cdp.send('Memory.getDOMCounters');
        };
        await click(page, HELP);
        await untilPixel(page, HELP_PANEL, PANEL_BLUE, true, 'the help panel');
        await page.evaluate(() => { window.open = () => null; });
        const box = async (i) => {
            await click(page, HELP_LINK);
            await until(page, () => document.querySelector('.dialog'), null, 'the Error box');
            // Closed by its OK key and by the close button of its frame, in turn.
            if (i % 2) await page.keyboard.press('Enter');
            else await page.click('.dialog .caption button');
            await until(page, () => !document.querySelector('.dialog'), null, 'the box to close');
        };
        await box(0);
        const before = await counters();
        for (let i = 1; i <= 40; ++i) await box(i);
        const after = await counters();
        if (after.nodes > before.nodes + 8 || after.jsEventListeners > before.jsEventListeners + 2)
            throw new Error(`after 40 boxes: ${before.nodes} -> ${after.nodes} nodes, ${before.jsEventListeners} -> ${after.jsEventListeners} listeners`);
    }],
    ['a refused AudioContext.resume(): no page error, the game plays on', async (page, name, browser) => {
        const refused = await open(browser, 1, {before: (p) => p.evaluateOnNewDocument(() => {
            AudioContext.prototype.resume = () => Promise.reject(new DOMException('refused by the test', 'NotAllowedError'));
        })});
        try {
            const errors = pageErrors.length;
            for (let i = 0; i < 3; ++i) await press(refused, neighbours(await blankIn(refused))[0]);
            await sleep(300);
            if (pageErrors.length !== errors) throw new Error(`page errors: ${pageErrors.slice(errors)}`);
            if (!(await refused.evaluate(() => document.getElementById('failure').hidden))) throw new Error('the page shows a failure');
        } finally {
            await refused.close();
        }
    }],
    ['idle work, a whole game solved to the completion box, and Close', async (page, name) => {
        const before = await idleCallbacks(page, 2000);
        if (before !== 0) throw new Error(`${before} callbacks a second before the first move`);
        writePpm(path.join(work, `${name}-game.ppm`), await capture(page));
        const presses = execFileSync(args.helper, ['solve', args.assets, path.join(work, `${name}-game.ppm`)])
            .toString().trim().split(/\s+/).map(Number);
        await press(page, presses[0]);
        const running = await idleCallbacks(page, 3000);
        if (running < 0.6 || running > 1.4) throw new Error(`${running} callbacks a second with the clock running`);
        for (const cell of presses.slice(1)) await click(page, cellCentre(cell));
        await until(page, () => document.querySelector('.dialog'), null, 'the completion box', 30000);
        const box = await dialog(page);
        const expected = new RegExp(`^Tavra completed in \\d\\d:\\d\\d mins and ${presses.length} moves\\. Well Done!$`);
        if (box.caption !== 'Tavra' || !expected.test(box.text)) throw new Error(`the box ${JSON.stringify(box)}`);
        await page.keyboard.press('Enter');
        await until(page, () => !document.querySelector('.dialog'), null, 'the box to close');
        const after = await idleCallbacks(page, 2000);
        if (after !== 0) throw new Error(`${after} callbacks a second after completion`);
        // Every press played a sound; the page keeps only the last few of them.
        const kept = await page.evaluate(() => Module.tavra.sounds.length);
        if (kept > 16) throw new Error(`${kept} sounds kept after ${presses.length} moves`);
        await click(page, CLOSE);
        await until(page, () => !document.getElementById('ended').hidden && !document.getElementById('window1'),
                    null, 'the ended page');
        // The program's end (status 0) is no failure.
        await sleep(300);
        if (!(await page.evaluate(() => document.getElementById('failure').hidden))) throw new Error('a failure shown after Close');
    }],
];

// --- cases that open their own pages: viewports, scales, failures, offline ----------------------

// The main canvas against the viewport, and whether anything scrolls.
async function layout(page) {
    return page.evaluate(() => {
        const r = document.getElementById('window1').getBoundingClientRect();
        window.scrollTo(50, 50);
        const scrolled = window.scrollX !== 0 || window.scrollY !== 0 || document.documentElement.scrollTop !== 0;
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, vw: innerWidth, vh: innerHeight, scrolled,
                scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight};
    });
}
// A tap or click at a layout place, `off` CSS pixels right of and below it.
async function tap(page, place, touch, off = 0) {
    const [x, y] = await at(page, place);
    if (touch) await page.touchscreen.tap(x + off, y + off);
    else await page.mouse.click(x + off, y + off);
}
// A finger from the screen's left edge across the page, as a swipe back would start.
async function edgeSwipe(page) {
    const cdp = await page.createCDPSession();
    const y = 300;
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 1, y}]});
    for (let x = 20; x <= 320; x += 20) {
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x, y}]});
        await sleep(10);
    }
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await cdp.send('Input.synthesizeScrollGesture', {x: 1, y, xDistance: 400, yDistance: 0, gestureSourceType: 'touch'});
    await cdp.send('Input.synthesizeScrollGesture', {x: 200, y: 20, xDistance: 0, yDistance: 400, gestureSourceType: 'touch'});
}

const viewports = [
    {name: 'a phone upright, 390 x 844 at scale 3 with touch', browser: 'chromium',
     viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
    {name: 'a phone on its side, 844 x 390 at scale 3 with touch', browser: 'chromium',
     viewport: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
    {name: 'a small window, 600 x 400', browser: 'firefox', viewport: {width: 600, height: 400}},
];

// The page's canvas as the screen shows it against the 1 x frame scaled smoothly to the same size,
// compared over the bevels of the counters and the SFX box (pairs of one-pixel lines).
async function againstScaledDesktop(page, scale) {
    const r = await page.evaluate(() => {
        const b = document.getElementById('window1').getBoundingClientRect();
        return {x: b.left, y: b.top, width: b.width, height: b.height};
    });
    const png = await page.screenshot({clip: r, encoding: 'base64'});
    // The frame at the screen's scale exactly: 761 x 1.5 ends inside a pixel.
    const at = [0, 0, W * scale, H * scale];
    return page.evaluate(async (png, ref, W, H, debug, at) => {
        const shot = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
        const w = shot.width, h = shot.height;
        const read = (draw) => {
            const c = new OffscreenCanvas(w, h), x = c.getContext('2d');
            x.imageSmoothingEnabled = true;
            x.imageSmoothingQuality = 'high';
            draw(x);
            return x.getImageData(0, 0, w, h).data;
        };
        const a = read((x) => x.drawImage(shot, 0, 0));
        const bytes = Uint8Array.from(atob(ref), (ch) => ch.charCodeAt(0));
        const one = new ImageData(W, H);
        for (let i = 0; i < W * H; ++i) one.data.set([bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255], i * 4);
        const c1 = new OffscreenCanvas(W, H);
        c1.getContext('2d').putImageData(one, 0, 0);
        const b = read((x) => x.drawImage(c1, ...at));
        let count = 0, far = 0, sum = 0;
        for (let y = 0; y < h; ++y)
            for (let x = 0; x < w; ++x) {
                // The bevels of the counters (two lines each side) and the SFX box.
                const lx = (x + 0.5) * W / at[2], ly = (y + 0.5) * H / at[3];
                if (!((lx >= 578 && lx < 749 && ly >= 440 && ly < 477) || (lx >= 652 && lx < 672 && ly >= 380 && ly < 400))) continue;
                const i = (y * w + x) * 4;
                const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
                ++count;
                sum += d;
                if (d > 48) ++far;
            }
        if (debug) {
            const c = new OffscreenCanvas(w, h), x = c.getContext('2d'), img = x.createImageData(w, h);
            for (let i = 0; i < w * h * 4; i += 4) {
                const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
                img.data.set(d > 48 ? [255, 0, 0, 255] : [a[i], a[i + 1], a[i + 2], 255], i);
            }
            x.putImageData(img, 0, 0);
            const blob = await c.convertToBlob();
            const r = new FileReader();
            const url = await new Promise((res) => { r.onload = () => res(r.result); r.readAsDataURL(blob); });
            return {w, h, count, far, mean: sum / count, url};
        }
        return {w, h, count, far, mean: sum / count};
    }, png, desktop.toString('base64'), W, H, !!args.debug, at);
}

// Load failures: each served by a host of its own, with the words expected in the page.
const wasm = () => fs.readFileSync(path.join(site, 'tavra.wasm'));
const failures = [
    {name: 'the site opened from the file system', url: () => `file://${path.resolve(site)}/index.html`,
     says: /must be served[\s\S]*python3 -m http\.server/},
    {name: 'no tavra.wasm on the server', answer: (p, res) => p === '/tavra.wasm' && (res.writeHead(404, 'Not Found'), res.end(), true),
     says: /no tavra\.wasm[\s\S]*404/},
    {name: 'a truncated tavra.wasm', answer: (p, res) => p === '/tavra.wasm' &&
         (res.writeHead(200, {'Content-Type': 'application/wasm'}), res.end(wasm().subarray(0, 300000)), true),
     says: /damaged or incomplete/},
    {name: 'a download cut off half way', answer: (p, res) => {
         if (p !== '/tavra.wasm') return false;
         const bytes = wasm();
         res.writeHead(200, {'Content-Type': 'application/wasm', 'Content-Length': bytes.length});
         res.write(bytes.subarray(0, 200000), () => setTimeout(() => res.socket.destroy(), 100));
         return true;
     }, says: /broke off|incomplete/},
    {name: 'a page served as tavra.wasm (a host\'s own answer for a missing file)', answer: (p, res) => p === '/tavra.wasm' &&
         (res.writeHead(200, {'Content-Type': 'text/html'}), res.end('<!doctype html><p>Not here</p>'), true),
     says: /not WebAssembly[\s\S]*text\/html/},
    {name: 'a browser without WebAssembly', before: (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
     says: /cannot run Tavra[\s\S]*WebAssembly/},
    {name: 'a crash at start-up (canvases refused)', before: (page) => page.evaluateOnNewDocument(() => {
         HTMLCanvasElement.prototype.getContext = () => null;
     }), says: /could not start/},
    {name: 'a fatal fault while playing', play: true, says: /has stopped[\s\S]*drawing refused/},
];

// The site as a folder of its own, optionally changed and named anew as a new build would be.
function siteCopy(name, marker) {
    const dir = path.join(work, name);
    fs.rmSync(dir, {recursive: true, force: true});
    fs.cpSync(site, dir, {recursive: true});
    if (marker) {
        const page = path.join(dir, 'index.html');
        fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>', `<meta name="build" content="${marker}">\n<title>`));
        fs.appendFileSync(path.join(dir, 'tavra.js'), `\n// ${marker}\n`);
        execFileSync('cmake', [`-DSITE=${dir}`, `-DPAGE=${args.page}`, '-P', path.join(args.page, 'site.cmake')]);
    }
    return dir;
}
const controlled = (page) => until(page, () => navigator.serviceWorker?.controller?.state === 'activated', null, 'the service worker', 20000);

const own = [
    ['fit, touch and no browser gestures: ' + viewports.map((v) => v.name).join('; '), async (browser, name) => {
        for (const v of viewports.filter((v) => v.browser === name)) {
            const touch = !!v.viewport.hasTouch;
            const page = await open(browser, 1, {viewport: v.viewport, before: (p) => p.goto('about:blank')});
            try {
                const l = await layout(page);
                if (l.left < 0 || l.top < 0 || l.right > l.vw + 0.5 || l.bottom > l.vh + 0.5 || l.right - l.left < 100)
                    throw new Error(`${v.name}: the game at ${JSON.stringify(l)}`);
                if (l.scrolled || l.scrollWidth > l.vw || l.scrollHeight > l.vh) throw new Error(`${v.name}: the page scrolls: ${JSON.stringify(l)}`);
                // A tap moves the tile under it.
                const blank = await blankIn(page), cell = neighbours(blank)[0];
                await tap(page, cellCentre(cell), touch);
                await until(page, (cell) => __blank() === cell, cell, `${v.name}: the tapped tile to move`);
                // Two taps on one tile within the double-click time: there and back, two moves.
                const moved = cellCentre(blank);
                const before = await page.evaluate(() => __probe.puts);
                await tap(page, moved, touch);
                await tap(page, moved, touch);
                await sleep(700);
                const after = await blankIn(page), puts = await page.evaluate(() => __probe.puts);
                if (after !== cell || puts === before) throw new Error(`${v.name}: after a double tap on ${blank} the blank is in ${after}, not back in ${cell}`);
                // A finger's second tap may land a fingertip off the first (12 CSS pixels each
                // way) and still make the pair; a mouse's second press there is a press of its
                // own, on the gap the first one left.
                await tap(page, moved, touch);
                await tap(page, moved, touch, 12);
                await sleep(700);
                const offPair = await blankIn(page), expected = touch ? cell : blank;
                if (offPair !== expected)
                    throw new Error(`${v.name}: two presses 12 px apart left the blank in ${offPair}, not ${expected}`);
                if (touch) {
                    // Turned the other way while playing: the game follows at once.
                    await page.setViewport({...v.viewport, width: v.viewport.height, height: v.viewport.width});
                    await until(page, () => {
                        const r = document.getElementById('window1').getBoundingClientRect();
                        return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5 &&
                               Math.max(r.width / 761, r.height / 562) > 0.99 * Math.min(1, innerWidth / 761, innerHeight / 562);
                    }, null, `${v.name}: the game to fit the turned screen`);
                    await page.setViewport(v.viewport);
                    const url = page.url();
                    await edgeSwipe(page);
                    await sleep(1000);
                    if (page.url() !== url || !(await page.evaluate(() => !!window.Module?.tavra?.windows?.[1])))
                        throw new Error(`${v.name}: an edge swipe left the game for ${page.url()}`);
                    if ((await layout(page)).scrolled) throw new Error(`${v.name}: an edge swipe scrolled the page`);
                }
            } finally {
                await page.close();
            }
        }
    }],
    ['fractional scales 1.25, 1.5 and 0.75: drawn above and shrunk smoothly, every bevel line there, presses mapped back', async (browser, name) => {
        if (name !== 'chromium') return 'only Chromium emulates a device scale';
        const seen = [];
        for (const scale of [1.25, 1.5, 0.75]) {
            const page = await open(browser, scale, {before: args.debug === 'old' ? (p) => p.evaluateOnNewDocument(() => {
                Object.defineProperty(window, 'devicePixelRatio', {get: () => 1});
                document.addEventListener('DOMContentLoaded', () => document.head.insertAdjacentHTML('beforeend',
                    '<style>#desk canvas { image-rendering: pixelated !important; }</style>'));
            }) : undefined});
            try {
                const c = await againstScaledDesktop(page, scale);
                if (c.url) fs.writeFileSync(path.join(work, `scale-${scale}.png`), Buffer.from(c.url.split(',')[1], 'base64'));
                seen.push(`${scale}: ${c.w} x ${c.h}, mean ${c.mean.toFixed(1)}, ${c.far} of ${c.count} beyond 48`);
                // Tolerance: a mean difference of 10 levels over the bevels (14 at 1.5, where 761 x 1.5
                // ends inside a pixel). Drawn the old way, at 1 x stretched without smoothing
                // (--debug old), they are off by 12.1, 15.4 and 14.7: uneven blocks, dropped lines.
                if (c.mean > (scale === 1.5 ? 14 : 10)) throw new Error(`at scale ${scale}: ${seen.at(-1)}`);
                await press(page, neighbours(await blankIn(page))[0]);
            } finally {
                await page.close();
            }
        }
        console.log(`     ${seen.join('; ')}`);
    }],
    ['load failures said in the page: ' + failures.map((f) => f.name).join('; '), async (browser, name) => {
        for (const f of failures) {
            const host = await serve(site, f.answer);
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            if (args.debug) page.on('console', (m) => console.log(`  console: ${m.text()}`));
            if (args.debug) page.on('pageerror', (e) => console.log(`  pageerror: ${e.message}`));
            try {
                if (f.before) await f.before(page);
                await page.goto(f.url ? f.url() : `${host.origin}/`);
                if (f.play) {
                    await page.evaluate(inPage);
                    await until(page, () => window.Module?.tavra?.windows?.[1], null, 'the game');
                    await sleep(200);
                    await page.evaluate(() => { CanvasRenderingContext2D.prototype.putImageData = () => { throw new Error('drawing refused'); }; });
                    await page.keyboard.press('ArrowLeft');
                    await page.keyboard.press('ArrowRight');
                }
                await until(page, () => !document.getElementById('failure').hidden, null, `${f.name}: a message`);
                const shown = await page.evaluate(() => ({
                    text: document.getElementById('failure').innerText,
                    loading: !document.getElementById('loading').hidden}));
                if (!f.says.test(shown.text) || shown.loading) throw new Error(`${f.name}: the page says "${shown.text}"`);
            } finally {
                await context.close();
            }
        }
    }],
    ['a server naming the wrong type for a whole tavra.wasm: the game plays', async (browser) => {
        const host = await serve(site, (p, res) => p === '/tavra.wasm' &&
            (res.writeHead(200, {'Content-Type': 'application/octet-stream'}), res.end(wasm()), true));
        const page = await open(browser, 1, {url: `${host.origin}/`});
        try {
            await press(page, neighbours(await blankIn(page))[0]);
        } finally {
            await page.close();
        }
    }],
    ['offline after one visit, and a new build served whole on the visit after it is found', async (browser, name) => {
        let root = siteCopy('site-a');
        const host = await serve(() => root);
        const context = await browser.createBrowserContext();
        try {
            const first = await context.newPage();
            await first.goto(`${host.origin}/`);
            await controlled(first);
            await first.close();
            host.offline = true;
            const page = await context.newPage();
            await page.evaluateOnNewDocument(probe);
            await page.evaluateOnNewDocument(inPage);
            await page.goto(`${host.origin}/`);
            await until(page, () => window.Module?.tavra?.windows?.[1] && __probe.puts > 0, null, 'the first frame offline');
            await sleep(100);
            await press(page, neighbours(await blankIn(page))[0]);
            await page.reload();
            await until(page, () => window.Module?.tavra?.windows?.[1] && __probe.puts > 0, null, 'the first frame on a reload offline');
            await page.close();
            // A new build deployed: the visit that finds it is still the old build whole; the next
            // one is the new build whole.
            host.offline = false;
            root = siteCopy('site-b', 'build-b');
            const finder = await context.newPage();
            await finder.goto(`${host.origin}/`);
            const old = await finder.evaluate(() => document.querySelector('meta[name=build]')?.content ?? 'none');
            if (old !== 'none') throw new Error(`the visit that finds the new build shows ${old}`);
            await until(finder, async () => !!(await navigator.serviceWorker.getRegistration())?.waiting, null,
                        'the new build to be fetched', 20000);
            await finder.close();
            const next = await context.newPage();
            await next.goto(`${host.origin}/`);
            await until(next, () => window.Module?.tavra?.windows?.[1], null, 'the new build to start', 20000);
            const build = await next.evaluate(async () => ({
                page: document.querySelector('meta[name=build]')?.content,
                program: (await (await fetch('tavra.js')).text()).includes('// build-b')}));
            if (build.page !== 'build-b' || !build.program) throw new Error(`the visit after the new build found shows ${JSON.stringify(build)}`);
            await next.close();
        } finally {
            await context.close();
        }
    }],
];

let passed = 0, failed = 0;
const only = args.only ? new RegExp(args.only) : null;
for (const [name, launch] of Object.entries(browsers)) {
    if (args.browser && args.browser !== name) continue;
    const browser = await launch();
    for (const [title, run] of cases) {
        if (only && !only.test(title)) continue;
        const started = Date.now();
        let page;
        try {
            page = await open(browser);
            const skipped = await run(page, name, browser);
            ++passed;
            console.log(`ok   ${name}: ${title} (${skipped ? `skipped: ${skipped}` : `${Date.now() - started} ms`})`);
        } catch (e) {
            ++failed;
            console.log(`FAIL ${name}: ${title}: ${e.message}`);
        } finally {
            for (const p of await browser.pages()) if (p !== page) await p.close().catch(() => {});
            await page?.close().catch(() => {});
        }
    }
    for (const [title, run] of own) {
        if (only && !only.test(title)) continue;
        const started = Date.now();
        try {
            const skipped = await run(browser, name);
            ++passed;
            console.log(`ok   ${name}: ${title} (${skipped ? `skipped: ${skipped}` : `${Date.now() - started} ms`})`);
        } catch (e) {
            ++failed;
            console.log(`FAIL ${name}: ${title}: ${e.message}`);
        }
    }
    await browser.close();
}
closeServers();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
