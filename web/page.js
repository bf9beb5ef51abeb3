// The page: the files a user picks or drops, each told apart by what it
// holds, and what the tools do with it, run here as the very programs of the
// other builds (their WebAssembly build, embedded in the page). Nothing
// leaves the page: the files live in this tab's memory only.
"use strict";

const Page = (() => {
  const modules = new Map();  // tool -> compiled module
  // The tools' own list, put in the page when it is built.
  const CODE_PAGES = [...JSON.parse(document.getElementById("facts").textContent).codePages, "none"];
  const SCREEN_BYTES = 64000, SRF_BYTES = 1700, TABLE_BYTES = 4096, FONT_FILE_BYTES = 18 + 4096;

  async function load() {
    for (const element of document.querySelectorAll("script[type='application/wasm-base64']")) {
      const bytes = Uint8Array.from(atob(element.textContent.trim()), (c) => c.charCodeAt(0));
      modules.set(element.dataset.tool, await WebAssembly.compile(bytes));
    }
  }

  const latin1 = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join("");
  const baseName = (name) => (name.lastIndexOf(".") > 0 ? name.slice(0, name.lastIndexOf(".")) : name);

  // A PBM or PPM picture's size and pixels as RGBA, or null.
  function decodePicture(bytes) {
    const text = latin1(bytes.subarray(0, 64));
    const header = /^(P[146])\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s(?:(\d+)\s)?/.exec(text);
    if (!header) return null;
    const [whole, magic, w, h] = header;
    const width = Number(w), height = Number(h);
    const rgba = new Uint8ClampedArray(width * height * 4);
    const data = bytes.subarray(whole.length);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        let r, g, b;
        if (magic === "P6") {
          const at = (y * width + x) * 3;
          [r, g, b] = [data[at], data[at + 1], data[at + 2]];
        } else if (magic === "P4") {
          const ink = (data[y * Math.ceil(width / 8) + (x >> 3)] >> (7 - (x & 7))) & 1;
          r = g = b = ink ? 0 : 255;
        } else {
          return null;
        }
        rgba.set([r, g, b, 255], (y * width + x) * 4);
      }
    }
    return { width, height, rgba };
  }

  // What a file is, by its size and first bytes, and what the tools offer
  // for it.
  function kindOf(name, bytes) {
    const magic = latin1(bytes.subarray(0, 2));
    // A font to bring back into a glyph table: PSF (Debian ships it
    // gzip-compressed) or BDF; the reader says what is wrong with one.
    const gzip = magic === "\x1f\x8b";
    if (latin1(bytes.subarray(0, 10)) === "STARTFONT " || (gzip && /\.bdf\.gz$/i.test(name))) return "an X font (BDF)";
    if (magic === "\x36\x04" || latin1(bytes.subarray(0, 4)) === "\x72\xb5\x4a\x86" || gzip) {
      return "a console font (PSF)";
    }
    if (magic === "P1" || magic === "P4") {
      const picture = decodePicture(bytes);
      if (picture && picture.width === 128 && picture.height === 256) return "a glyph sheet (PBM picture)";
      if (picture && picture.width === 160 && picture.height === 85) return "a window (PBM picture)";
      return "a PBM picture";
    }
    if (bytes.length === SRF_BYTES) return "an SRF bitmap";
    if (bytes.length === TABLE_BYTES) return "a glyph table";
    if (bytes.length >= SCREEN_BYTES) return "a screen image";
    if (bytes.length >= FONT_FILE_BYTES) return "a GLYPHKIT font file";
    return "a file these tools do not know";
  }

  // The actions of a kind: each a label, the tool, its arguments for the
  // file's name, the file it writes (null: standard output, named), and
  // whether the result is drawn.
  function actionsOf(kind, name, options) {
    const base = baseName(name);
    const font = ["-c", options.codePage, ...(options.nine ? ["--nine"] : [])];
    const fontActions = [
      { label: "Draw the glyph sheet", tool: "fonttopbm", args: [name], save: base + ".pbm", draw: true },
      // The text typed, each character the glyph its code page gives it (as
      // the font tools map them, read off fonttobdf's font).
      { label: "Draw the text", tool: "fonttobdf", args: ["-c", options.codePage, name], text: options.text },
      { label: "Console font (PSF)", tool: "fonttopsf", args: [...font, name], save: base + ".psf" },
      { label: "X font (BDF)", tool: "fonttobdf", args: [...font, name], save: base + ".bdf" },
      { label: "Bitmap font (OTB)", tool: "fonttootb", args: [...font, name], save: base + ".otb" },
      { label: "TrueType font (TTF)", tool: "fonttottf",
        args: [...font, ...(options.aspect ? ["--aspect"] : []), name], save: base + ".ttf" },
      { label: "Web font (WOFF2)", tool: "fonttottf",
        args: [...font, ...(options.aspect ? ["--aspect"] : []), "--woff2", name], save: base + ".woff2" },
    ];
    const always = [
      { label: "Run bitcrop", tool: "bitcrop", args: [base], writes: base + ".srf", console: true },
      { label: "Run fontgrab", tool: "fontgrab", args: [name], writes: "FONT.BIN", console: true },
    ];
    // The table made of a font gets a card of its own, with every font
    // that a table gives.
    const tableName = baseName(name.replace(/\.gz$/i, "")) + ".bin";
    switch (kind) {
      case "a console font (PSF)":
        return [{ label: "The glyph table", tool: "psftofont", args: ["-c", options.codePage, name], save: tableName,
                  card: true }];
      case "an X font (BDF)":
        return [{ label: "The glyph table", tool: "bdftofont", args: ["-c", options.codePage, name], save: tableName,
                  card: true }];
      case "a screen image":
        return [always[0],
          { label: "The screen in colour", tool: "screentoppm", args: [...(options.window ? ["-w"] : []), name],
            save: base + ".ppm", draw: true },
          { label: "The window", tool: "bitcrop", args: [base], writes: base + ".srf", then: "srftopbm", draw: true,
            console: true }, always[1]];
      case "an SRF bitmap":
        return [{ label: "Draw the window", tool: "srftopbm", args: [name], save: base + ".pbm", draw: true }, ...always];
      case "a glyph table":
        return [...fontActions, ...always];
      case "a GLYPHKIT font file":
        return [always[1], ...always.slice(0, 1)];
      case "a window (PBM picture)":
        return [{ label: "Back to an SRF bitmap", tool: "pbmtosrf", args: [name], save: base + ".srf" }, ...always];
      case "a glyph sheet (PBM picture)":
        return [{ label: "Back to a glyph table", tool: "pbmtofont", args: [name], save: base + ".bin" }, ...always];
      case "a PBM picture":
        return [{ label: "Back to an SRF bitmap", tool: "pbmtosrf", args: [name], save: base + ".srf" },
          { label: "Back to a glyph table", tool: "pbmtofont", args: [name], save: base + ".bin" }, ...always];
      default:
        return always;
    }
  }

  // text in the glyph table's 8 x 16 glyphs, at the positions that the BDF
  // font of the table lists for its characters; a character it lacks is
  // drawn as a question mark.
  function drawnText(text, bdf, table) {
    const positions = new Map();
    let position = 0;
    for (const line of latin1(bdf).split("\n")) {
      if (line.startsWith("ENCODING ")) positions.set(Number(line.slice(9)), position++);
    }
    const characters = [...text];
    const width = Math.max(1, characters.length) * 8, rgba = new Uint8ClampedArray(width * 16 * 4).fill(255);
    characters.forEach((c, i) => {
      const glyph = positions.get(c.codePointAt(0)) ?? positions.get(0x3F) ?? 0;
      for (let row = 0; row < 16; row++) {
        for (let x = 0; x < 8; x++) {
          if (table[glyph * 16 + row] & (0x80 >> x)) rgba.set([0, 0, 0, 255], (row * width + i * 8 + x) * 4);
        }
      }
    });
    return { width, height: 16, rgba };
  }

  function link(bytes, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = name;
    a.textContent = "Save " + name;
    a.className = "save";
    return a;
  }

  function draw(picture, label) {
    const canvas = document.createElement("canvas");
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.setAttribute("role", "img");
    canvas.setAttribute("aria-label", label);
    canvas.getContext("2d").putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
    return canvas;
  }

  // Runs one action on the file and shows what it gave in out.
  async function perform(action, name, bytes, out) {
    out.replaceChildren();
    const folder = new Map([[name, bytes.slice()]]);
    const result = await Wasi.run(modules.get(action.tool), [action.tool, ...action.args], folder);
    const said = document.createElement("pre");
    said.className = action.console ? "console" : "errors";
    said.textContent = latin1(action.console ? result.stdout : result.stderr);
    const status = document.createElement("p");
    status.className = "status";
    status.textContent = "Exit status " + result.status;
    out.append(said, status);
    if (action.text !== undefined) {
      if (result.status === 0) out.append(draw(drawnText(action.text, result.stdout, bytes), action.label));
      return;
    }
    let made = null, madeName = null;
    if (action.writes && result.status === 0 && folder.has(action.writes)) {
      made = folder.get(action.writes);
      madeName = action.writes;
    } else if (action.save && result.status === 0) {
      made = result.stdout;
      madeName = action.save;
    }
    if (made === null) return;
    if (action.then) {
      const next = new Map([[madeName, made]]);
      const drawn = await Wasi.run(modules.get(action.then), [action.then, madeName], next);
      if (drawn.status === 0) {
        out.append(draw(decodePicture(drawn.stdout), action.label), link(drawn.stdout, baseName(madeName) + ".pbm"));
      }
    } else if (action.draw) {
      out.append(draw(decodePicture(made), action.label));
    }
    out.append(link(made, madeName));
    if (action.card) show(madeName, made);
  }

  function option(card, kind, text, extra = {}) {
    const id = "o" + Math.random().toString(36).slice(2);
    const label = document.createElement("label");
    label.htmlFor = id;
    label.textContent = text;
    const input = Object.assign(document.createElement(kind === "select" ? "select" : "input"), { id, ...extra });
    if (kind === "checkbox" || kind === "text") input.type = kind;
    if (kind === "select") {
      for (const page of CODE_PAGES) input.append(new Option(page === "none" ? "none (symbols)" : page, page));
    }
    card.append(input.type === "checkbox" ? input : label, input.type === "checkbox" ? label : input);
    return input;
  }

  function show(name, bytes) {
    const card = document.createElement("section");
    card.className = "file";
    card.dataset.name = name;
    const kind = kindOf(name, bytes);
    const heading = document.createElement("h2");
    heading.textContent = name + ": " + kind + ", " + bytes.length + " bytes";
    card.append(heading);
    const options = document.createElement("div");
    options.className = "options";
    card.append(options);
    const font = kind === "a console font (PSF)" || kind === "an X font (BDF)";
    const codePage = kind === "a glyph table" || font ? option(options, "select", "Code page") : null;
    const nine = kind === "a glyph table" ? option(options, "checkbox", "9-pixel cells (--nine)") : null;
    const aspect = kind === "a glyph table" ? option(options, "checkbox", "the monitor's pixels (--aspect)") : null;
    const window_ = kind === "a screen image" ? option(options, "checkbox", "outline the window (-w)") : null;
    const text = kind === "a glyph table" ? option(options, "text", "Text to draw", { value: "\"Box\" 100%" }) : null;
    const buttons = document.createElement("div");
    buttons.className = "actions";
    const out = document.createElement("div");
    out.className = "result";
    out.setAttribute("aria-live", "polite");
    const current = () => ({ codePage: codePage ? codePage.value : "437", nine: nine?.checked, aspect: aspect?.checked,
                             window: window_?.checked, text: text?.value });
    // The options are read when a button is pressed; the labels stay.
    actionsOf(kind, name, current()).forEach((action, index) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = action.label;
      button.dataset.action = index;
      button.addEventListener("click", async () => {
        card.dataset.busy = "1";
        const started = performance.now();
        await perform(actionsOf(kind, name, current())[index], name, bytes, out);
        // From the press to the result on the page, for the benchmark.
        card.dataset.milliseconds = String(performance.now() - started);
        delete card.dataset.busy;
        card.dataset.done = String(Number(card.dataset.done || 0) + 1);
      });
      buttons.append(button);
    });
    card.append(buttons, out);
    document.getElementById("results").prepend(card);
  }

  async function take(files) {
    for (const file of files) show(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  async function start() {
    await load();
    const picker = document.getElementById("files");
    picker.addEventListener("change", () => take(picker.files));
    const drop = document.getElementById("drop");
    drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (e) => {
      e.preventDefault();
      drop.classList.remove("over");
      take(e.dataTransfer.files);
    });
    drop.addEventListener("keydown", (e) => { if (e.key === "Enter" || e.key === " ") picker.click(); });
    document.body.dataset.ready = "1";
  }

  return { start, run: (tool, args, folder, stdin) => Wasi.run(modules.get(tool), [tool, ...args], folder, stdin) };
})();

Page.start();
