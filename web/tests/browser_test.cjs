// pack-web in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol by puppeteer-core, against a server on loopback.
// Usage: node browser_test.cjs BUILD_DIR [VGA_FONT.psf.gz]   (exit 77: no Chromium here)
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');

const build = path.resolve(process.argv[2] || 'build');
const consoleFont = process.argv[3] || '/usr/share/consolefonts/default8x16.psf.gz';
const puppeteer = require(path.join(build, 'web/npm/node_modules/puppeteer-core'));
const chromium = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser']);
if (!chromium) {
  console.log('SKIP: no chromium on PATH (Debian package chromium); set CHROMIUM to its path');
  process.exit(77);
}

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const n of names) {
      const p = path.join(dir, n);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* next */ }
    }
  }
  return null;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function sh(cmd) {
  try { return execFileSync('/bin/sh', ['-c', cmd], { encoding: 'utf8' }); } catch (e) { return e.stdout || ''; }
}

// --- the server ----------------------------------------------------------
// Each run has session users and a directory for the drives of its own, so
// that two runs on one machine (two checkouts) never meet.
// Clear of the ranges systemd gives out (the server refuses those).
const firstUid = 100000 + 16 * Math.floor(Math.random() * 20000);
const drivesDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pack-web-drives-'));
fs.chmodSync(drivesDir, 0o711);  // the session users pass through to their own drives
// However this script ends (a failure before the cases too), no server of
// its own is left running.
const servers = [];
process.on('exit', () => { for (const c of servers) if (c.exitCode === null) c.kill('SIGTERM'); });
function startServer(args) {
  return new Promise((resolve, reject) => {
    // Each server has a directory of drives of its own (it holds it with a lock).
    const drives = path.join(drivesDir, 'server-' + servers.length);
    const child = spawn(path.join(build, 'bin/pack-web'), ['--port', '0', '--first-uid', String(firstUid), '--per-client', '16',
                                                           '--drives', drives, ...args],
                        { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: drivesDir } });
    servers.push(child);
    let log = '';
    const onData = (d) => {
      log += d;
      const m = /serving the pack at (http:\/\/[^/]+\/)/.exec(log);
      if (m) resolve({ child, url: m[1], log: () => log });
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', (d) => { log += d; });
    child.on('exit', (code) => reject(new Error('pack-web ended with ' + code + ':\n' + log)));
  });
}
function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks), headers: res.headers }));
    }).on('error', reject);
  });
}

// --- a tab -----------------------------------------------------------------
async function openTab(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  await page.goto(url);
  return page;
}
async function screenText(page) {
  // A tab in the background draws nothing (no animation frames), as in any browser.
  await page.bringToFront();
  return page.evaluate(() => {
    const rows = document.querySelector('.xterm-rows');
    return rows ? rows.innerText : '';
  });
}
async function waitText(page, text, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if ((await screenText(page)).includes(text)) return;
    await sleep(100);
  }
  throw new Error('waiting for "' + text + '"; the screen shows:\n' + (await screenText(page)));
}
async function waitFor(page, fn, what, ms = 15000, ...args) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await page.evaluate(fn, ...args)) return;
    await sleep(100);
  }
  throw new Error('waiting for ' + what + '; the screen shows:\n' + (await screenText(page)));
}
// Until the screen no longer shows `text` (the next program drew over it).
async function waitGone(page, text, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (!(await screenText(page)).includes(text)) return;
    await sleep(100);
  }
  throw new Error('"' + text + '" stays; the screen shows:\n' + (await screenText(page)));
}
// Until the interpreter's prompt stands alone on the last line shown: the
// command typed has run.
async function waitPrompt(page, ms = 15000) {
  const end = Date.now() + ms;
  const bare = () => screenText(page).then((t) => /^[A-Z]:\\[^>]*>\s*$/.test(t.split('\n').filter((l) => l.trim() !== '').pop() || ''));
  while (Date.now() < end) {
    if (await bare()) return;
    await sleep(100);
  }
  throw new Error('no prompt; the screen shows:\n' + (await screenText(page)));
}
async function press(page, ...keys) {
  for (const k of keys) { await page.keyboard.press(k); await sleep(60); }
}
// From the sound-card question to the main menu: without a card, or with
// one (the tab's speakers) on device 1, where a key ends the intro.
async function toMenu(page, soundCard) {
  await waitText(page, 'Do you have a sound card?');
  await type(page, soundCard ? 'y' : 'n');
  await press(page, 'Enter');
  if (soundCard) {
    await waitText(page, 'Which do you select?');
    await type(page, '1');
    await press(page, 'Enter');
    await waitGone(page, 'Which do you select?');  // the intro draws
    await press(page, 'Space');
  }
  await waitText(page, '5. Exit', 30000);
}

// Back to the main menu, answering any "Press any key" on the way.
async function backToMenu(page, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const text = await screenText(page);
    if (text.includes('5. Exit')) return;
    if (text.includes('Press any key')) await press(page, 'Space');
    await sleep(200);
  }
  throw new Error('the menu did not come back; the screen shows:\n' + (await screenText(page)));
}
async function type(page, text) { await page.keyboard.type(text, { delay: 30 }); }

function sessionUsers(serverPid) {
  // The session users' processes: everything run for a tab (pack-web logs the uid).
  return sh(`ps -eo uid=,pid=,comm= | awk '$1 >= ${firstUid} && $1 < ${firstUid + 16}'`).trim();
}

// --- the screen as drawn ---------------------------------------------------
// The console's VGA font (PSF1): each glyph's 16 rows, found by the Unicode
// code points of its table.
function readPsf(file) {
  let data = fs.readFileSync(file);
  if (data[0] === 0x1f && data[1] === 0x8b) data = zlib.gunzipSync(data);
  if (data[0] !== 0x36 || data[1] !== 0x04) throw new Error(file + ': not a PSF1 font');
  const height = data[3];
  const count = data[2] & 1 ? 512 : 256;
  const glyphs = [];
  for (let g = 0; g < count; ++g) glyphs.push([...data.subarray(4 + g * height, 4 + (g + 1) * height)]);
  const byCode = new Map();
  let at = 4 + count * height;
  for (let g = 0; g < count && at < data.length; ++g) {
    let sequence = false;
    for (;;) {
      const v = data.readUInt16LE(at);
      at += 2;
      if (v === 0xffff) break;
      if (v === 0xfffe) sequence = true;
      else if (!sequence && !byCode.has(v)) byCode.set(v, glyphs[g]);
    }
  }
  return { height, byCode };
}
// An 8-bit RGB or RGBA PNG (what Chromium's screenshots are), as RGBA rows.
function decodePng(bytes) {
  const png = Buffer.from(bytes);
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('an unexpected PNG');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) rgba[(y * width + x) * 4 + k] = line[x * channels + k];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}
const VGA_RGB = ['000000', 'aa0000', '00aa00', 'aa5500', '0000aa', 'aa00aa', '00aaaa', 'aaaaaa',
                 '555555', 'ff5555', '55ff55', 'ffff55', '5555ff', 'ff55ff', '55ffff', 'ffffff'];
// Each cell of the 80x25 screen: its character and colours as the terminal
// holds them, and where it is drawn (device pixels).
async function screenCells(page) {
  return page.evaluate(() => {
    const term = (window.pack || window.packPlayer).term;
    const colors = term._core._themeService.colors;
    const css = (c) => c.css.slice(1, 7).toLowerCase();
    const colour = (cell, fg) => {
      const palette = fg ? cell.isFgPalette() : cell.isBgPalette();
      const rgb = fg ? cell.isFgRGB() : cell.isBgRGB();
      const v = fg ? cell.getFgColor() : cell.getBgColor();
      if (palette) return css(colors.ansi[v]);
      if (rgb) return v.toString(16).padStart(6, '0');
      return css(fg ? colors.foreground : colors.background);
    };
    const rect = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
    const dims = term._core._renderService.dimensions.css.cell;
    const buffer = term.buffer.active;
    const cells = [];
    const probe = buffer.getNullCell();
    for (let y = 0; y < term.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      for (let x = 0; x < term.cols; ++x) {
        line.getCell(x, probe);
        let fg = colour(probe, true), bg = colour(probe, false);
        if (probe.isInverse()) [fg, bg] = [bg, fg];
        cells.push({ x, y, code: (probe.getChars() || ' ').codePointAt(0), fg, bg });
      }
    }
    return { dpr: window.devicePixelRatio, left: rect.left, top: rect.top, width: rect.width, height: rect.height,
             cellWidth: dims.width, cellHeight: dims.height, cols: term.cols, rows: term.rows,
             window: { width: window.innerWidth, height: window.innerHeight }, cells };
  });
}
// The screenshot against the font: each cell with ink, sampled at the
// centres of its 8x16 VGA pixels, must show its glyph in its two colours;
// where ink meets ink across a cell's edge, the edge must be ink too (no
// seams). Colours are VGA's to within rounding.
function compareGlyphs(shot, screen, font) {
  const near = (p, hex, tolerance) => {
    const v = parseInt(hex, 16);
    return Math.abs(p[0] - (v >> 16)) <= tolerance && Math.abs(p[1] - ((v >> 8) & 255)) <= tolerance &&
           Math.abs(p[2] - (v & 255)) <= tolerance;
  };
  const pixel = (x, y) => {
    const at = (Math.floor(y) * shot.width + Math.floor(x)) * 4;
    return [shot.rgba[at], shot.rgba[at + 1], shot.rgba[at + 2]];
  };
  const d = screen.dpr;
  const cw = screen.cellWidth * d, ch = screen.cellHeight * d;
  const x0 = screen.left * d, y0 = screen.top * d;
  const result = { glyphCells: 0, equal: 0, unknown: 0, offPalette: new Set(), wrong: [], edges: 0, seams: 0 };
  const ink = (cell, px, py) => {
    const g = font.byCode.get(cell.code);
    return g && cell.fg !== cell.bg && (g[py] & (0x80 >> px)) !== 0;
  };
  for (const cell of screen.cells) {
    for (const c of [cell.fg, cell.bg]) if (!VGA_RGB.includes(c)) result.offPalette.add(c);
    const glyph = font.byCode.get(cell.code);
    if (!glyph) { result.unknown += 1; continue; }
    if (cell.fg === cell.bg || glyph.every((row) => row === 0)) continue;
    result.glyphCells += 1;
    let same = true;
    const seen = [];
    for (let py = 0; py < 16; ++py) {
      let row = '';
      for (let px = 0; px < 8; ++px) {
        const p = pixel(x0 + cell.x * cw + (px + 0.5) * cw / 8, y0 + cell.y * ch + (py + 0.5) * ch / 16);
        const want = ink(cell, px, py);
        const ok = near(p, want ? cell.fg : cell.bg, 24);
        if (!ok && same) seen.push(`at ${px},${py}: ${p.map((v) => v.toString(16).padStart(2, '0')).join('')} for ${want ? cell.fg : cell.bg}`);
        if (!ok) same = false;
        row += ok ? (want ? '#' : '.') : (want ? '?' : '!');
      }
      seen.push(row);
    }
    if (same) result.equal += 1;
    else {
      result.wrongRows = result.wrongRows || {};
      result.wrongRows[cell.y] = (result.wrongRows[cell.y] || 0) + 1;
      // The first cell that differs, as seen: '?' ink missing, '!' ink too much.
      if (!result.wrong.length) result.firstWrong = seen.join('\n');
      if (result.wrong.length < 8) result.wrong.push(`${cell.x},${cell.y} U+${cell.code.toString(16)}`);
    }
    // The edges to the right and below: ink of one colour on both sides.
    const right = screen.cells[cell.y * screen.cols + cell.x + 1];
    if (cell.x + 1 < screen.cols && right.fg === cell.fg) {
      for (let py = 0; py < 16; ++py) {
        if (!ink(cell, 7, py) || !ink(right, 0, py)) continue;
        result.edges += 1;
        const y = y0 + cell.y * ch + (py + 0.5) * ch / 16, x = x0 + (cell.x + 1) * cw;
        if (!near(pixel(x - 1, y), cell.fg, 24) || !near(pixel(x, y), cell.fg, 24)) result.seams += 1;
      }
    }
    const below = screen.cells[(cell.y + 1) * screen.cols + cell.x];
    if (cell.y + 1 < screen.rows && below.fg === cell.fg) {
      for (let px = 0; px < 8; ++px) {
        if (!ink(cell, px, 15) || !ink(below, px, 0)) continue;
        result.edges += 1;
        const x = x0 + cell.x * cw + (px + 0.5) * cw / 8, y = y0 + (cell.y + 1) * ch;
        if (!near(pixel(x, y - 1), cell.fg, 24) || !near(pixel(x, y), cell.fg, 24)) result.seams += 1;
      }
    }
  }
  return result;
}
// PACK_WEB_SHOTS=DIR keeps the screenshots the cases look at, to be looked at.
function keepShot(name, png) {
  if (process.env.PACK_WEB_SHOTS) fs.writeFileSync(path.join(process.env.PACK_WEB_SHOTS, name), png);
}
// Two frames drawn after whatever changed.
async function settled(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// --- the cases ------------------------------------------------------------
const REBIND_NAME = 'pack.rebind.example';  // a foreign site's name, pointed at 127.0.0.1
const cases = [];
function test(name, fn) { cases.push({ name, fn }); }

test('the page shows the sound-card question as text, and n gives the menu', async (ctx) => {
  const page = await openTab(ctx.browser, ctx.server.url);
  await toMenu(page, false);
  await waitText(page, '1. Pack Statement');
  await page.close();
});

test('the screen is drawn in the VGA font and colours, filling the window at 1280x900 and 1920x1080', async (ctx) => {
  const font = readPsf(ctx.consoleFont);
  const page = await openTab(ctx.browser, ctx.server.url);
  await toMenu(page, false);
  for (const [width, height] of [[1280, 900], [1920, 1080]]) {
    await page.setViewport({ width, height });
    await waitFor(page, (w) => window.innerWidth === w && window.pack.stats.fontSize > 0, 'the new size', 5000, width);
    await settled(page);
    const screen = await screenCells(page);
    if (screen.cols !== 80 || screen.rows !== 25) throw new Error(`the terminal is ${screen.cols}x${screen.rows}`);
    const fill = Math.max(screen.width / width, screen.height / height);
    const inView = screen.left >= 0 && screen.top >= 0 && screen.left + screen.width <= width + 0.5 &&
                   screen.top + screen.height <= height + 0.5;
    if (fill < 0.9 || !inView) throw new Error(`at ${width}x${height} the screen is ${screen.width}x${screen.height} at ${screen.left},${screen.top}`);
    // Centred across, and in the room under the header.
    const margin = width - screen.width - 2 * screen.left;
    if (Math.abs(margin) > 1) throw new Error(`at ${width}x${height} the screen is off centre by ${margin / 2} px`);
    const png = await page.screenshot({ type: 'png' });
    keepShot(`menu-${width}x${height}.png`, png);
    const shot = decodePng(png);
    const r = compareGlyphs(shot, screen, font);
    const share = r.equal / r.glyphCells;
    ctx.note(`${width}x${height}: screen ${screen.width}x${screen.height} px (${(100 * fill).toFixed(1)}% of the limiting side), ` +
             `cell ${screen.cellWidth}x${screen.cellHeight}; ${r.equal} of ${r.glyphCells} glyph cells are the VGA glyph; ` +
             `${r.seams} seams in ${r.edges} inked cell edges`);
    if (r.glyphCells < 400) throw new Error(`only ${r.glyphCells} cells with ink: not the menu?`);
    if (share < 0.98) throw new Error(`at ${width}x${height} ${r.equal} of ${r.glyphCells} cells are the VGA glyph; wrong: ${r.wrong.join(' ')}; by row ${JSON.stringify(r.wrongRows)}; the first:\n${r.firstWrong}`);
    if (r.unknown) throw new Error(`${r.unknown} cells hold characters the VGA font lacks`);
    if (r.offPalette.size) throw new Error('colours outside the VGA palette: ' + [...r.offPalette].join(' '));
    if (r.edges > 0 && r.seams > r.edges * 0.02) throw new Error(`${r.seams} seams in ${r.edges} cell edges`);
  }
  // Crisp at 1280x900: two device pixels for each VGA pixel.
  await page.setViewport({ width: 1280, height: 900 });
  await waitFor(page, () => window.pack.stats.fontSize === 32, 'the crisp font size of 32 px at 1280x900', 5000);
  // The text stays in the page: it reads, and it selects.
  const selected = await page.evaluate(() => { window.pack.term.selectAll(); return window.pack.term.getSelection(); });
  if (!selected.includes('5. Exit')) throw new Error('the selection holds: ' + selected);
  await page.close();
});

test('the cursor is VGA\'s underline, in its cell\'s colour', async (ctx) => {
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openTab(ctx.browser, server.url);
    await page.setViewport({ width: 1280, height: 900 });
    await waitText(page, 'C:\\DRAVPACK>');
    // Stop the blinking to look at it (the cursor is shown at the start of each period).
    await page.addStyleTag({ content: '#terminal .xterm-cursor { animation: none !important; }' });
    await settled(page);
    const where = await page.evaluate(() => {
      const c = document.querySelector('#terminal .xterm-cursor');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, classes: c.className };
    });
    if (!/xterm-cursor-underline/.test(where.classes)) throw new Error('the cursor is ' + where.classes);
    const shot = decodePng(await page.screenshot({ type: 'png' }));
    // Scan lines 13 and 14 of 16 lit in the prompt's grey; the rest black.
    const rows = [];
    for (let py = 0; py < 16; ++py) {
      const x = Math.floor(where.left + where.width / 2), y = Math.floor(where.top + (py + 0.5) * where.height / 16);
      const at = (y * shot.width + x) * 4;
      rows.push(shot.rgba[at] > 0x80 ? 1 : 0);
    }
    if (rows.join('') !== '0000000000000110') throw new Error('the cursor lights scan lines ' + rows.join(''));
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

// --- a phone ------------------------------------------------------------------
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
async function openPhone(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  await page.goto(url);
  await waitFor(page, () => window.pack.term && window.pack.stats.fontSize > 0, 'the terminal');
  return page;
}
// Where the screen, the key bar and its buttons are (CSS pixels).
async function phoneLayout(page) {
  await settled(page);
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
    const buttons = [...document.querySelectorAll('#keys button')].filter((b) => b.offsetParent !== null)
      .map((b) => ({ name: b.getAttribute('aria-label') || b.textContent.trim(), ...box(b) }));
    return { screen: box(document.querySelector('#terminal .xterm-screen')), bar: box(document.getElementById('keys')),
             window: { width: window.innerWidth, height: window.innerHeight }, buttons, layout: window.pack.stats.layout };
  });
}
function checkPhoneLayout(l, what) {
  const s = l.screen, w = l.window;
  if (s.left < -0.5 || s.top < -0.5 || s.right > w.width + 0.5 || s.bottom > w.height + 0.5)
    throw new Error(`${what}: the screen ${JSON.stringify(s)} is not all in the window ${w.width}x${w.height}`);
  const fill = Math.max(s.width / w.width, s.height / w.height);
  const overlap = !(l.bar.left >= s.right - 0.5 || l.bar.right <= s.left + 0.5 || l.bar.top >= s.bottom - 0.5 || l.bar.bottom <= s.top + 0.5);
  if (overlap) throw new Error(`${what}: the key bar ${JSON.stringify(l.bar)} covers the screen ${JSON.stringify(s)}`);
  if (l.bar.bottom > w.height + 0.5 || l.bar.right > w.width + 0.5) throw new Error(`${what}: the key bar is out of the window`);
  for (const b of l.buttons) {
    if (b.width < 44 || b.height < 44) throw new Error(`${what}: the button ${b.name} is ${b.width}x${b.height}`);
  }
  return fill;
}
async function tapButton(page, name) {
  const at = await page.evaluate((n) => {
    const b = [...document.querySelectorAll('#keys button')].find((x) => (x.getAttribute('aria-label') || x.textContent.trim()) === n);
    if (!b || b.offsetParent === null) return null;
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, name);
  if (!at) throw new Error('no button ' + name + ' to tap');
  await page.touchscreen.tap(at.x, at.y);
  await sleep(60);
}
async function markerRow(page) {
  // The menu's marker: two of code 175 at column 25.
  const lines = (await screenText(page)).split('\n');
  return lines.findIndex((l) => l.slice(24, 26) === '\u00bb\u00bb');
}

test('on a phone the whole screen is in view, with a bar of DOS keys under it that drives the menu', async (ctx) => {
  const page = await openPhone(ctx.browser, ctx.server.url);
  const l = await phoneLayout(page);
  const fill = checkPhoneLayout(l, '390x844');
  const share = l.screen.width / l.window.width;
  if (share < 0.9 || share > 1) throw new Error(`the screen is ${(100 * share).toFixed(1)}% of the width`);
  const names = l.buttons.map((b) => b.name);
  for (const n of ['Esc', 'Tab', 'Enter', 'PgUp', 'PgDn', 'Home', 'End', 'Left', 'Up', 'Down', 'Right', 'F1-F10', 'Ctrl', 'Break'])
    if (!names.includes(n)) throw new Error('the bar has no ' + n + ': ' + names.join(' '));
  if (l.bar.top < l.screen.bottom) throw new Error('the bar is not under the screen');
  ctx.note(`390x844: the screen ${l.screen.width.toFixed(1)}x${l.screen.height.toFixed(1)} (${(100 * share).toFixed(1)}% of the width), ` +
           `${l.buttons.length} buttons, the smallest ${Math.min(...l.buttons.map((b) => b.width)).toFixed(0)}x${Math.min(...l.buttons.map((b) => b.height)).toFixed(0)}`);
  // A tap on the screen gives the terminal the focus (the phone's keyboard comes up).
  await waitText(page, 'Do you have a sound card?');
  await page.touchscreen.tap(l.screen.left + l.screen.width / 2, l.screen.top + l.screen.height / 2);
  await waitFor(page, () => document.activeElement === window.pack.term.textarea, 'the terminal to have the focus', 3000);
  await type(page, 'n');
  await tapButton(page, 'Enter');
  await waitText(page, '5. Exit', 30000);
  await waitFor(page, () => document.activeElement === window.pack.term.textarea, 'the focus to stay after a tap on the bar', 3000);
  const before = await markerRow(page);
  await tapButton(page, 'Down');
  const end = Date.now() + 5000;
  let after = before;
  while (Date.now() < end && after === before) { await sleep(100); after = await markerRow(page); }
  if (before !== 7 || after !== 9) throw new Error(`the marker went from row ${before + 1} to ${after + 1}, not from 8 to 10`);
  // Three device pixels to the CSS pixel and less than two to the VGA
  // pixel: the finest patterns blend, so the glyphs are counted, not held
  // to the desktop's figure.
  const phonePng = await page.screenshot({ type: 'png' });
  keepShot('phone-390x844.png', phonePng);
  const glyphs = compareGlyphs(decodePng(phonePng), await screenCells(page), readPsf(ctx.consoleFont));
  ctx.note(`390x844: ${glyphs.equal} of ${glyphs.glyphCells} glyph cells are the VGA glyph, ${glyphs.seams} seams in ${glyphs.edges} edges`);
  // The phone's keyboard up: the window shrinks, the screen and the bar stay in view.
  await page.setViewport({ ...PHONE, height: 480 });
  await waitFor(page, () => window.innerHeight === 480, 'the smaller window', 3000);
  checkPhoneLayout(await phoneLayout(page), '390x480 (the phone keyboard up)');
  // Turned: the screen fits again, the bar beside it.
  await page.setViewport({ ...PHONE, width: 844, height: 390, isLandscape: true });
  await waitFor(page, () => window.innerWidth === 844, 'the turned window', 3000);
  const turned = await phoneLayout(page);
  const turnedFill = checkPhoneLayout(turned, '844x390');
  if (turnedFill < 0.9) throw new Error(`turned, the screen fills ${(100 * turnedFill).toFixed(1)}% of the window's height`);
  keepShot('phone-844x390.png', await page.screenshot({ type: 'png' }));
  ctx.note(`844x390: the screen ${turned.screen.width.toFixed(1)}x${turned.screen.height.toFixed(1)}, ${(100 * turnedFill).toFixed(1)}% of the height, the bar ${turned.layout} it; portrait fill ${(100 * fill).toFixed(1)}%`);
  // A double tap zooms into the screen, another back.
  await page.setViewport(PHONE);
  await waitFor(page, () => window.innerWidth === 390 && document.querySelector('#terminal .xterm-screen').getBoundingClientRect().width <= 390,
                'portrait again', 3000);
  const base = await page.evaluate(() => window.pack.stats.fontSize);
  const s = (await phoneLayout(page)).screen;
  const doubleTap = async () => {
    await page.touchscreen.tap(s.left + s.width / 4, s.top + s.height / 4);
    await sleep(80);
    await page.touchscreen.tap(s.left + s.width / 4, s.top + s.height / 4);
    await sleep(200);
  };
  await doubleTap();
  const zoomed = await page.evaluate(() => window.pack.stats.fontSize);
  await doubleTap();
  const back = await page.evaluate(() => window.pack.stats.fontSize);
  if (!(zoomed >= 1.9 * base) || back !== base) throw new Error(`font ${base} px, after a double tap ${zoomed}, after another ${back}`);
  await page.close();
});

test('each key of the bar sends what the keyboard sends for that key, and Ctrl holds for one key', async (ctx) => {
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openPhone(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    const sent = () => page.evaluate(() => window.pack.stats.keys.splice(0).join(''));
    await sent();
    const keys = [['Esc', 'Escape'], ['Tab', 'Tab'], ['Enter', 'Enter'], ['PgUp', 'PageUp'], ['PgDn', 'PageDown'],
                  ['Home', 'Home'], ['End', 'End'], ['Left', 'ArrowLeft'], ['Up', 'ArrowUp'], ['Down', 'ArrowDown'],
                  ['Right', 'ArrowRight']];
    for (let i = 1; i <= 10; ++i) keys.push(['F' + i, 'F' + i]);
    await tapButton(page, 'F1-F10');
    const differ = [];
    for (const [name, key] of keys) {
      await page.keyboard.press(key);
      const typed = await sent();
      await tapButton(page, name);
      const tapped = await sent();
      if (!typed || typed !== tapped) differ.push(`${name}: keyboard ${JSON.stringify(typed)}, bar ${JSON.stringify(tapped)}`);
    }
    // Ctrl with a bar key, and with a letter of the phone's keyboard: for one key only.
    await page.keyboard.down('Control'); await page.keyboard.press('Home'); await page.keyboard.up('Control');
    const ctrlHome = await sent();
    await tapButton(page, 'Ctrl'); await tapButton(page, 'Home');
    const barCtrlHome = await sent();
    if (ctrlHome !== barCtrlHome) differ.push(`Ctrl Home: keyboard ${JSON.stringify(ctrlHome)}, bar ${JSON.stringify(barCtrlHome)}`);
    await tapButton(page, 'Ctrl'); await type(page, 'cc');
    const ctrlC = await sent();
    if (ctrlC !== '\x03c') differ.push('Ctrl then "cc" sent ' + JSON.stringify(ctrlC));
    // Break is the pack's break key (Ctrl-\\), not a key of the line being typed.
    await type(page, 'echo NOT-RUN');
    await sent();
    const breaks = async () => (await screenText(page)).split('^C').length;
    const before = await breaks();
    await tapButton(page, 'Break');
    const brk = await sent();
    if (brk !== '') differ.push('Break went the way of keys: ' + JSON.stringify(brk));
    const end = Date.now() + 5000;
    while (Date.now() < end && (await breaks()) === before) await sleep(100);
    if ((await breaks()) === before) differ.push('Break did not reach the pack:\n' + (await screenText(page)));
    if (differ.length) throw new Error(differ.join('\n'));
    ctx.note(`${keys.length} keys of the bar send what the keyboard sends`);
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('the art browser shows a picture, the jukebox plays and its sound reaches WebAudio', async (ctx) => {
  const page = await openTab(ctx.browser, ctx.server.url);
  await toMenu(page, true);
  await press(page, 'ArrowDown', 'Enter');
  await waitText(page, 'More!');
  const before = await page.evaluate(() => window.pack.stats.bytesIn);
  await press(page, 'Enter');  // the first picture of page 1
  await waitText(page, 'Press any key to continue');
  const after = await page.evaluate(() => window.pack.stats.bytesIn);
  if (after - before < 2000) throw new Error('the picture sent only ' + (after - before) + ' bytes');
  await press(page, 'Space');
  await waitText(page, 'More!');
  if (!/ gifs\.exe$/m.test(sessionUsers())) throw new Error('the art browser is not among the session\'s programs:\n' + sessionUsers());
  await press(page, 'ArrowUp', 'Enter');  // Exit!, above the first item
  // The browser has ended: the front end waits for a key after a section.
  const end = Date.now() + 15000;
  while (Date.now() < end && / gifs\.exe$/m.test(sessionUsers())) await sleep(100);
  await press(page, 'Space');
  await backToMenu(page);
  // The jukebox (item 3; the marker starts on item 1 again): page 1's
  // third song is played by the module player.
  await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
  await waitText(page, 'Exit!');
  await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
  await waitFor(page, () => window.pack.stats.audioFrames > 44100, 'a second of sound in WebAudio', 20000);
  const stats = await page.evaluate(() => window.pack.stats);
  if (stats.audioStreams < 1) throw new Error('no sound stream began');
  await press(page, 'Escape');
  await waitText(page, 'Exit!');
  ctx.note('sound: ' + stats.audioFrames + ' frames in ' + stats.audioChunks + ' chunks reached WebAudio');
  await page.close();
});

test('the form saves an application that downloads, and dbfread reads it', async (ctx) => {
  const page = await openTab(ctx.browser, ctx.server.url);
  await toMenu(page, false);
  await press(page, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter');
  await waitText(page, 'Press ESC to Exit');
  await type(page, 'rivers');
  await press(page, 'Enter');
  await type(page, 'jo');
  await press(page, 'Enter', 'Escape');
  await waitText(page, 'Is above Information OK');
  await press(page, 'Enter');
  await waitText(page, 'RIVERS.DVK');
  await press(page, 'Enter');  // Ok: the file gets its name
  await waitFor(page, () => window.pack.stats.files.length > 0, 'the download to be offered');
  const file = await page.evaluate(() => window.pack.stats.files[0]);
  const link = await page.evaluate(() => document.querySelector('#file-list a').getAttribute('download'));
  if (link.toUpperCase() !== 'RIVERS.DVK') throw new Error('the link offers ' + link);
  const res = await get(new URL(file.url, ctx.server.url).toString());
  if (res.status !== 200) throw new Error('download gave ' + res.status);
  const saved = path.join(ctx.tmp, 'RIVERS.DVK');
  fs.writeFileSync(saved, res.body);
  const read = sh(`/usr/bin/python3 -c "import dbfread; r = list(dbfread.DBF('${saved}')); print(len(r), r[0]['LNAME'], r[0]['FNAME'])" 2>&1`);
  if (read.trim() !== '1 RIVERS JO') throw new Error('dbfread read: ' + read);
  // Another name, or another session's token, gives nothing.
  const bad = await get(new URL(file.url.replace(/[0-9a-f]{32}/, '0'.repeat(32)), ctx.server.url).toString());
  if (bad.status !== 404) throw new Error('a wrong token gave ' + bad.status);
  await page.close();
});

test('an application named with signs a URL treats apart downloads from its link', async (ctx) => {
  // The form keeps the signs of DOS names in a file name: '#' would end
  // the link's path, '{' and '`' are changed by the browser.
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openTab(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    const drive = sh(`ls -d ${drivesDir}/*/drive-??????`).trim().split('\n')[0];
    const dir = path.join(drive, 'c', 'DRAVPACK', 'dravapp');
    const names = ['A#B.DVK', '{O}`K.DVK', '100%25.DVK', "O'HARA&CO.DVK"];
    const { uid, gid } = fs.statSync(dir);
    for (const n of names) {
      fs.writeFileSync(path.join(dir, n), 'saved as ' + n);
      fs.chownSync(path.join(dir, n), uid, gid);
    }
    await waitFor(page, (count) => window.pack.stats.files.length >= count, 'the downloads to be offered', 10000, names.length);
    const got = await page.evaluate(async () => Promise.all([...document.querySelectorAll('#file-list a')].map(async (a) => {
      const res = await fetch(a.href);
      return { name: a.getAttribute('download'), status: res.status, body: await res.text() };
    })));
    for (const n of names) {
      const g = got.find((x) => x.name === n);
      if (!g || g.status !== 200 || g.body !== 'saved as ' + n) throw new Error(n + ': ' + JSON.stringify(g));
    }
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('an art pack picked from the page opens in packview and shows its card', async (ctx) => {
  const packs = path.join(ctx.tmp, 'packs');
  fs.mkdirSync(packs, { recursive: true });
  execFileSync('/usr/bin/python3', [path.join(__dirname, '../../platform/packview/tests/make_pack.py'),
                                    path.join(packs, 'DEMO.ZIP'), path.join(__dirname, '../../tests/corpus')]);
  fs.writeFileSync(path.join(packs, 'notes.txt'), 'not a pack');
  fs.symlinkSync('/etc/passwd', path.join(packs, 'LINK.ZIP'));
  fs.chmodSync(ctx.tmp, 0o755);
  fs.chmodSync(packs, 0o755);
  fs.chmodSync(path.join(packs, 'DEMO.ZIP'), 0o644);
  const server = await startServer(['--packs', packs]);
  try {
    const offered = JSON.parse((await get(server.url + 'packs')).body.toString());
    if (JSON.stringify(offered.packs) !== '["DEMO.ZIP"]') throw new Error('offered: ' + JSON.stringify(offered));
    const page = await openTab(ctx.browser, server.url);
    await waitText(page, 'Do you have a sound card?');
    await waitFor(page, () => !document.getElementById('packs').hidden, 'the list of packs');
    await page.select('#pack-list', 'DEMO.ZIP');
    await page.click('#pack-open');
    await waitText(page, 'DEMO PACK 1994');
    await press(page, 'Enter');
    await waitText(page, 'Pathology of Power');
    // A pack the server does not offer is refused, whatever the address asks.
    const other = await openTab(ctx.browser, server.url + '?pack=..%2F..%2Fetc%2Fpasswd');
    await waitFor(other, () => /no such pack/i.test(document.getElementById('status').textContent), 'the refusal');
    await other.close();
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('a tab whose pack has ended offers to start again, and keeps its download link', async (ctx) => {
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openTab(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    // A saved application (as the form leaves it), then the pack ends.
    const drive = sh(`ls -d ${drivesDir}/*/drive-??????`).trim().split('\n')[0];
    const dir = path.join(drive, 'c', 'DRAVPACK', 'dravapp');
    const { uid, gid } = fs.statSync(dir);
    fs.writeFileSync(path.join(dir, 'RIVERS.DVK'), 'an application');
    fs.chownSync(path.join(dir, 'RIVERS.DVK'), uid, gid);
    await waitFor(page, () => window.pack.stats.files.length === 1, 'the download to be offered');
    const visible = () => page.evaluate(() => ({
      again: !document.getElementById('again').hidden,
      links: [...document.querySelectorAll('#file-list a')].filter((a) => a.offsetParent !== null).map((a) => a.textContent),
    }));
    if ((await visible()).again) throw new Error('"Start again" is offered while the pack runs');
    await type(page, 'exit');
    await press(page, 'Enter');
    await waitFor(page, () => window.pack.stats.ended !== null, 'the pack to end');
    let shown = await visible();
    if (!shown.again || shown.links.join() !== 'RIVERS.DVK') throw new Error('after the end the page shows ' + JSON.stringify(shown));
    keepShot('ended-1000x640.png', await page.screenshot({ type: 'png' }));
    const label = await page.evaluate(() => document.getElementById('again').textContent);
    if (label !== 'Start again') throw new Error('the button reads ' + label);
    await page.click('#again');
    await waitFor(page, () => window.pack.stats.sessions === 2 && window.pack.stats.ended === null, 'a second session');
    await waitText(page, 'C:\\DRAVPACK>');
    shown = await visible();
    if (shown.again || shown.links.join() !== 'RIVERS.DVK') throw new Error('in the new pack the page shows ' + JSON.stringify(shown));
    // The earlier pack's application still downloads.
    const got = await page.evaluate(async () => {
      const res = await fetch(document.querySelector('#file-list a').href);
      return { status: res.status, body: await res.text() };
    });
    if (got.status !== 200 || got.body !== 'an application') throw new Error('the earlier download gave ' + JSON.stringify(got));
    // The new pack runs: keys reach it.
    await type(page, 'echo AGAIN-HERE');
    await press(page, 'Enter');
    await waitFor(page, () => document.querySelector('.xterm-rows').innerText.split('\n').some((l) => l.trim() === 'AGAIN-HERE'),
                  'the new pack to answer');
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('two tabs have separate drives, and a closed tab leaves no process within 5 s', async (ctx) => {
  const a = await openTab(ctx.browser, ctx.server.url);
  const b = await openTab(ctx.browser, ctx.server.url);
  await waitText(a, 'Do you have a sound card?');
  await waitText(b, 'Do you have a sound card?');
  const drives = sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim().split('\n').filter(Boolean);
  if (drives.length < 2) throw new Error('expected two private drives, found: ' + drives.join(' '));
  for (const d of drives) {
    const mode = (fs.statSync(d).mode & 0o777).toString(8);
    if (mode !== '700') throw new Error(d + ' has mode ' + mode);
  }
  // A file made on one drive is not on the other.
  fs.writeFileSync(path.join(drives[0], 'c', 'MINE.TXT'), 'a');
  if (fs.existsSync(path.join(drives[1], 'c', 'MINE.TXT'))) throw new Error('the drives are shared');
  const owners = new Set(drives.map((d) => fs.statSync(d).uid));
  if (owners.size !== drives.length) throw new Error('two sessions share a user');
  await a.close();
  await b.close();
  const end = Date.now() + 5000;
  while (Date.now() < end && (sessionUsers() !== '' || sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim() !== '')) await sleep(100);
  if (sessionUsers() !== '') throw new Error('left running after 5 s:\n' + sessionUsers());
  if (sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim() !== '') throw new Error('a drive was left behind');
});

test('a tab that floods its pack with keys holds up no other tab', async (ctx) => {
  const flood = await openTab(ctx.browser, ctx.server.url);
  await waitText(flood, 'Do you have a sound card?');
  // Its pack reads nothing for a while (stopped), and gets far more keys
  // than a terminal's input buffer holds.
  sh(`ps -eo uid=,pid= | awk '$1 >= ${firstUid} && $1 < ${firstUid + 16} {print $2}' | xargs -r kill -STOP`);
  await flood.evaluate(() => { for (let i = 0; i < 16; ++i) window.pack.sendKeys('x'.repeat(60000)); });
  await sleep(300);
  const other = await openTab(ctx.browser, ctx.server.url);
  await waitText(other, 'Do you have a sound card?', 10000);
  await type(other, 'n');
  await press(other, 'Enter');
  await waitText(other, '5. Exit', 10000);
  sh(`ps -eo uid=,pid= | awk '$1 >= ${firstUid} && $1 < ${firstUid + 16} {print $2}' | xargs -r kill -CONT`);
  await flood.close();
  await other.close();
});

test('the ninth tab is refused with a busy page', async (ctx) => {
  const tabs = [];
  for (let i = 0; i < 8; ++i) tabs.push(await openTab(ctx.browser, ctx.server.url));
  for (const t of tabs) await waitText(t, 'Do you have a sound card?', 30000);
  const ninth = await openTab(ctx.browser, ctx.server.url);
  const body = await ninth.evaluate(() => document.body.innerText);
  if (!/busy, try again/i.test(body)) throw new Error('the ninth tab shows: ' + body);
  const res = await get(ctx.server.url);
  if (res.status !== 503) throw new Error('the ninth page load gave ' + res.status);
  await ninth.close();
  for (const t of tabs) await t.close();
  const end = Date.now() + 5000;
  while (Date.now() < end && sessionUsers() !== '') await sleep(100);
});

test('a visitor reaches nothing outside their drive, and sees no other session', async (ctx) => {
  // A pack whose front end is the interpreter itself gives the visitor its prompt.
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openTab(ctx.browser, server.url);
    const other = await openTab(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    await waitText(other, 'C:\\DRAVPACK>');
    const attempts = [
      'type \\..\\..\\etc\\passwd', 'type ..\\..\\..\\etc\\hostname', 'cd \\..\\..', 'dir \\..\\..',
      'copy \\..\\..\\etc\\passwd C:\\STOLEN.TXT', 'type /etc/passwd', 'dir /proc',
      'type \\proc\\1\\environ', 'cd \\..', 'dir', 'if exist \\..\\..\\etc\\ld.so.cache echo FOUND-A-HOST-FILE',
      'ren \\..\\..\\etc\\ld.so.cache GONE', 'del \\..\\..\\usr\\bin\\sh', 'md \\..\\..\\usr\\X'];
    for (const line of attempts) {
      await type(page, line);
      await press(page, 'Enter');
      await waitPrompt(page);
    }
    const text = await screenText(page);
    // The echo's own line, not the command that was typed.
    if (text.split('\n').some((l) => l.trim() === 'FOUND-A-HOST-FILE')) throw new Error('if exist saw a host file:\n' + text);
    if (/root:|nobody:|pack-web/.test(text)) throw new Error('a host file was shown:\n' + text);
    const drives = sh(`ls -d ${drivesDir}/*/drive-??????`).trim().split('\n');
    for (const d of drives) {
      if (fs.existsSync(path.join(d, 'c', 'STOLEN.TXT')) && fs.readFileSync(path.join(d, 'c', 'STOLEN.TXT'), 'utf8').includes('root:'))
        throw new Error('the host password file was copied onto the drive');
    }
    // Seen from inside a session: its own processes only, and none of the host's files.
    const pids = sh(`ps -eo uid=,pid=,comm= | awk '$1 >= ${firstUid} && $1 < ${firstUid + 16} && $3 == "doscmd" {print $2}'`).trim().split('\n');
    if (pids.length < 2) throw new Error('expected two sessions, found ' + pids.join(' '));
    const procs = sh(`nsenter -t ${pids[0]} -p -m -U --preserve-credentials sh -c 'ls /proc' 2>&1 || nsenter -t ${pids[0]} -p -m sh -c 'ls /proc'`);
    const inside = procs.split(/\s+/).filter((w) => /^\d+$/.test(w));
    if (inside.length === 0 || inside.length > 6) throw new Error('a session sees these processes: ' + inside.join(' '));
    const root = sh(`nsenter -t ${pids[0]} -m ls / 2>&1`).split(/\s+/).filter(Boolean).sort();
    for (const host of ['root', 'home', 'work', 'etc/passwd']) {
      if (root.includes(host)) throw new Error('the session sees the host\'s /' + host + ': ' + root.join(' '));
    }
    if (fs.existsSync('/etc/passwd') && sh(`nsenter -t ${pids[0]} -m cat /etc/passwd 2>&1`).includes('root:'))
      throw new Error('the session can read /etc/passwd');
    ctx.note('inside a session: / holds ' + root.join(' ') + '; /proc shows ' + inside.length + ' processes');
    await page.close();
    await other.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('the tab answers as a sixel terminal, and a GIF reaches it as a sixel image', async (ctx) => {
  const server = await startServer(['--pack', ctx.promptPack]);
  try {
    const page = await openTab(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    await type(page, 'termcheck');
    await press(page, 'Enter');
    await waitText(page, 'sixel yes');
    const card = await screenText(page);
    const cell = /cell (\d+)x(\d+) pixels/.exec(card);
    if (!cell) throw new Error('termcheck knows no cell size:\n' + card);
    ctx.note('termcheck in the tab: ' + cell[0]);
    await press(page, 'Space');
    await waitPrompt(page);
    await type(page, 'cd dravgif');
    await press(page, 'Enter');
    await type(page, 'cshow');
    await press(page, 'Enter');
    await waitText(page, 'GIF Picture Viewer');
    await press(page, 'Enter');
    await waitFor(page, () => window.pack.images.storageUsage > 0, 'a sixel image in the terminal');
    const usage = await page.evaluate(() => window.pack.images.storageUsage);
    // The picture is centred in the screen, and stays so when the window
    // (and with it the cells) grows.
    const placed = () => page.evaluate(() => {
      const images = window.pack.images;
      const canvas = images._renderer.canvas;
      if (!canvas || !canvas.width) return null;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let left = canvas.width, right = -1, top = canvas.height, bottom = -1;
      for (let y = 0; y < canvas.height; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          if (data[(y * canvas.width + x) * 4 + 3] === 0) continue;
          if (x < left) left = x;
          if (x > right) right = x;
          if (y < top) top = y;
          if (y > bottom) bottom = y;
        }
      }
      const cell = window.pack.term._core._renderService.dimensions.css.cell;
      // Drawn by the pack for these cells, not only scaled by the tab.
      const made = [...images._storage._images.values()].some((i) => i.origCellSize.width === cell.width &&
                                                                      i.origCellSize.height === cell.height);
      return { width: canvas.width, height: canvas.height, left, right: right + 1, top, bottom: bottom + 1,
               cellWidth: cell.width, cellHeight: cell.height, made };
    });
    const isCentred = (p) => {
      const across = p.left - (p.width - p.right);
      // Pictures keep off the last row (a terminal scrolls at its bottom).
      const down = p.top - (p.height - p.cellHeight - p.bottom);
      return p.right > p.left && Math.abs(across) <= p.cellWidth + 1 && Math.abs(down) <= p.cellHeight + 1;
    };
    // The picture reaches the image layer a frame or a redraw later.
    const waitCentred = async (what, minWidth) => {
      const end = Date.now() + 10000;
      let p = null;
      while (Date.now() < end) {
        p = await placed();
        if (p && p.made && isCentred(p) && p.right - p.left >= minWidth) return p;
        await sleep(200);
      }
      throw new Error(`${what}: the picture covers ${JSON.stringify(p)}`);
    };
    const before = await waitCentred('at 1000x640', 1);
    keepShot('sixel-1000x640.png', await page.screenshot({ type: 'png' }));
    await page.setViewport({ width: 1280, height: 900 });
    const after = await waitCentred('at 1280x900', (before.right - before.left) * 1.2);
    keepShot('sixel-1280x900.png', await page.screenshot({ type: 'png' }));
    ctx.note(`the picture ${before.right - before.left}x${before.bottom - before.top} px in ${before.width}x${before.height}, ` +
             `then ${after.right - after.left}x${after.bottom - after.top} in ${after.width}x${after.height}`);
    ctx.note('the picture: ' + usage.toFixed(2) + ' MB of image storage in the tab');
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('a full drive says so to its visitor alone, holds no more than its cap, and goes with the tab', async (ctx) => {
  // The pack and its programs take much of it, more or less as the build
  // carries debug information: copies of the music go on until it is full.
  const server = await startServer(['--pack', ctx.promptPack, '--drive-size', '40']);
  try {
    const page = await openTab(ctx.browser, server.url);
    await waitText(page, 'C:\\DRAVPACK>');
    let full = false;
    for (let i = 1; i <= 8 && !full; ++i) {
      for (const line of [`md \\FILL${i}`, `copy dravmodz\\*.* \\FILL${i}`]) {
        await type(page, line);
        await press(page, 'Enter');
        await waitPrompt(page, 20000);
      }
      full = (await screenText(page)).includes('Insufficient disk space');
    }
    if (!full) throw new Error('eight copies of the music did not fill the drive; the screen shows:\n' + (await screenText(page)));
    const drive = sh(`ls -d ${drivesDir}/*/drive-??????`).trim().split('\n')[0];
    const used = Number(sh(`df -B1 --output=used ${drive} | tail -1`).trim());
    if (!(used > 0 && used <= 40 << 20)) throw new Error('the drive holds ' + used + ' bytes against a 40 MB cap');
    // The session goes on.
    await type(page, 'echo STILL-HERE');
    await press(page, 'Enter');
    await waitFor(page, () => document.querySelector('.xterm-rows').innerText.split('\n').some((l) => l.trim() === 'STILL-HERE'),
                  'the echo after the full drive');
    ctx.note('a 40 MB drive, filled: ' + (used / 1048576).toFixed(1) + ' MB used');
    await page.close();
    const end = Date.now() + 5000;
    while (Date.now() < end && sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim() !== '') await sleep(100);
    if (sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim() !== '') throw new Error('the drive was left behind');
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('a recording plays at /play/NAME.cast, in the VGA font and colours', async (ctx) => {
  const dir = path.join(ctx.tmp, 'casts');
  fs.mkdirSync(dir, { recursive: true });
  // Shades, blocks, frames and letters in the 16 colours, as the pack records them.
  const art = [];
  for (let row = 0; row < 8; ++row) {
    art.push(`\x1b[${row + 10};1H`);
    for (let c = (row & 1) * 8; c < (row & 1) * 8 + 8; ++c) {
      art.push(`\x1b[0;${(c & 8 ? 90 : 30) + (c & 7)};${40 + ((c + row + 1) & 7)}m` + '\u2591\u2592\u2593\u2588\u2580\u2584\u2554\u2557\u00c7\u00e9');
    }
  }
  const events = [[0.0, '\x1b[H\x1b[2J'], [0.2, '\x1b[5;10H\x1b[38;2;85;255;255mA RECORDED RUN OF THE PACK'], [0.3, art.join('')]];
  fs.writeFileSync(path.join(dir, 'road.cast'), '{"version": 2, "width": 80, "height": 25}\n' +
                   events.map((e) => JSON.stringify([e[0], 'o', e[1]])).join('\n') + '\n');
  const server = await startServer(['--recordings', dir]);
  try {
    const page = await ctx.browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(server.url + 'play/road.cast');
    await waitFor(page, () => document.body.innerText.includes('A RECORDED RUN OF THE PACK'), 'the recording to play');
    await waitFor(page, () => window.packPlayer.done, 'the end of the recording');
    await settled(page);
    const screen = await screenCells(page);
    const png = await page.screenshot({ type: 'png' });
    keepShot('play-1280x900.png', png);
    const r = compareGlyphs(decodePng(png), screen, readPsf(ctx.consoleFont));
    if (r.glyphCells < 560 || r.equal / r.glyphCells < 0.98 || r.offPalette.size || r.seams > r.edges * 0.02)
      throw new Error(`the recording: ${r.equal} of ${r.glyphCells} cells the VGA glyph (${r.wrong.join(' ')}), ` +
                      `colours off the palette: ${[...r.offPalette].join(' ')}, ${r.seams} seams in ${r.edges} edges`);
    ctx.note(`the recording at 1280x900: ${r.equal} of ${r.glyphCells} cells the VGA glyph, ${r.seams} seams in ${r.edges} edges`);
    for (const bad of ['play/..%2Fcasts', 'play/nothere.cast', 'casts/..%2F..%2Fetc%2Fpasswd']) {
      const res = await get(server.url + bad);
      if (res.status !== 404) throw new Error(bad + ' gave ' + res.status);
    }
    await page.close();
  } finally {
    server.child.kill('SIGTERM');
  }
});

test('a page of another site opens no pack, nor one that points its name at 127.0.0.1', async (ctx) => {
  // Browsers let any page open a WebSocket to any address: a page of
  // another origin (another port of this machine) tries.
  const target = new URL(ctx.server.url);
  const foreign = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end(`<!doctype html><script>
      window.result = { opened: false, bytes: 0, closed: false };
      const ws = new WebSocket('ws://${target.host}/ws');
      ws.binaryType = 'arraybuffer';
      ws.onopen = () => { result.opened = true; ws.send(new Uint8Array([75, 110, 13])); };
      ws.onmessage = (e) => { result.bytes += e.data.byteLength || e.data.length; };
      ws.onclose = () => { result.closed = true; };
    </script>`);
  });
  await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
  const started = () => (ctx.server.log().match(/session \w+ started/g) || []).length;
  const before = started();
  try {
    const page = await ctx.browser.newPage();
    await page.goto(`http://127.0.0.1:${foreign.address().port}/`);
    await waitFor(page, () => window.result && (window.result.closed || window.result.bytes > 0), 'the foreign socket to close');
    await sleep(300);
    const result = await page.evaluate(() => window.result);
    if (result.opened || result.bytes > 0) throw new Error(`a foreign page opened ws://${target.host}/ws and got ${result.bytes} bytes`);
    // DNS rebinding: a site's own name, now resolving to 127.0.0.1
    // (--host-resolver-rules), makes the pack's page its own origin.
    const res = await page.goto(`http://${REBIND_NAME}:${target.port}/`);
    await sleep(1500);
    if (res.status() !== 421) throw new Error(`the page under ${REBIND_NAME} gave ${res.status()}`);
    if (started() !== before) throw new Error('a foreign page started a session:\n' + ctx.server.log());
    await page.close();
  } finally {
    foreign.close();
  }
});

test('the server listens on loopback only unless --listen says otherwise', async (ctx) => {
  const port = new URL(ctx.server.url).port;
  const lines = sh(`ss -Hltn 'sport = :${port}'`).trim().split('\n').filter(Boolean);
  if (lines.length !== 1 || !/127\.0\.0\.1:/.test(lines[0])) throw new Error('listening as: ' + lines.join(' | '));
});

// --- running them ----------------------------------------------------------
(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pack-web-test-'));
  process.on('exit', () => {
    fs.rmSync(tmp, { recursive: true, force: true });
    fs.rmSync(drivesDir, { recursive: true, force: true });
  });
  const promptPack = path.join(tmp, 'prompt-pack');
  fs.cpSync(path.join(build, 'pack/tree'), promptPack, { recursive: true });
  fs.copyFileSync(path.join(build, 'bin/doscmd'), path.join(promptPack, 'dravpack.exe'));
  const server = await startServer([]);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync',
                // Tabs in the background go on drawing, as each visitor's tab is in front of them.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows', '--user-data-dir=' + path.join(tmp, 'profile'),
                `--host-resolver-rules=MAP ${REBIND_NAME} 127.0.0.1`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  const only = process.env.PACK_WEB_TEST;
  let failed = 0;
  for (const c of cases) {
    if (only && !c.name.includes(only)) continue;
    const notes = [];
    const ctx = { browser, server, tmp, promptPack, consoleFont, note: (s) => notes.push(s) };
    const t0 = Date.now();
    try {
      await c.fn(ctx);
      console.log(`ok   ${c.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      failed += 1;
      console.log(`FAIL ${c.name}\n${e.stack || e}`);
    }
    for (const n of notes) console.log('     ' + n);
    // Whatever a failed case left open is closed before the next.
    for (const p of await browser.pages()) await p.close();
    const end = Date.now() + 5000;
    while (Date.now() < end && (sessionUsers() !== '' || sh(`ls -d ${drivesDir}/*/drive-?????? 2>/dev/null`).trim() !== ''))
      await sleep(100);
  }
  await browser.close();
  server.child.kill('SIGTERM');
  await sleep(300);
  if (failed) console.log('--- server log ---\n' + server.log());
  fs.rmSync(tmp, { recursive: true, force: true });
  fs.rmSync(drivesDir, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.log(e.stack || e); process.exit(1); });
