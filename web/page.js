// The page: the files a user picks or drops, each told apart by what it
// holds, and what the tools do with it, run here as the very programs of the
// other builds (their WebAssembly build, embedded in the page). Nothing
// leaves the page: the files live in this tab's memory only.
"use strict";

const Page = (() => {
  const modules = new Map();  // tool -> compiled module
  // What the tools define (sizes, geometry, code pages), put in the page
  // from their sources when it is built.
  const FACTS = JSON.parse(document.getElementById("facts").textContent);
  const CODE_PAGES = [...FACTS.codePages, "none"];
  const SRF_BYTES = FACTS.windowColumns * FACTS.windowRows / 8;
  const FONT_FILE_BYTES = FACTS.fontHeaderBytes + FACTS.glyphTableBytes;
  const SHEET_WIDTH = FACTS.glyphsAcross * FACTS.glyphWidth;
  const SHEET_HEIGHT = FACTS.glyphCount / FACTS.glyphsAcross * FACTS.glyphHeight;
  const GLYPH_BYTES = FACTS.glyphHeight;  // a row of 8 pixels is a byte
  // Far past any picture of these tools (the screen is 320 x 200); a larger
  // one is not drawn, and its header alone is read.
  const PICTURE_PIXELS_MAX = 4096 * 4096;

  async function load() {
    for (const element of document.querySelectorAll("script[type='application/wasm-base64']")) {
      const bytes = Uint8Array.from(atob(element.textContent.trim()), (c) => c.charCodeAt(0));
      modules.set(element.dataset.tool, await WebAssembly.compile(bytes));
    }
  }

  const latin1 = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join("");
  const utf8 = (bytes) => new TextDecoder().decode(bytes);
  const baseName = (name) => (name.lastIndexOf(".") > 0 ? name.slice(0, name.lastIndexOf(".")) : name);
  // A file's name as a filter's argument: never taken for an option.
  const argument = (name) => (name.startsWith("-") ? "./" + name : name);
  // The screen image as bitcrop takes it, base + ".raw" (TITLE.RAW stays as
  // it is, which bitcrop finds ignoring case), whatever the file was called.
  const screenBase = (name) => (/\.raw$/i.test(name) && name.length > 4 ? name.slice(0, -4) : baseName(name));
  const screenName = (name) => (/\.raw$/i.test(name) && name.length > 4 ? name : screenBase(name) + ".raw");

  // The header of a netpbm picture (P1 to P6) as its format, size, maxval and
  // where its pixels start, or null: fields apart by blanks and comments (#
  // to the end of a line), one blank after the last field of a raw picture.
  function pictureHeader(bytes) {
    if (bytes.length < 2 || bytes[0] !== 0x50 || bytes[1] < 0x31 || bytes[1] > 0x36) return null;
    const format = bytes[1] - 0x30;
    const bitmap = format === 1 || format === 4;
    let at = 2;
    const blank = (b) => b === 0x20 || (b >= 0x09 && b <= 0x0d);
    const skip = () => {
      while (at < bytes.length && (blank(bytes[at]) || bytes[at] === 0x23)) {
        if (bytes[at] === 0x23) {
          while (at < bytes.length && bytes[at] !== 0x0a && bytes[at] !== 0x0d) at++;
        } else {
          at++;
        }
      }
    };
    const field = () => {
      skip();
      const start = at;
      let value = 0;
      while (at < bytes.length && bytes[at] >= 0x30 && bytes[at] <= 0x39 && value < 1e9) value = value * 10 + bytes[at++] - 0x30;
      return at > start && value < 1e9 ? value : NaN;
    };
    const width = field(), height = field(), maxval = bitmap ? 1 : field();
    if (!(width > 0 && height > 0 && maxval > 0 && maxval < 65536)) return null;
    if (format >= 4) {
      if (at >= bytes.length || !blank(bytes[at])) return null;
      at++;
    }
    return { format, width, height, maxval, pixels: at };
  }

  // A netpbm picture as its size and pixels in RGBA, samples scaled from
  // its maxval to 255 (in a PBM picture 1 is black); null when it is not
  // one, is cut short or is too large to draw.
  function readPicture(bytes) {
    const header = pictureHeader(bytes);
    if (!header || header.width * header.height > PICTURE_PIXELS_MAX) return null;
    const { format, width, height, maxval } = header;
    const channels = format === 3 || format === 6 ? 3 : 1;
    const count = width * height * channels;
    const samples = new Uint16Array(count);
    let at = header.pixels;
    if (format === 4) {
      const row = Math.ceil(width / 8);
      if (bytes.length < at + row * height) return null;
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) samples[y * width + x] = (bytes[at + y * row + (x >> 3)] >> (7 - (x & 7))) & 1;
      }
    } else if (format >= 5) {
      const wide = maxval > 255;  // two bytes a sample, the high one first
      if (bytes.length < at + count * (wide ? 2 : 1)) return null;
      for (let i = 0; i < count; i++) samples[i] = wide ? bytes[at + 2 * i] << 8 | bytes[at + 2 * i + 1] : bytes[at + i];
    } else {
      const blank = (b) => b === 0x20 || (b >= 0x09 && b <= 0x0d);
      for (let i = 0; i < count; i++) {
        while (at < bytes.length && (blank(bytes[at]) || bytes[at] === 0x23)) {
          if (bytes[at] === 0x23) while (at < bytes.length && bytes[at] !== 0x0a) at++;
          else at++;
        }
        if (at >= bytes.length || bytes[at] < 0x30 || bytes[at] > 0x39) return null;
        let value = 0;
        // A plain PBM's pixels need no blanks between them.
        do value = value * 10 + bytes[at++] - 0x30; while (format !== 1 && at < bytes.length && bytes[at] >= 0x30 && bytes[at] <= 0x39);
        samples[i] = Math.min(value, maxval);
      }
    }
    const rgba = new Uint8ClampedArray(width * height * 4);
    for (let p = 0; p < width * height; p++) {
      for (let c = 0; c < 3; c++) {
        const sample = samples[p * channels + (channels === 3 ? c : 0)];
        rgba[p * 4 + c] = format === 1 || format === 4 ? (sample ? 0 : 255) : Math.round(sample * 255 / maxval);
      }
      rgba[p * 4 + 3] = 255;
    }
    return { width, height, rgba };
  }

  // The font of a glyph table, as the font tools make it with the code
  // page and the options chosen: a label, the tool and its arguments, the
  // file it writes on standard output.
  function fontAction(label, tool, suffix, { aspect = false, woff2 = false } = {}) {
    return (name, options) => ({
      label, tool, save: baseName(name) + suffix,
      args: ["-c", options.codePage, ...(options.nine ? ["--nine"] : []), ...(aspect && options.aspect ? ["--aspect"] : []),
             ...(woff2 ? ["--woff2"] : []), argument(name)],
    });
  }

  // Each action is made for the file's name and the options chosen: a
  // label, the tool and its arguments, the name the file takes in the tool's
  // folder when it is not its own (as); the file it writes (writes: by name;
  // save: its standard output, under that name), whether it is drawn
  // (draw, or then: the tool that draws what it wrote), whether its
  // console text is what it says (console), whether its table gets a card
  // of its own (card), or the text it draws in the table's glyphs (text).
  const RUN_BITCROP = (name) => ({ label: "Run bitcrop", tool: "bitcrop", args: [screenBase(name)],
                                   as: screenName(name), writes: screenBase(name) + ".srf", console: true });
  const RUN_FONTGRAB = (name) => ({ label: "Run fontgrab", tool: "fontgrab", args: [name], writes: "FONT.BIN",
                                    console: true });
  const BACK_TO_SRF = (name) => ({ label: "Back to an SRF bitmap", tool: "pbmtosrf", args: [argument(name)],
                                   save: baseName(name) + ".srf" });
  const BACK_TO_TABLE = (name) => ({ label: "Back to a glyph table", tool: "pbmtofont", args: [argument(name)],
                                     save: baseName(name) + ".bin" });
  const TABLE_OF_FONT = (tool) => (name, options) => ({
    label: "The glyph table", tool, args: ["-c", options.codePage, argument(name)],
    save: baseName(name.replace(/\.gz$/i, "")) + ".bin", card: true,
  });

  // What each kind of file is called and what the tools offer for it, with
  // the options it takes.
  const KINDS = {
    screen: {
      shown: "a screen image", controls: ["outline"],
      actions: [RUN_BITCROP,
        (name, options) => ({ label: "The screen in colour", tool: "screentoppm",
                              args: [...(options.outline ? ["-w"] : []), argument(name)], save: baseName(name) + ".ppm",
                              draw: true }),
        (name) => ({ label: "The window", tool: "bitcrop", args: [screenBase(name)], as: screenName(name),
                     writes: screenBase(name) + ".srf", then: "srftopbm", draw: true, console: true }),
        RUN_FONTGRAB],
    },
    srf: {
      shown: "an SRF bitmap",
      actions: [(name) => ({ label: "Draw the window", tool: "srftopbm", args: [argument(name)], save: baseName(name) + ".pbm",
                             draw: true }), RUN_BITCROP, RUN_FONTGRAB],
    },
    table: {
      shown: "a glyph table", controls: ["codePage", "nine", "aspect", "text"],
      actions: [
        (name) => ({ label: "Draw the glyph sheet", tool: "fonttopbm", args: [argument(name)], save: baseName(name) + ".pbm",
                     draw: true }),
        // The text typed, each character the glyph its code page gives it (as
        // the font tools map them, read off fonttobdf's font).
        (name, options) => ({ label: "Draw the text", tool: "fonttobdf", args: ["-c", options.codePage, argument(name)],
                              text: options.text }),
        fontAction("Console font (PSF)", "fonttopsf", ".psf"),
        fontAction("X font (BDF)", "fonttobdf", ".bdf"),
        fontAction("Bitmap font (OTB)", "fonttootb", ".otb"),
        fontAction("TrueType font (TTF)", "fonttottf", ".ttf", { aspect: true }),
        fontAction("Web font (WOFF2)", "fonttottf", ".woff2", { aspect: true, woff2: true }),
        RUN_BITCROP, RUN_FONTGRAB],
    },
    fontFile: { shown: "a GLYPHKIT font file", actions: [RUN_FONTGRAB, RUN_BITCROP] },
    window: { shown: "a window (PBM picture)", actions: [BACK_TO_SRF, RUN_BITCROP, RUN_FONTGRAB] },
    sheet: { shown: "a glyph sheet (PBM picture)", actions: [BACK_TO_TABLE, RUN_BITCROP, RUN_FONTGRAB] },
    picture: { shown: "a PBM picture", actions: [BACK_TO_SRF, BACK_TO_TABLE, RUN_BITCROP, RUN_FONTGRAB] },
    consoleFont: { shown: "a console font (PSF)", controls: ["codePage"], actions: [TABLE_OF_FONT("psftofont")] },
    xFont: { shown: "an X font (BDF)", controls: ["codePage"], actions: [TABLE_OF_FONT("bdftofont")] },
    unknown: { shown: "a file these tools do not know", actions: [RUN_BITCROP, RUN_FONTGRAB] },
  };

  // What a file is, by its first bytes and its size: a key of KINDS.
  function kindOf(name, bytes) {
    const start = latin1(bytes.subarray(0, 10));
    const gzip = start.startsWith("\x1f\x8b");
    // A font to bring back into a glyph table: PSF (Debian ships it
    // gzip-compressed) or BDF; its reader says what is wrong with one.
    if (start === "STARTFONT " || (gzip && /\.bdf\.gz$/i.test(name))) return "xFont";
    if (start.startsWith("\x36\x04") || start.startsWith("\x72\xb5\x4a\x86") || gzip) return "consoleFont";
    const header = /^P[14]/.test(start) ? pictureHeader(bytes) : null;
    if (header) {
      if (header.width === SHEET_WIDTH && header.height === SHEET_HEIGHT) return "sheet";
      if (header.width === FACTS.windowColumns && header.height === FACTS.windowRows) return "window";
      return "picture";
    }
    if (bytes.length === SRF_BYTES) return "srf";
    if (bytes.length === FACTS.glyphTableBytes) return "table";
    if (bytes.length >= FACTS.screenBytes) return "screen";
    // A picture whose header is broken: pbmtosrf says what is wrong.
    if (/^P[14]/.test(start)) return "picture";
    if (bytes.length >= FONT_FILE_BYTES) return "fontFile";
    return "unknown";
  }

  // text in the glyph table's glyphs, at the positions that the BDF font of
  // the table lists for its characters; a character it lacks is drawn as a
  // question mark.
  function drawnText(text, bdf, table) {
    const positions = new Map();
    let position = 0;
    for (const line of latin1(bdf).split("\n")) {
      if (line.startsWith("ENCODING ")) positions.set(Number(line.slice(9)), position++);
    }
    const characters = [...text];
    const { glyphWidth, glyphHeight } = FACTS;
    const width = Math.max(1, characters.length) * glyphWidth;
    const rgba = new Uint8ClampedArray(width * glyphHeight * 4).fill(255);
    characters.forEach((c, i) => {
      const glyph = positions.get(c.codePointAt(0)) ?? positions.get(0x3F) ?? 0;
      for (let row = 0; row < glyphHeight; row++) {
        for (let x = 0; x < glyphWidth; x++) {
          if (table[glyph * GLYPH_BYTES + row] & (0x80 >> x)) {
            rgba.set([0, 0, 0, 255], (row * width + i * glyphWidth + x) * 4);
          }
        }
      }
    });
    return { width, height: glyphHeight, rgba };
  }

  function link(bytes, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = name;
    a.textContent = "Save " + name;
    a.className = "save";
    return a;
  }

  function canvasOf(picture, label) {
    const canvas = document.createElement("canvas");
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.setAttribute("role", "img");
    canvas.setAttribute("aria-label", label);
    canvas.getContext("2d").putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
    return canvas;
  }

  // Runs the action's tool on the file, alone in a folder of its own; gives
  // the tool's result and the file it made (null when it made none).
  async function run(action, name, bytes) {
    const folder = new Map([[action.as ?? name, bytes.slice()]]);
    const result = await Wasi.run(modules.get(action.tool), [action.tool, ...action.args], folder);
    let made = null;
    if (result.status === 0 && action.writes && folder.has(action.writes)) {
      made = { name: action.writes, bytes: folder.get(action.writes) };
    } else if (result.status === 0 && action.save) {
      made = { name: action.save, bytes: result.stdout };
    }
    return { result, made };
  }

  // What the tool said (its console text, or its messages) and its status.
  function describe(action, result) {
    const said = document.createElement("pre");
    said.className = action.console ? "console" : "errors";
    said.textContent = utf8(action.console ? result.stdout : result.stderr);
    const status = document.createElement("p");
    status.className = "status";
    status.textContent = "Exit status " + result.status;
    return [said, status];
  }

  // The drawing of what the action made, with the file it was drawn as
  // when another tool drew it; none when it is not a picture.
  async function drawing(action, made) {
    if (action.then) {
      const drawn = await Wasi.run(modules.get(action.then), [action.then, argument(made.name)],
                                   new Map([[made.name, made.bytes]]));
      const picture = drawn.status === 0 ? readPicture(drawn.stdout) : null;
      return picture ? [canvasOf(picture, action.label), link(drawn.stdout, baseName(made.name) + ".pbm")] : [];
    }
    const picture = action.draw ? readPicture(made.bytes) : null;
    return picture ? [canvasOf(picture, action.label)] : [];
  }

  // Runs one action on the file and shows what it gave in out.
  async function perform(action, name, bytes, out) {
    out.replaceChildren();
    const { result, made } = await run(action, name, bytes);
    out.append(...describe(action, result));
    if (action.text !== undefined) {
      if (result.status === 0) out.append(canvasOf(drawnText(action.text, result.stdout, bytes), action.label));
      return;
    }
    if (made === null) return;
    out.append(...await drawing(action, made), link(made.bytes, made.name));
    if (action.card) show(made.name, made.bytes);
  }

  // A control of the card, labelled: a select of the code pages, a
  // checkbox or a text field.
  function control(card, type, text, extra = {}) {
    const id = "o" + Math.random().toString(36).slice(2);
    const label = document.createElement("label");
    label.htmlFor = id;
    label.textContent = text;
    const input = Object.assign(document.createElement(type === "select" ? "select" : "input"), { id, ...extra });
    if (type === "checkbox" || type === "text") input.type = type;
    if (type === "select") {
      for (const page of CODE_PAGES) input.append(new Option(page === "none" ? "none (symbols)" : page, page));
    }
    // The two stay on one line, however narrow the screen.
    const pair = document.createElement("span");
    pair.className = "control";
    pair.append(type === "checkbox" ? input : label, type === "checkbox" ? label : input);
    card.append(pair);
    return input;
  }

  // The options a kind of file may take, each a control and how its value
  // is read.
  const CONTROLS = {
    codePage: (card) => { const c = control(card, "select", "Code page"); return () => c.value; },
    nine: (card) => { const c = control(card, "checkbox", "9-pixel cells (--nine)"); return () => c.checked; },
    aspect: (card) => { const c = control(card, "checkbox", "the monitor's pixels (--aspect)"); return () => c.checked; },
    outline: (card) => { const c = control(card, "checkbox", "outline the window (-w)"); return () => c.checked; },
    text: (card) => { const c = control(card, "text", "Text to draw", { value: "\"Box\" 100%" }); return () => c.value; },
  };

  // A card for the file: what it is, its options and its actions.
  function show(name, bytes) {
    const card = document.createElement("section");
    card.className = "file";
    card.dataset.name = name;
    const kind = KINDS[kindOf(name, bytes)];
    const heading = document.createElement("h2");
    heading.textContent = name + ": " + kind.shown + ", " + bytes.length + " bytes";
    const controls = document.createElement("div");
    controls.className = "options";
    card.append(heading, controls);
    const readers = Object.fromEntries((kind.controls ?? []).map((key) => [key, CONTROLS[key](controls)]));
    const chosen = () => ({ codePage: FACTS.codePages[0], ...Object.fromEntries(
      Object.entries(readers).map(([key, read]) => [key, read()])) });
    const buttons = document.createElement("div");
    buttons.className = "actions";
    const out = document.createElement("div");
    out.className = "result";
    out.setAttribute("aria-live", "polite");
    // The options are read when a button is pressed; the labels stay.
    kind.actions.forEach((make, index) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = make(name, chosen()).label;
      button.dataset.action = index;
      button.addEventListener("click", async () => {
        card.dataset.busy = "1";
        const started = performance.now();
        await perform(make(name, chosen()), name, bytes, out);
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

  let loaded = null;  // the programs' compiling, which a file chosen early waits for

  async function showFiles(files) {
    const chosen = [...files];
    await loaded;
    for (const file of chosen) show(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  async function start() {
    loaded = load();
    const picker = document.getElementById("files");
    picker.addEventListener("change", () => showFiles(picker.files));
    const drop = document.getElementById("drop");
    drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (e) => {
      e.preventDefault();
      drop.classList.remove("over");
      showFiles(e.dataTransfer.files);
    });
    drop.addEventListener("keydown", (e) => { if (e.key === "Enter" || e.key === " ") picker.click(); });
    await loaded;
    document.body.dataset.ready = "1";
  }

  return { start, run: (tool, args, folder, stdin) => Wasi.run(modules.get(tool), [tool, ...args], folder, stdin) };
})();

Page.start();
