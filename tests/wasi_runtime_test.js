// The page's WASI runtime (web/wasi.js) on modules made here, byte by byte,
// for what no tool does: a pointer or a length that leaves the module's
// memory is refused with FAULT (21), never an exception, and a call the
// runtime does not know is NOSYS (52). Each module calls one function with
// the arguments given and ends with its result as the exit status.
//   node wasi_runtime_test.js
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");

const Wasi = vm.runInThisContext(fs.readFileSync(path.join(__dirname, "..", "web", "wasi.js"), "utf8") + "\nWasi;");

const leb = (value) => {  // signed LEB128, for i32.const
  const out = [];
  for (;;) {
    const byte = value & 0x7f;
    value >>= 7;
    const done = (value === 0 && !(byte & 0x40)) || (value === -1 && (byte & 0x40));
    out.push(done ? byte : byte | 0x80);
    if (done) return out;
  }
};
const name = (text) => [text.length, ...Buffer.from(text)];
const section = (id, body) => [id, body.length, ...body];

// A module that calls the WASI function called (of params i32 arguments,
// giving an i32) with args, then proc_exit with what it gave.
function module(called, args) {
  const i32 = 0x7f;
  const types = [3, 0x60, args.length, ...args.map(() => i32), 1, i32, 0x60, 1, i32, 0, 0x60, 0, 0];
  const imports = [2, ...name("wasi_snapshot_preview1"), ...name(called), 0, 0,
    ...name("wasi_snapshot_preview1"), ...name("proc_exit"), 0, 1];
  const code = [...args.flatMap((a) => [0x41, ...leb(a)]), 0x10, 0, 0x10, 1, 0x0b];
  const body = [0, ...code];
  return new Uint8Array([0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...section(1, types), ...section(2, imports),
    ...section(3, [1, 2]), ...section(5, [1, 0, 1]),
    ...section(7, [2, ...name("memory"), 2, 0, ...name("_start"), 0, 2]), ...section(10, [1, body.length, ...body])]);
}

const PAGE = 65536;
const cases = [
  // fd_write(1, iovs, 1, done): the iovec itself past the end, then one that points past it.
  ["an iovec past the memory's end", "fd_write", [1, PAGE - 4, 1, 0], 21],
  ["a done count past the memory's end", "fd_write", [1, 0, 0, PAGE - 2], 21],
  ["a path of a length past the end", "path_filestat_get", [3, 0, 16, PAGE, 0], 21],
  ["a stat record past the end", "fd_filestat_get", [3, PAGE - 8], 21],
  ["a handle that is not open", "fd_filestat_get", [9, 0], 8],
  ["a call the runtime does not know", "sock_accept", [0, 0, 0], 52],
];
let failed = 0;
(async () => {
  for (const [why, called, args, expected] of cases) {
    const result = await Wasi.run(await WebAssembly.compile(module(called, args)), ["t"], new Map());
    const ok = result.status === expected;
    if (!ok) failed++;
    console.log((ok ? "ok: " : "FAILED: ") + why + ": " + result.status + (ok ? "" : ", where " + expected));
  }
  console.log("wasi runtime: " + failed + " checks failed");
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.log("FAILED: " + error.stack);
  process.exit(1);
});
