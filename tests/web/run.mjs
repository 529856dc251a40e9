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

// --- a static server: any host serves the site, so this one knows nothing but file types -----
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.ico': 'image/x-icon'};
const requests = [];
const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const root = url.pathname.startsWith('/minimal/') ? path.dirname(site) : site;
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (file.endsWith('/')) file += 'index.html';
    requests.push(url.pathname);
    fs.readFile(file, (err, data) => {
        if (err) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, {'Content-Type': types[path.extname(file)] ?? 'application/octet-stream'});
        res.end(data);
    });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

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
        await page.waitForFunction(fn, {timeout: ms, polling: 50}, arg);
    } catch (e) {
        throw new Error(`timed out waiting for ${what}`);
    }
}

// The main canvas as 3 bytes a pixel in layout pixels (the device scale sampled back).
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

async function click(page, [x, y], button = 'left') {
    const box = await (await page.$('#window1')).boundingBox();
    await page.mouse.click(box.x + x, box.y + y, {button});
}
// Presses the tile in `cell`, which must be beside the blank, and waits for the blank to move there.
async function press(page, cell, button = 'left') {
    await click(page, cellCentre(cell), button);
    await until(page, (cell) => __blank() === cell, cell, `the tile in ${cell} to move (${button} button)`);
}
async function open(browser, deviceScaleFactor = 1) {
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 700, deviceScaleFactor});
    await page.evaluateOnNewDocument(probe);
    await page.evaluateOnNewDocument(inPage);
    page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
    await page.goto(`${origin}/`);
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
    const page = await open(browser);
    await page.setViewport({width: 900, height: 640});
    await sleep(300);
    await page.screenshot({path: args.screenshot});
    await browser.close();
    server.close();
    process.exit(0);
}

// --- the figures ----------------------------------------------------------------------------
if (args.bench) {
    const gz = (files) => files.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(f), {level: 9}).length, 0);
    const browser = await browsers.chromium();
    // One load's first frame, from navigation.
    const firstFrame = async (url) => {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(probe);
        await page.goto(url);
        await until(page, () => __probe.puts > 0, null, 'the first frame');
        const at = await page.evaluate(() => __probe.firstPut);
        await page.close();
        return at;
    };
    // The game and the minimal page load taking turns, so that the machine's load falls on both.
    const runs = Number(process.env.WEB_BENCH_RUNS ?? 21);
    const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const gameTimes = [], minimalTimes = [];
    for (let i = 0; i < runs; ++i) {
        gameTimes.push(await firstFrame(`${origin}/`));
        minimalTimes.push(await firstFrame(`${origin}/minimal/`));
    }
    const game = median(gameTimes), minimal = median(minimalTimes);
    const page = await open(browser);
    const heap = await page.evaluate(() => HEAPU8.length);
    const idleStart = await idleCallbacks(page, 3000);
    await press(page, neighbours(await blankIn(page))[0]);
    const idleClock = await idleCallbacks(page, 5000);
    await browser.close();
    server.close();
    const siteFiles = ['index.html', 'tavra.js', 'tavra.wasm', 'tavra.ico'].map((f) => path.join(site, f));
    const minimalFiles = ['index.html', 'minimal.js', 'minimal.wasm'].map((f) => path.join(path.dirname(site), 'minimal', f));
    console.log(`web bench, headless Chromium, medians of ${runs} loads each, taking turns`);
    console.log(`  first frame from navigation: ${game.toFixed(0)} ms (minimal page ${minimal.toFixed(0)} ms, ratio ${(game / minimal).toFixed(2)}, goal <= 1.5)`);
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
    ['help: the panel, the link opening the site in a new tab, a blocked pop-up giving the Error box', async (page, name, browser) => {
        await click(page, HELP);
        await untilPixel(page, HELP_PANEL, PANEL_BLUE, true, 'the help panel');
        const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
        await click(page, HELP_LINK);
        const target = await Promise.race([opened, sleep(5000).then(() => null)]);
        const asked = await page.evaluate(() => Module.tavra.opened);
        if (asked.at(-1) !== 'https://tavra.example.org/') throw new Error(`asked for ${asked}`);
        if (!target) throw new Error('no new tab');
        if (await dialog(page)) throw new Error('an Error box although the tab opened');
        // A pop-up blocker answers window.open with null.
        await page.evaluate(() => { window.open = () => null; });
        await click(page, HELP_LINK);
        await until(page, () => document.querySelector('.dialog'), null, 'the Error box');
        const box = await dialog(page);
        if (box.caption !== 'Error' || !box.error || box.text !== 'Failed to execute //tavra.example.org/')
            throw new Error(`the box ${JSON.stringify(box)}`);
        await page.keyboard.press('Enter');
        await until(page, () => !document.querySelector('.dialog'), null, 'the box to close');
        await click(page, HELP_OK);
        await untilPixel(page, HELP_PANEL, PANEL_BLUE, false, 'the help panel to close');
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
        await click(page, CLOSE);
        await until(page, () => !document.getElementById('ended').hidden && !document.getElementById('window1'),
                    null, 'the ended page');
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
            await run(page, name, browser);
            ++passed;
            console.log(`ok   ${name}: ${title} (${Date.now() - started} ms)`);
        } catch (e) {
            ++failed;
            console.log(`FAIL ${name}: ${title}: ${e.message}`);
        } finally {
            for (const p of await browser.pages()) if (p !== page) await p.close().catch(() => {});
            await page?.close().catch(() => {});
        }
    }
    await browser.close();
}
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
