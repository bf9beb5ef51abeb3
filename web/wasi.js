// The few calls of the system interface WASI that the tools make, over files
// held in memory: one folder of files (the tools' current folder, preopened
// as "."), standard input from bytes given, standard output and error
// gathered. A run ends when the program calls proc_exit, with its status.
"use strict";

const Wasi = (() => {
  // WASI's error numbers, as the C library turns them back into errno.
  const E = { BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70 };
  const FILETYPE = { UNKNOWN: 0, DIRECTORY: 3, REGULAR: 4 };
  const OPEN = { CREATE: 1, DIRECTORY: 2, EXCLUSIVE: 4, TRUNCATE: 8 };
  const RIGHT = { READ: 1n << 1n, WRITE: 1n << 6n };
  const FOLDER_FD = 3;

  class Exit {
    constructor(status) { this.status = status; }
  }

  // Runs the compiled module with args (args[0] the program's name) in a
  // folder of files (a Map of name to Uint8Array, changed in place), stdin
  // the bytes of standard input, environment an object of its variables.
  // Gives the status and what the program wrote on standard output and
  // error.
  async function run(module, args, folder, stdin = new Uint8Array(0), environment = {}) {
    const encoder = new TextEncoder();
    const argBytes = args.map((a) => encoder.encode(a + "\0"));
    const environBytes = Object.entries(environment).map(([k, v]) => encoder.encode(k + "=" + v + "\0"));
    const out = [], err = [];
    const inodes = new Map();  // name -> a number that stays while the file does
    // The folder's own number; its files' follow it. No entry has 0, which a
    // C library may take for "not known" and look up with a stat of its own.
    const FOLDER_INODE = 1;
    let nextInode = FOLDER_INODE + 1;
    const inodeOf = (name) => {
      if (!inodes.has(name)) inodes.set(name, nextInode++);
      return inodes.get(name);
    };
    // Open handles: standard ones, the folder, then files by name.
    const fds = new Map([
      [0, { role: "in", position: 0 }],
      [1, { role: "out", chunks: out }],
      [2, { role: "out", chunks: err }],
      [FOLDER_FD, { role: "folder" }],
    ]);
    let memory = null;
    const view = () => new DataView(memory.buffer);
    const bytes = () => new Uint8Array(memory.buffer);
    const text = (at, length) => new TextDecoder().decode(bytes().slice(at, at + length));

    // The name in the folder that a path names, or null for one in another
    // folder, which the tools' single folder never holds.
    const nameOf = (path) => {
      let name = path;
      while (name.startsWith("./")) name = name.slice(2);
      if (name === "" || name === ".") return ".";
      return name.includes("/") ? null : name;
    };
    const ioVectors = (iovs, count) => {
      const list = [];
      for (let i = 0; i < count; i++) {
        list.push([view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true)]);
      }
      return list;
    };
    const putStat = (at, fileType, size, inode) => {
      const v = view();
      for (let i = 0; i < 64; i += 8) v.setBigUint64(at + i, 0n, true);
      v.setBigUint64(at, 1n, true);  // the device
      v.setBigUint64(at + 8, BigInt(inode), true);
      v.setUint8(at + 16, fileType);
      v.setBigUint64(at + 24, 1n, true);
      v.setBigUint64(at + 32, BigInt(size), true);
    };

    // The arguments or the environment: how many and how long, then the
    // strings and a pointer to each.
    const putSizes = (strings, count, size) => {
      view().setUint32(count, strings.length, true);
      view().setUint32(size, strings.reduce((n, a) => n + a.length, 0), true);
      return 0;
    };
    const putStrings = (strings, pointers, buffer) => {
      let at = buffer;
      strings.forEach((a, i) => {
        view().setUint32(pointers + 4 * i, at, true);
        bytes().set(a, at);
        at += a.length;
      });
      return 0;
    };

    const calls = {
      args_sizes_get: (count, size) => putSizes(argBytes, count, size),
      args_get: (pointers, buffer) => putStrings(argBytes, pointers, buffer),
      environ_sizes_get: (count, size) => putSizes(environBytes, count, size),
      environ_get: (pointers, buffer) => putStrings(environBytes, pointers, buffer),
      fd_prestat_get(fd, at) {
        if (fd !== FOLDER_FD) return E.BADF;
        view().setUint8(at, 0);
        view().setUint32(at + 4, 1, true);
        return 0;
      },
      fd_prestat_dir_name(fd, at, length) {
        if (fd !== FOLDER_FD || length < 1) return E.BADF;
        bytes()[at] = ".".charCodeAt(0);
        return 0;
      },
      fd_fdstat_get(fd, at) {
        const handle = fds.get(fd);
        if (!handle) return E.BADF;
        const v = view();
        const type = handle.role === "file" ? FILETYPE.REGULAR : handle.role === "in" || handle.role === "out"
          ? FILETYPE.UNKNOWN : FILETYPE.DIRECTORY;
        v.setUint8(at, type);
        v.setUint16(at + 2, 0, true);
        v.setBigUint64(at + 8, 0xFFFFFFFFFFFFFFFFn, true);
        v.setBigUint64(at + 16, 0xFFFFFFFFFFFFFFFFn, true);
        return 0;
      },
      fd_fdstat_set_flags(fd) { return fds.has(fd) ? 0 : E.BADF; },
      fd_filestat_get(fd, at) {
        const handle = fds.get(fd);
        if (!handle) return E.BADF;
        if (handle.role === "file") putStat(at, FILETYPE.REGULAR, folder.get(handle.name).length, inodeOf(handle.name));
        else if (handle.role === "folder" || handle.role === "dir") putStat(at, FILETYPE.DIRECTORY, 0, FOLDER_INODE);
        else putStat(at, FILETYPE.UNKNOWN, 0, 0);
        return 0;
      },
      fd_filestat_set_size(fd, size) {
        const handle = fds.get(fd);
        if (!handle || handle.role !== "file" || !handle.write) return E.BADF;
        const old = folder.get(handle.name), resized = new Uint8Array(Number(size));
        resized.set(old.subarray(0, Math.min(old.length, resized.length)));
        folder.set(handle.name, resized);
        return 0;
      },
      fd_read(fd, iovs, count, done) {
        const handle = fds.get(fd);
        if (!handle || (handle.role === "file" && !handle.read) || !["in", "file"].includes(handle.role)) {
          return E.BADF;
        }
        const source = handle.role === "in" ? stdin : folder.get(handle.name);
        let moved = 0;
        for (const [at, length] of ioVectors(iovs, count)) {
          const piece = source.subarray(handle.position, handle.position + length);
          bytes().set(piece, at);
          handle.position += piece.length;
          moved += piece.length;
          if (piece.length < length) break;
        }
        view().setUint32(done, moved, true);
        return 0;
      },
      fd_write(fd, iovs, count, done) {
        const handle = fds.get(fd);
        if (!handle || !["out", "file"].includes(handle.role) || (handle.role === "file" && !handle.write)) {
          return E.BADF;
        }
        let moved = 0;
        for (const [at, length] of ioVectors(iovs, count)) {
          const piece = bytes().slice(at, at + length);
          if (handle.role === "out") {
            handle.chunks.push(piece);
          } else {
            let file = folder.get(handle.name);
            if (handle.position + length > file.length) {
              const grown = new Uint8Array(handle.position + length);
              grown.set(file);
              file = grown;
              folder.set(handle.name, file);
            }
            file.set(piece, handle.position);
            handle.position += length;
          }
          moved += length;
        }
        view().setUint32(done, moved, true);
        return 0;
      },
      fd_seek(fd, offset, whence, at) {
        const handle = fds.get(fd);
        if (!handle) return E.BADF;
        if (handle.role !== "file") return E.SPIPE;
        const base = whence === 0 ? 0 : whence === 1 ? handle.position : folder.get(handle.name).length;
        const position = base + Number(offset);
        if (position < 0) return E.INVAL;
        handle.position = position;
        view().setBigUint64(at, BigInt(position), true);
        return 0;
      },
      fd_close(fd) {
        if (!fds.has(fd)) return E.BADF;
        fds.delete(fd);
        return 0;
      },
      fd_readdir(fd, at, length, cookie, used) {
        if (fds.get(fd)?.role !== "dir") return E.BADF;
        const names = [".", "..", ...folder.keys()];
        const encoded = new Uint8Array(length);
        let filled = 0;
        for (let i = Number(cookie); i < names.length && filled < length; i++) {
          const name = new TextEncoder().encode(names[i]);
          const entry = new Uint8Array(24 + name.length);
          const v = new DataView(entry.buffer);
          v.setBigUint64(0, BigInt(i + 1), true);
          v.setBigUint64(8, BigInt(i < 2 ? FOLDER_INODE : inodeOf(names[i])), true);
          v.setUint32(16, name.length, true);
          v.setUint8(20, i < 2 ? FILETYPE.DIRECTORY : FILETYPE.REGULAR);
          entry.set(name, 24);
          const room = Math.min(entry.length, length - filled);
          encoded.set(entry.subarray(0, room), filled);
          filled += room;
        }
        bytes().set(encoded.subarray(0, filled), at);
        view().setUint32(used, filled, true);
        return 0;
      },
      path_filestat_get(fd, flags, path, length, at) {
        // From the folder, or from a listing of it (as readdir looks up an
        // entry).
        if (fd !== FOLDER_FD && fds.get(fd)?.role !== "dir") return E.BADF;
        const name = nameOf(text(path, length));
        if (name === "." || name === "..") putStat(at, FILETYPE.DIRECTORY, 0, FOLDER_INODE);
        else if (name !== null && folder.has(name)) putStat(at, FILETYPE.REGULAR, folder.get(name).length, inodeOf(name));
        else return E.NOENT;
        return 0;
      },
      path_open(fd, dirflags, path, length, oflags, rights, inheriting, fdflags, opened) {
        if (fd !== FOLDER_FD) return E.BADF;
        const name = nameOf(text(path, length));
        if (name === null) return E.NOENT;
        let handle;
        if (name === ".") {
          handle = { role: "dir" };
        } else {
          if (oflags & OPEN.DIRECTORY) return E.NOTDIR;
          const exists = folder.has(name);
          if (exists && (oflags & OPEN.CREATE) && (oflags & OPEN.EXCLUSIVE)) return E.EXIST;
          if (!exists && !(oflags & OPEN.CREATE)) return E.NOENT;
          if (!exists || (oflags & OPEN.TRUNCATE)) folder.set(name, new Uint8Array(0));
          handle = { role: "file", name, position: 0, read: (rights & RIGHT.READ) !== 0n,
                     write: (rights & RIGHT.WRITE) !== 0n };
        }
        const number = Math.max(...fds.keys()) + 1;
        fds.set(number, handle);
        view().setUint32(opened, number, true);
        return 0;
      },
      // Every wait is over at once: standard input is all in memory, and
      // nothing else is waited for. Each subscription (48 bytes: userdata,
      // tag, then for fd_read and fd_write the handle) gets its event (32
      // bytes: userdata, error, type, bytes ready, flags).
      poll_oneoff(subscriptions, events, count, done) {
        for (let i = 0; i < count; i++) {
          const from = subscriptions + 48 * i, to = events + 32 * i, v = view();
          const tag = v.getUint8(from + 8);
          for (let k = 0; k < 32; k += 8) v.setBigUint64(to + k, 0n, true);
          v.setBigUint64(to, v.getBigUint64(from, true), true);
          v.setUint8(to + 10, tag);
          if (tag === 1 && v.getUint32(from + 16, true) === 0) {
            const left = stdin.length - fds.get(0).position;
            v.setBigUint64(to + 16, BigInt(Math.max(0, left)), true);
            if (left <= 0) v.setUint16(to + 24, 1, true);  // the input has ended
          }
        }
        view().setUint32(done, count, true);
        return 0;
      },
      proc_exit(status) { throw new Exit(status); },
    };
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      imports[entry.name] = calls[entry.name] || (() => E.NOSYS);
    }
    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
    memory = instance.exports.memory;
    let status = 0;
    try {
      instance.exports._start();
    } catch (e) {
      if (!(e instanceof Exit)) throw e;
      status = e.status;
    }
    const join = (chunks) => {
      const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
      let at = 0;
      for (const c of chunks) { all.set(c, at); at += c.length; }
      return all;
    };
    return { status, stdout: join(out), stderr: join(err) };
  }

  return { run };
})();
