// The site's files kept for offline play, under a name taken from their content: the build copies
// this file beside them with the name and each file's SHA-256 filled in. A new build is a new
// worker, which fetches and checks every file of its own before it takes over (once no page of the
// old one is open), so a page is served one build whole, never a mix.
'use strict';

const BUILD = 'tavra-@BUILD@';
const FILES = JSON.parse('@FILES@');

const hex =
    (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

// Every file only as this build made it: what the browser's own cache holds when it is this build's
// (the page has just loaded it), otherwise straight from the server. A file of another build (a
// deploy under way) fails the install, and the next visit tries again.
async function fetchFile(name, sha256) {
    for (const cache of ['default', 'reload']) {
        const response = await fetch(new Request(name, {cache}));
        if (!response.ok) throw new Error(name + ': ' + response.status);
        const body = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)) === sha256) return response;
    }
    throw new Error(name + ' is of another build');
}

// The whole build or nothing: every file is fetched and checked before the first is kept.
async function fetchBuild() {
    const files = Object.entries(FILES);
    const responses = await Promise.all(files.map(([name, sha256]) => fetchFile(name, sha256)));
    const cache = await caches.open(BUILD);
    for (let i = 0; i < files.length; ++i) {
        if (files[i][0] === 'index.html') await cache.put('./', responses[i].clone());
        await cache.put(files[i][0], responses[i]);
    }
}

self.addEventListener('install', (event) => event.waitUntil(fetchBuild()));

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith('tavra-') && name !== BUILD) await caches.delete(name);
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET' || new URL(event.request.url).origin !== location.origin)
        return;
    event.respondWith((async () => {
        const cache = await caches.open(BUILD);
        return (await cache.match(event.request, {ignoreSearch: true})) || fetch(event.request);
    })());
});
