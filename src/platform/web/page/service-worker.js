// Offline play: every file of the game is kept in one cache per build. tools/web/build.sh
// writes the build's fingerprint into BUILD, so a new build installs a new cache and the old
// one is dropped once the new worker takes over. Requests are answered from the cache first;
// anything else (and anything missing) goes to the network.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'racer-' + BUILD;
const FILES = ['./', 'index.html', 'racer.js', 'racer.wasm', 'racer.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('racer-') && k !== CACHE)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request))));
});
