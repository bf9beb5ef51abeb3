// Runs a tool's WebAssembly module under Node as the end-to-end tables run
// the Linux tool: in the current folder, with this process's standard input,
// output and error, ending with the tool's status.
//   node wasi_run.js page MODULE ARGS...   the page's own runtime (web/wasi.js,
//                                          unchanged) over the folder's files,
//                                          each changed one written back
//   node wasi_run.js node MODULE ARGS...   Node's own node:wasi, the folder
//                                          preopened as "."
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [runtime, modulePath, ...args] = process.argv.slice(2);
const program = path.basename(modulePath, ".wasm");

// Node before 20 (Debian 12's is 18) has node:wasi only behind a flag: run
// again with it, standard input and output handed on as they are.
const WASI_FLAG = "--experimental-wasi-unstable-preview1";
if (runtime === "node" && Number(process.versions.node.split(".")[0]) < 20 && !process.execArgv.includes(WASI_FLAG)) {
  const again = require("child_process").spawnSync(process.execPath,
    [WASI_FLAG, ...process.execArgv, __filename, ...process.argv.slice(2)], { stdio: "inherit" });
  process.exit(again.status ?? 70);
}

async function underThePage() {
  const source = fs.readFileSync(path.join(__dirname, "..", "web", "wasi.js"), "utf8");
  const Wasi = vm.runInThisContext(source + "\nWasi;", { filename: "wasi.js" });
  // The folder's regular files; a link, a device or a folder is none of the
  // page's, whose folder holds files only.
  const folder = new Map();
  for (const name of fs.readdirSync(".")) {
    if (fs.lstatSync(name).isFile()) folder.set(name, new Uint8Array(fs.readFileSync(name)));
  }
  const before = new Map([...folder].map(([name, bytes]) => [name, Buffer.from(bytes)]));
  let stdin = new Uint8Array(0);
  try {
    stdin = new Uint8Array(fs.readFileSync(0));
  } catch (error) {
    if (error.code !== "EBADF" && error.code !== "EAGAIN") throw error;  // closed, or nothing there yet
  }
  const module = await WebAssembly.compile(fs.readFileSync(modulePath));
  // The fonts' date as the Linux tool takes it.
  const environment = process.env.SOURCE_DATE_EPOCH ? { SOURCE_DATE_EPOCH: process.env.SOURCE_DATE_EPOCH } : {};
  const result = await Wasi.run(module, [program, ...args], folder, stdin, environment);
  for (const [name, bytes] of folder) {
    if (!before.has(name) || !before.get(name).equals(Buffer.from(bytes))) fs.writeFileSync(name, bytes);
  }
  fs.writeSync(1, result.stdout);
  fs.writeSync(2, result.stderr);
  return result.status;
}

async function underNode() {
  const { WASI } = require("wasi");
  const env = process.env.SOURCE_DATE_EPOCH ? { SOURCE_DATE_EPOCH: process.env.SOURCE_DATE_EPOCH } : {};
  const wasi = new WASI({ version: "preview1", args: [program, ...args], env, preopens: { ".": "." },
                          returnOnExit: true });
  const module = await WebAssembly.compile(fs.readFileSync(modulePath));
  // getImportObject came with Node 19.8; before it, wasiImport alone.
  const imports = wasi.getImportObject ? wasi.getImportObject() : { wasi_snapshot_preview1: wasi.wasiImport };
  const instance = await WebAssembly.instantiate(module, imports);
  return wasi.start(instance);
}

(runtime === "page" ? underThePage() : underNode()).then((status) => process.exit(status), (error) => {
  process.stderr.write("wasi_run: " + error.stack + "\n");
  process.exit(70);
});
