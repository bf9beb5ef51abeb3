// The few calls of the system interface WASI (preview 1) that the tools
// make, over files held in memory: one folder of files (the tools' current
// folder, preopened as "."), standard input from bytes given, standard output
// and error gathered. A run ends when the program calls proc_exit, with its
// status. Each record that a call reads or writes is laid out below by its
// fields, as WASI's own definitions name them; each kind of handle is an
// object of its own; every pointer and length from the module is held to
// its memory.
"use strict";

const Wasi = (() => {
  // WASI's error numbers (errno), as the C library turns them back.
  const E = { BADF: 8, EXIST: 20, FAULT: 21, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70 };
  const FILETYPE = { UNKNOWN: 0, DIRECTORY: 3, REGULAR: 4 };
  const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
  const RIGHTS = { FD_READ: 1n << 1n, FD_WRITE: 1n << 6n, ALL: 0xFFFFFFFFFFFFFFFFn };
  const WHENCE = { SET: 0, CUR: 1, END: 2 };
  const EVENTTYPE = { CLOCK: 0, FD_READ: 1, FD_WRITE: 2 };
  const EVENTRWFLAGS = { FD_READWRITE_HANGUP: 1 };
  const PREOPENTYPE = { DIR: 0 };
  const FOLDER_FD = 3;
  // The folder's own inode; its files' follow it. No entry has 0, which a
  // C library may take for "not known" and look up with a stat of its own.
  const FOLDER_INODE = 1;

  // The records, each field its name, its type and its offset.
  const RECORDS = {
    filestat: { size: 64, fields: [["dev", "u64", 0], ["ino", "u64", 8], ["filetype", "u8", 16], ["nlink", "u64", 24],
                                   ["size", "u64", 32], ["atim", "u64", 40], ["mtim", "u64", 48], ["ctim", "u64", 56]] },
    fdstat: { size: 24, fields: [["fs_filetype", "u8", 0], ["fs_flags", "u16", 2], ["fs_rights_base", "u64", 8],
                                 ["fs_rights_inheriting", "u64", 16]] },
    prestat: { size: 8, fields: [["tag", "u8", 0], ["pr_name_len", "u32", 4]] },
    dirent: { size: 24, fields: [["d_next", "u64", 0], ["d_ino", "u64", 8], ["d_namlen", "u32", 16], ["d_type", "u8", 20]] },
    iovec: { size: 8, fields: [["buf", "u32", 0], ["buf_len", "u32", 4]] },
    subscription: { size: 48, fields: [["userdata", "u64", 0], ["tag", "u8", 8], ["file_descriptor", "u32", 16]] },
    event: { size: 32, fields: [["userdata", "u64", 0], ["error", "u16", 8], ["type", "u8", 10], ["nbytes", "u64", 16],
                                ["flags", "u16", 24]] },
  };

  class Exit {
    constructor(status) { this.status = status; }
  }
  // A pointer or length that leaves the module's memory: the call fails
  // with FAULT, as a system refuses a bad address.
  class Fault {}

  const encoder = new TextEncoder();

  // Runs the compiled module with args (args[0] the program's name) in a
  // folder of files (a Map of name to Uint8Array, changed in place), stdin
  // the bytes of standard input, environment an object of its variables.
  // Gives the status and what the program wrote on standard output and
  // error.
  async function run(module, args, folder, stdin = new Uint8Array(0), environment = {}) {
    const argBytes = args.map((a) => encoder.encode(a + "\0"));
    const environBytes = Object.entries(environment).map(([k, v]) => encoder.encode(k + "=" + v + "\0"));
    let memory = null;

    // The module's memory, each access held to its size.
    const span = (at, length) => {
      if (!(at >= 0 && length >= 0 && at + length <= memory.buffer.byteLength)) throw new Fault();
      return new Uint8Array(memory.buffer, at, length);
    };
    const read = (record, at) => {
      const { size, fields } = RECORDS[record];
      const v = new DataView(span(at, size).buffer, at, size);
      const values = {};
      for (const [name, type, offset] of fields) {
        values[name] = type === "u64" ? v.getBigUint64(offset, true) : type === "u32" ? v.getUint32(offset, true)
          : type === "u16" ? v.getUint16(offset, true) : v.getUint8(offset);
      }
      return values;
    };
    // The record whole, its padding and the fields not given zero.
    const write = (record, at, values) => {
      const { size, fields } = RECORDS[record];
      span(at, size).fill(0);
      const v = new DataView(memory.buffer, at, size);
      for (const [name, type, offset] of fields) {
        const value = values[name] ?? 0;
        if (type === "u64") v.setBigUint64(offset, BigInt(value), true);
        else if (type === "u32") v.setUint32(offset, value, true);
        else if (type === "u16") v.setUint16(offset, value, true);
        else v.setUint8(offset, value);
      }
    };
    const putU32 = (at, value) => new DataView(memory.buffer).setUint32(span(at, 4).byteOffset, value, true);
    const putU64 = (at, value) => new DataView(memory.buffer).setBigUint64(span(at, 8).byteOffset, BigInt(value), true);
    const text = (at, length) => new TextDecoder().decode(span(at, length).slice());
    const ioVectors = (iovs, count) => Array.from({ length: count }, (_, i) => read("iovec", iovs + RECORDS.iovec.size * i));

    const inodes = new Map();  // name -> a number that stays while the file does
    let nextInode = FOLDER_INODE + 1;
    const inodeOf = (name) => {
      if (!inodes.has(name)) inodes.set(name, nextInode++);
      return inodes.get(name);
    };
    const folderStat = () => ({ dev: 1, ino: FOLDER_INODE, filetype: FILETYPE.DIRECTORY, nlink: 1 });
    const fileStat = (name) => ({ dev: 1, ino: inodeOf(name), filetype: FILETYPE.REGULAR, nlink: 1,
                                  size: folder.get(name).length });

    // The name in the folder that a path names, or null for one in another
    // folder, which the tools' single folder never holds.
    const nameOf = (path) => {
      let name = path;
      while (name.startsWith("./")) name = name.slice(2);
      if (name === "" || name === ".") return ".";
      return name.includes("/") ? null : name;
    };

    // The kinds of handle, each with the calls it takes: each gives a count
    // or a position, or an error number negated; a call that a kind does
    // not take fails with BADF (SPIPE for a seek).
    class Handle {
      read() { return -E.BADF; }
      write() { return -E.BADF; }
      seek() { return -E.SPIPE; }
      setSize() { return -E.BADF; }
      readdir() { return -E.BADF; }
      stat() { return { filetype: FILETYPE.UNKNOWN }; }
      filetype() { return this.stat().filetype; }
    }
    class StandardInput extends Handle {
      constructor() { super(); this.position = 0; }
      read(into) {
        const piece = stdin.subarray(this.position, this.position + into.length);
        into.set(piece);
        this.position += piece.length;
        return piece.length;
      }
      left() { return stdin.length - this.position; }
    }
    class StandardOutput extends Handle {
      constructor() { super(); this.chunks = []; }
      write(from) { this.chunks.push(from.slice()); return from.length; }
      bytes() {
        const all = new Uint8Array(this.chunks.reduce((n, c) => n + c.length, 0));
        let at = 0;
        for (const c of this.chunks) { all.set(c, at); at += c.length; }
        return all;
      }
    }
    // The preopened folder, and a listing of it (the folder opened as ".").
    class Folder extends Handle {
      stat() { return folderStat(); }
    }
    class Listing extends Folder {
      readdir(buffer, length, cookie) {
        const names = [".", "..", ...folder.keys()];
        const encoded = new Uint8Array(length);
        let filled = 0;
        for (let i = Number(cookie); i < names.length && filled < length; i++) {
          const name = encoder.encode(names[i]);
          const entry = new Uint8Array(RECORDS.dirent.size + name.length);
          const v = new DataView(entry.buffer);
          v.setBigUint64(0, BigInt(i + 1), true);  // d_next: the cookie of the next entry
          v.setBigUint64(8, BigInt(i < 2 ? FOLDER_INODE : inodeOf(names[i])), true);
          v.setUint32(16, name.length, true);
          v.setUint8(20, i < 2 ? FILETYPE.DIRECTORY : FILETYPE.REGULAR);
          entry.set(name, RECORDS.dirent.size);
          // The last entry cut short, as WASI has it: the buffer was full.
          const room = Math.min(entry.length, length - filled);
          encoded.set(entry.subarray(0, room), filled);
          filled += room;
        }
        span(buffer, filled).set(encoded.subarray(0, filled));
        return filled;
      }
    }
    class File extends Handle {
      constructor(name, readable, writable) {
        super();
        Object.assign(this, { name, readable, writable, position: 0 });
      }
      read(into) {
        if (!this.readable) return -E.BADF;
        const piece = folder.get(this.name).subarray(this.position, this.position + into.length);
        into.set(piece);
        this.position += piece.length;
        return piece.length;
      }
      write(from) {
        if (!this.writable) return -E.BADF;
        let file = folder.get(this.name);
        if (this.position + from.length > file.length) {
          const grown = new Uint8Array(this.position + from.length);
          grown.set(file);
          file = grown;
          folder.set(this.name, file);
        }
        file.set(from, this.position);
        this.position += from.length;
        return from.length;
      }
      seek(offset, whence) {
        const base = whence === WHENCE.SET ? 0 : whence === WHENCE.CUR ? this.position : folder.get(this.name).length;
        const position = base + Number(offset);
        if (position < 0 || whence > WHENCE.END) return -E.INVAL;
        this.position = position;
        return position;
      }
      setSize(size) {
        if (!this.writable) return -E.BADF;
        const old = folder.get(this.name), resized = new Uint8Array(Number(size));
        resized.set(old.subarray(0, Math.min(old.length, resized.length)));
        folder.set(this.name, resized);
        return 0;
      }
      stat() { return fileStat(this.name); }
    }

    const stdout = new StandardOutput(), stderr = new StandardOutput();
    const fds = new Map([[0, new StandardInput()], [1, stdout], [2, stderr], [FOLDER_FD, new Folder()]]);
    const handle = (fd) => fds.get(fd) ?? null;

    const putSizes = (strings, count, size) => {
      putU32(count, strings.length);
      putU32(size, strings.reduce((n, a) => n + a.length, 0));
      return 0;
    };
    const putStrings = (strings, pointers, buffer) => {
      let at = buffer;
      strings.forEach((a, i) => {
        putU32(pointers + 4 * i, at);
        span(at, a.length).set(a);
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
        write("prestat", at, { tag: PREOPENTYPE.DIR, pr_name_len: 1 });
        return 0;
      },
      fd_prestat_dir_name(fd, at, length) {
        if (fd !== FOLDER_FD || length < 1) return E.BADF;
        span(at, 1)[0] = ".".charCodeAt(0);
        return 0;
      },
      fd_fdstat_get(fd, at) {
        const h = handle(fd);
        if (!h) return E.BADF;
        write("fdstat", at, { fs_filetype: h.filetype(), fs_flags: 0, fs_rights_base: RIGHTS.ALL,
                              fs_rights_inheriting: RIGHTS.ALL });
        return 0;
      },
      fd_fdstat_set_flags(fd) { return handle(fd) ? 0 : E.BADF; },
      fd_filestat_get(fd, at) {
        const h = handle(fd);
        if (!h) return E.BADF;
        write("filestat", at, h.stat());
        return 0;
      },
      fd_filestat_set_size(fd, size) {
        const h = handle(fd);
        return h ? Math.abs(h.setSize(size)) : E.BADF;
      },
      fd_read(fd, iovs, count, done) {
        const h = handle(fd);
        if (!h) return E.BADF;
        let moved = 0;
        for (const { buf, buf_len } of ioVectors(iovs, count)) {
          const got = h.read(span(buf, buf_len));
          if (got < 0 && moved === 0) return -got;
          if (got < 0) break;
          moved += got;
          if (got < buf_len) break;
        }
        putU32(done, moved);
        return 0;
      },
      fd_write(fd, iovs, count, done) {
        const h = handle(fd);
        if (!h) return E.BADF;
        let moved = 0;
        for (const { buf, buf_len } of ioVectors(iovs, count)) {
          const put = h.write(span(buf, buf_len));
          if (put < 0 && moved === 0) return -put;
          if (put < 0) break;
          moved += put;
        }
        putU32(done, moved);
        return 0;
      },
      fd_seek(fd, offset, whence, at) {
        const h = handle(fd);
        if (!h) return E.BADF;
        const position = h.seek(offset, whence);
        if (position < 0) return -position;
        putU64(at, position);
        return 0;
      },
      fd_close(fd) {
        if (!fds.has(fd)) return E.BADF;
        fds.delete(fd);
        return 0;
      },
      fd_readdir(fd, buffer, length, cookie, used) {
        const h = handle(fd);
        if (!h) return E.BADF;
        const filled = h.readdir(buffer, length, cookie);
        if (filled < 0) return -filled;
        putU32(used, filled);
        return 0;
      },
      path_filestat_get(fd, flags, path, length, at) {
        // From the folder, or from a listing of it (as readdir looks up an
        // entry).
        if (!(handle(fd) instanceof Folder)) return E.BADF;
        const name = nameOf(text(path, length));
        if (name === "." || name === "..") write("filestat", at, folderStat());
        else if (name !== null && folder.has(name)) write("filestat", at, fileStat(name));
        else return E.NOENT;
        return 0;
      },
      path_open(fd, dirflags, path, length, oflags, rights, inheriting, fdflags, opened) {
        if (fd !== FOLDER_FD) return E.BADF;
        const name = nameOf(text(path, length));
        if (name === null) return E.NOENT;
        let made;
        if (name === ".") {
          made = new Listing();
        } else {
          if (oflags & OFLAGS.DIRECTORY) return E.NOTDIR;
          const exists = folder.has(name);
          if (exists && (oflags & OFLAGS.CREAT) && (oflags & OFLAGS.EXCL)) return E.EXIST;
          if (!exists && !(oflags & OFLAGS.CREAT)) return E.NOENT;
          if (!exists || (oflags & OFLAGS.TRUNC)) folder.set(name, new Uint8Array(0));
          made = new File(name, (rights & RIGHTS.FD_READ) !== 0n, (rights & RIGHTS.FD_WRITE) !== 0n);
        }
        const number = Math.max(...fds.keys()) + 1;
        putU32(opened, number);
        fds.set(number, made);
        return 0;
      },
      // Every wait is over at once: standard input is all in memory, and
      // nothing else is waited for.
      poll_oneoff(subscriptions, events, count, done) {
        for (let i = 0; i < count; i++) {
          const s = read("subscription", subscriptions + RECORDS.subscription.size * i);
          const e = { userdata: s.userdata, error: 0, type: s.tag };
          const h = s.tag === EVENTTYPE.FD_READ ? handle(s.file_descriptor) : null;
          if (h instanceof StandardInput) {
            e.nbytes = Math.max(0, h.left());
            if (h.left() <= 0) e.flags = EVENTRWFLAGS.FD_READWRITE_HANGUP;
          }
          write("event", events + RECORDS.event.size * i, e);
        }
        putU32(done, count);
        return 0;
      },
      proc_exit(status) { throw new Exit(status); },
    };
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      const call = calls[entry.name];
      imports[entry.name] = call ? (...given) => {
        try {
          return call(...given);
        } catch (e) {
          if (e instanceof Fault) return E.FAULT;
          throw e;
        }
      } : () => E.NOSYS;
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
    return { status, stdout: stdout.bytes(), stderr: stderr.bytes() };
  }

  return { run };
})();
