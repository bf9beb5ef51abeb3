// The page: the files a user picks or drops, each told apart by what it
// holds, and what the tools do with it, run here as the very programs of the
// other builds (their WebAssembly build, embedded in the page). Nothing
// leaves the page: the files live in this tab's memory only.
"use strict";

const Page = (() => {
  const modules = new Map();  // tool -> compiled module
  // What the tools define (sizes, geometry, code pages, what each exit code
  // means, the version), put in the page from their sources when it is built.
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
  const ZOOMS = ["1", "2", "3", "4", "fit"];
  const DEFAULT_ZOOM = "2";  // the tools' pictures are small: a window is 160 pixels wide

  // Each tool's module, gzip-compressed in the page, expanded by the
  // browser and compiled.
  async function load() {
    for (const script of document.querySelectorAll("script[type='application/wasm-gzip-base64']")) {
      const packed = Uint8Array.from(atob(script.textContent.trim()), (c) => c.charCodeAt(0));
      const expanded = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
      modules.set(script.dataset.tool, await WebAssembly.compile(await new Response(expanded).arrayBuffer()));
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
  const element = (tag, className, text) => {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };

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
  // folder when it is not its own (as) and other files it reads (extra); the
  // file it writes (writes: by name; save: its standard output, under that
  // name), whether it is drawn (draw, or then: the tool that draws what it
  // wrote), whether its console text is what it says (console), whether its
  // table gets a card of its own (card), or the text it draws in the table's
  // glyphs (text).
  // Why a window looks as it does.
  const INK = "Ink black on white, as a PBM picture draws it; the screen showed it lit on a dark background.";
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
  const SCREEN_IN_COLOUR = (name, options) => {
    const palette = options.palette ?? null;
    return {
      label: "The screen in colour", tool: "screentoppm", save: baseName(name) + ".ppm", draw: true,
      args: [...(palette ? ["-p", argument(palette.name), ...(options.eight ? ["--eight"] : [])] : []),
             ...(options.outline ? ["-w"] : []), argument(name)],
      extra: palette ? [[palette.name, palette.bytes]] : [],
    };
  };

  // What each kind of file is called, what it is in plain words, and what
  // the tools offer for it, with the options it takes.
  const KINDS = {
    screen: {
      shown: "a screen image", controls: ["outline", "palette", "eight"],
      about: "The picture of a whole 320 × 200 screen, one byte a pixel (each byte a colour of the palette): " +
             "bitcrop cuts its 160 × 85 window into an SRF bitmap.",
      actions: [RUN_BITCROP, SCREEN_IN_COLOUR,
        (name) => ({ label: "The window", tool: "bitcrop", args: [screenBase(name)], as: screenName(name),
                     writes: screenBase(name) + ".srf", then: "srftopbm", draw: true, console: true, note: INK })],
    },
    srf: {
      shown: "an SRF bitmap",
      about: "The 160 × 85 window that bitcrop cuts, one bit a pixel (1700 bytes).",
      actions: [(name) => ({ label: "Draw the window", tool: "srftopbm", args: [argument(name)], save: baseName(name) + ".pbm",
                             draw: true, note: INK })],
    },
    table: {
      shown: "a glyph table", controls: ["codePage", "nine", "aspect", "text"],
      about: "The 256 characters of a DOS font, 8 × 16 pixels each (4096 bytes, as fontgrab writes FONT.BIN); " +
             "the code page says which character each of its positions is.",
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
        fontAction("Web font (WOFF2)", "fonttottf", ".woff2", { aspect: true, woff2: true })],
    },
    fontFile: {
      shown: "a GLYPHKIT font file",
      about: "A font editor's file: fontgrab copies the 4096-byte glyph table after its 18-byte header into FONT.BIN.",
      actions: [RUN_FONTGRAB],
    },
    window: {
      shown: "a window (PBM picture)", about: "A 160 × 85 picture, as srftopbm draws an SRF bitmap.", actions: [BACK_TO_SRF],
    },
    sheet: {
      shown: "a glyph sheet (PBM picture)", about: "A 128 × 256 picture of 256 glyphs, as fonttopbm draws a glyph table.",
      actions: [BACK_TO_TABLE],
    },
    picture: {
      shown: "a PBM picture",
      about: "A black and white picture: a window is 160 × 85, a glyph sheet 128 × 256.",
      actions: [BACK_TO_SRF, BACK_TO_TABLE],
    },
    consoleFont: {
      shown: "a console font (PSF)", controls: ["codePage"],
      about: "A Linux console font: psftofont makes a glyph table of its 8 × 16 glyphs for a DOS code page.",
      actions: [TABLE_OF_FONT("psftofont")],
    },
    xFont: {
      shown: "an X font (BDF)", controls: ["codePage"],
      about: "An X or FontForge font: bdftofont makes a glyph table of its 8 × 16 glyphs for a DOS code page.",
      actions: [TABLE_OF_FONT("bdftofont")],
    },
    unknown: {
      shown: "a file these tools do not know",
      about: "It is none of the files they take: a screen image (64000 bytes or more, name.raw), an SRF bitmap " +
             "(1700 bytes), a GLYPHKIT font file (4114 bytes or more), a glyph table (4096 bytes), a PBM picture, " +
             "a console font (PSF) or an X font (BDF). Any tool can still be run on it below.",
      actions: [],
    },
  };
  // Every action of every kind once, for the odd file: "other tools".
  const EVERY_ACTION = [...new Set([RUN_BITCROP, RUN_FONTGRAB, ...Object.values(KINDS).flatMap((kind) => kind.actions)])];

  // What a file is, by its first bytes, its size and its name: a key of KINDS.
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
    // A screen image by its name, however short: bitcrop says what it lacks.
    if (/\.raw$/i.test(name)) return "screen";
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

  // A link that saves bytes under name; the page's "Save all" gathers them.
  function link(bytes, name) {
    const a = element("a", "save", "Save " + name);
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = name;
    saved.set(a, bytes);
    return a;
  }
  const saved = new Map();  // each save link on the page -> its bytes

  // A picture, drawn with sharp pixels at the size chosen beside it.
  function figureOf(picture, label, note) {
    const canvas = element("canvas");
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.setAttribute("role", "img");
    canvas.setAttribute("aria-label", label);
    canvas.getContext("2d").putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
    const figure = element("figure", "picture");
    const id = "z" + Math.random().toString(36).slice(2);
    const size = element("label", "", "Size");
    size.htmlFor = id;
    const zoom = Object.assign(element("select", "zoom"), { id });
    for (const z of ZOOMS) zoom.append(new Option(z === "fit" ? "fit the width" : z + "×", z));
    const apply = () => { canvas.style.width = zoom.value === "fit" ? "100%" : picture.width * Number(zoom.value) + "px"; };
    zoom.value = DEFAULT_ZOOM;
    zoom.addEventListener("change", apply);
    apply();
    const choice = element("span", "control");
    choice.append(size, zoom);
    figure.append(canvas, choice);
    if (note) figure.append(element("figcaption", "", note));
    return figure;
  }

  // Runs the action's tool on the file, alone in a folder of its own; gives
  // the tool's result and the file it made (null when it made none).
  async function run(action, name, bytes) {
    const folder = new Map([[action.as ?? name, bytes.slice()], ...(action.extra ?? [])]);
    const result = await Wasi.run(modules.get(action.tool), [action.tool, ...action.args], folder);
    let made = null;
    if (result.status === 0 && action.writes && folder.has(action.writes)) {
      made = { name: action.writes, bytes: folder.get(action.writes) };
    } else if (result.status === 0 && action.save) {
      made = { name: action.save, bytes: result.stdout };
    }
    return { result, made };
  }

  // What happened, in words: the file made, or what the failure means.
  function words(action, result, made) {
    const messages = utf8(result.stderr).trim();
    if (result.status === 0) {
      const wrote = made ? (action.console ? "Wrote " : "Made ") + made.name + ", " + made.bytes.length + " bytes." : "Done.";
      return messages ? wrote + " " + action.tool + " notes: " + messages.replace(/^[a-z]+: /, "") : wrote;
    }
    if (!action.console) {
      return "Refused: " + (messages.replace(/^[a-z]+: /, "") || "exit status " + result.status) + ".";
    }
    const code = FACTS.codes[String(result.status)];
    if (!code) return "Failed with code " + result.status + ".";
    return "Failed with code " + result.status + ": " + code.meaning + "." + (code.todo ? " What to do: " + code.todo + "." : "");
  }

  // What the tool said (its console text, or its messages) and its status.
  function describe(action, result) {
    const text = utf8(action.console ? result.stdout : result.stderr);
    const said = element("pre", action.console ? "console" : "errors", text);
    const shown = [];
    if (text) shown.push(element("p", "said", action.console ? action.tool + "'s console text:" : action.tool + "'s messages:"));
    shown.push(said, element("p", "status", "Exit status " + result.status));
    return shown;
  }

  // The drawing of what the action made, with the file it was drawn as
  // when another tool drew it; none when it is not a picture.
  async function drawing(action, made) {
    if (action.then) {
      const drawn = await Wasi.run(modules.get(action.then), [action.then, argument(made.name)],
                                   new Map([[made.name, made.bytes]]));
      const picture = drawn.status === 0 ? readPicture(drawn.stdout) : null;
      return picture ? [figureOf(picture, action.label, action.note), link(drawn.stdout, baseName(made.name) + ".pbm")] : [];
    }
    const picture = action.draw ? readPicture(made.bytes) : null;
    return picture ? [figureOf(picture, action.label, action.note)] : [];
  }

  // Runs one action on the file and adds what it gave to the card's results,
  // newest first.
  async function perform(action, name, bytes, results) {
    const { result, made } = await run(action, name, bytes);
    const shown = element("article", "run");
    shown.append(element("h3", "", action.label), element("p", "words", words(action, result, made)),
                 ...describe(action, result));
    if (action.text !== undefined && result.status === 0) {
      shown.append(figureOf(drawnText(action.text, result.stdout, bytes), action.label));
    } else if (made !== null) {
      shown.append(...await drawing(action, made), link(made.bytes, made.name));
    }
    const remove = element("button", "remove", "Remove this result");
    remove.type = "button";
    remove.addEventListener("click", () => forget(shown));
    shown.append(remove);
    results.prepend(shown);
    if (action.card && made !== null) show(made.name, made.bytes);
  }

  // Takes what is removed off the page, its saved files with it.
  function forget(removed) {
    for (const a of removed.querySelectorAll("a.save")) {
      saved.delete(a);
      URL.revokeObjectURL(a.href);
    }
    removed.remove();
  }

  // A control of the card, labelled: a select of the code pages, a
  // checkbox, a text field or a file.
  function control(card, type, text, extra = {}) {
    const id = "o" + Math.random().toString(36).slice(2);
    const label = element("label", "", text);
    label.htmlFor = id;
    const input = Object.assign(element(type === "select" ? "select" : "input"), { id, ...extra });
    if (type !== "select") input.type = type;
    if (type === "select") {
      for (const page of CODE_PAGES) input.append(new Option(page === "none" ? "none (symbols)" : page, page));
    }
    // The two stay on one line, however narrow the screen.
    const pair = element("span", "control");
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
    // A palette of the user's, read when chosen: 768 bytes, 6-bit unless
    // the 8-bit box says otherwise.
    palette: (card) => {
      const c = control(card, "file", "Palette file (768 bytes)");
      let palette = null;
      c.addEventListener("change", async () => {
        const file = c.files[0];
        palette = file ? { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) } : null;
        c.dataset.read = palette ? "1" : "";
      });
      return () => palette;
    },
    eight: (card) => { const c = control(card, "checkbox", "8-bit palette (--eight)"); return () => c.checked; },
  };

  // A button that runs make on the card's file.
  function button(card, name, bytes, make, chosen, results) {
    const pressed = element("button", "", make(name, chosen()).label);
    pressed.type = "button";
    pressed.addEventListener("click", async () => {
      card.dataset.busy = "1";
      const started = performance.now();
      await perform(make(name, chosen()), name, bytes, results);
      // From the press to the result on the page, for the benchmark.
      card.dataset.milliseconds = String(performance.now() - started);
      delete card.dataset.busy;
      card.dataset.done = String(Number(card.dataset.done || 0) + 1);
    });
    return pressed;
  }

  // A card for the file: what it is, its options, its actions and the other
  // tools, and its results.
  function show(name, bytes) {
    const card = element("section", "file");
    card.dataset.name = name;
    const kindName = kindOf(name, bytes);
    const kind = KINDS[kindName];
    card.dataset.kind = kindName;
    // A screen image not named .raw, and a font file, are told by their size
    // alone: the heading says so.
    const bySize = (kindName === "screen" && !/\.raw$/i.test(name)) || kindName === "fontFile";
    const heading = element("h2", "", name + ": " + kind.shown + (bySize ? " (by its size alone)" : "") + ", " +
                            bytes.length + " bytes");
    const controls = element("div", "options");
    card.append(heading, element("p", "about", kind.about), controls);
    const readers = Object.fromEntries((kind.controls ?? []).map((key) => [key, CONTROLS[key](controls)]));
    const chosen = () => ({ codePage: FACTS.codePages[0], ...Object.fromEntries(
      Object.entries(readers).map(([key, read]) => [key, read()])) });
    const results = element("div", "result");
    results.setAttribute("aria-live", "polite");
    // The options are read when a button is pressed; the labels stay.
    const actions = element("div", "actions");
    kind.actions.forEach((make) => actions.append(button(card, name, bytes, make, chosen, results)));
    const others = element("details", "others");
    others.append(element("summary", "", "Other tools, for the odd file"));
    const otherActions = element("div", "actions");
    for (const make of EVERY_ACTION.filter((make) => !kind.actions.includes(make))) {
      otherActions.append(button(card, name, bytes, make, chosen, results));
    }
    others.append(otherActions);
    if (kind.actions.length === 0) others.open = true;
    const remove = element("button", "remove", "Remove this file");
    remove.type = "button";
    remove.addEventListener("click", () => forget(card));
    card.append(actions, others, remove, results);
    document.getElementById("results").prepend(card);
  }

  let loaded = null;  // the programs' compiling, which a file chosen early waits for

  async function showFiles(files) {
    const chosen = [...files];
    await loaded;
    for (const file of chosen) show(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  // The page's own samples, made by the sample maker compiled as the tools
  // are.
  async function showSamples() {
    await loaded;
    const folder = new Map();
    const made = await Wasi.run(modules.get("make_samples"), ["make_samples", "."], folder);
    if (made.status !== 0) return;
    for (const [name, bytes] of [...folder].sort().reverse()) show(name, bytes);
  }

  // Every button of that label on every card, one after another.
  async function runOnEvery(label) {
    for (const card of document.querySelectorAll("#results > section")) {
      for (const b of card.querySelectorAll(".actions button")) {
        if (b.textContent === label && !b.closest(".others")) {
          b.click();
          while (card.dataset.busy) await new Promise((wake) => setTimeout(wake, 5));
        }
      }
    }
  }

  // Every file the page offers to save, in one ZIP: stored as they are
  // (the files are small, and a stored member needs no compressor, only
  // its CRC-32), each name once.
  function zipOf(files) {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      return c >>> 0;
    });
    const crc32 = (bytes) => {
      let c = 0xFFFFFFFF;
      for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
      return (c ^ 0xFFFFFFFF) >>> 0;
    };
    const encoder = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    // 1980-01-01 00:00, the first date ZIP holds: the same bytes every time.
    const DOS_TIME = 0, DOS_DATE = (1 << 5) | 1;
    for (const [name, bytes] of files) {
      const encoded = encoder.encode(name), crc = crc32(bytes);
      const local = new DataView(new ArrayBuffer(30));
      // signature, version 2.0, UTF-8 names, stored, time, date, CRC, sizes, name length
      [[0, 0x04034b50, 4], [4, 20, 2], [6, 0x0800, 2], [8, 0, 2], [10, DOS_TIME, 2], [12, DOS_DATE, 2], [14, crc, 4],
       [18, bytes.length, 4], [22, bytes.length, 4], [26, encoded.length, 2], [28, 0, 2]]
        .forEach(([at, value, size]) => (size === 4 ? local.setUint32(at, value, true) : local.setUint16(at, value, true)));
      const entry = new DataView(new ArrayBuffer(46));
      [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0x0800, 2], [10, 0, 2], [12, DOS_TIME, 2], [14, DOS_DATE, 2],
       [16, crc, 4], [20, bytes.length, 4], [24, bytes.length, 4], [28, encoded.length, 2], [30, 0, 2], [32, 0, 2],
       [34, 0, 2], [36, 0, 2], [38, 0, 4], [42, offset, 4]]
        .forEach(([at, value, size]) => (size === 4 ? entry.setUint32(at, value, true) : entry.setUint16(at, value, true)));
      parts.push(new Uint8Array(local.buffer), encoded, bytes);
      central.push(new Uint8Array(entry.buffer), encoded);
      offset += 30 + encoded.length + bytes.length;
    }
    const size = central.reduce((sum, part) => sum + part.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    [[0, 0x06054b50, 4], [4, 0, 2], [6, 0, 2], [8, files.length, 2], [10, files.length, 2], [12, size, 4],
     [16, offset, 4], [20, 0, 2]]
      .forEach(([at, value, length]) => (length === 4 ? end.setUint32(at, value, true) : end.setUint16(at, value, true)));
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: "application/zip" });
  }

  // The newest of each name, as the cards show them newest first.
  function everySaved() {
    const files = new Map();
    for (const a of document.querySelectorAll("#results a.save")) {
      if (!files.has(a.download) && saved.has(a)) files.set(a.download, saved.get(a));
    }
    return [...files];
  }

  function saveAll() {
    const files = everySaved();
    if (files.length === 0) return;
    const a = element("a");
    a.href = URL.createObjectURL(zipOf(files));
    a.download = "bitcrop-files.zip";
    document.body.append(a);
    a.click();
    a.remove();
  }

  // Served, the page can be installed and kept for use without the server;
  // opened from disk, it needs neither.
  function offerOffline() {
    if (!location.protocol.startsWith("http") || !("serviceWorker" in navigator)) return;
    const manifest = Object.assign(document.createElement("link"), { rel: "manifest", href: "bitcrop.webmanifest" });
    document.head.append(manifest);
    navigator.serviceWorker.register("bitcrop-sw.js").catch(() => {});
  }

  async function start() {
    loaded = load();
    offerOffline();
    const picker = document.getElementById("files");
    for (const chooser of [picker, document.getElementById("folder")]) {
      chooser.addEventListener("change", async () => {
        await showFiles(chooser.files);
        chooser.value = "";  // the same file chosen again makes a new card
      });
    }
    const drop = document.getElementById("drop");
    drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (e) => {
      e.preventDefault();
      drop.classList.remove("over");
      showFiles(e.dataTransfer.files);
    });
    drop.addEventListener("keydown", (e) => { if (e.key === "Enter" || e.key === " ") picker.click(); });
    document.getElementById("samples").addEventListener("click", showSamples);
    document.getElementById("clear").addEventListener("click", () => {
      for (const card of [...document.querySelectorAll("#results > section")]) forget(card);
    });
    document.getElementById("save-all").addEventListener("click", saveAll);
    const every = document.getElementById("every-action");
    for (const label of [...new Set(EVERY_ACTION.map((make) => make("f", { codePage: FACTS.codePages[0] }).label))]) {
      every.append(new Option(label, label));
    }
    document.getElementById("run-every").addEventListener("click", () => runOnEvery(every.value));
    document.getElementById("version").textContent = "bitcrop " + FACTS.version + ", built " + FACTS.built;
    await loaded;
    document.body.dataset.ready = "1";
  }

  // What a save link offers, for a driver that cannot read a download.
  const bytesOf = (a) => saved.get(a) ?? null;
  return { start, zipOf, bytesOf, run: (tool, args, folder, stdin) => Wasi.run(modules.get(tool), [tool, ...args], folder, stdin) };
})();

// A browser driver's scripts see the window's properties only.
window.Page = Page;
Page.start();
