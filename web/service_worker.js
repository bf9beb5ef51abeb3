// The page's service worker, when the page is served: it keeps the page, its
// manifest and its icon, so that the page opens again with the server gone.
// The cache is named after the page's build, so a new page replaces the old.
"use strict";

const CACHE = "bitcrop-@PAGE_HASH@";
const FILES = ["bitcrop.html", "bitcrop.webmanifest", "bitcrop-icon.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The kept copy first: it is the page of this build, and it is there
// without the server.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((kept) => kept || fetch(event.request)));
});
