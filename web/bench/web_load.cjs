// pack-web under load: eight tabs at once in headless Chromium, each with
// a sound card, showing an ANSI picture of the art browser while its
// background music plays. Measures the CPU and memory of the server and of
// the sessions, the bytes each tab receives (text and sound), and the time
// from a key pressed in one tab to the change in that tab's screen.
// With --attack, the same under attack: meanwhile a ninth client holds
// 1,000 connections that never send a request (from many addresses, opening
// a new one for each closed), and a ninth session fills its drive.
// Usage: node web_load.cjs BUILD_DIR [SECONDS] [--attack]
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const attack = process.argv.includes('--attack');
const plain = process.argv.slice(2).filter((a) => a !== '--attack');
const build = path.resolve(plain[0] || 'build');
const seconds = Number(plain[1] || process.env.PACK_WEB_LOAD_SECONDS || 20);
const net = require('net');
const puppeteer = require(path.join(build, 'web/npm/node_modules/puppeteer-core'));
const chromium = process.env.CHROMIUM || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
if (!chromium) { console.log('no chromium: skipped'); process.exit(0); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sh = (cmd) => { try { return execFileSync('/bin/sh', ['-c', cmd], { encoding: 'utf8' }); } catch (e) { return ''; } };
const TABS = 8;
const firstUid = 100000 + 16 * Math.floor(Math.random() * 20000);  // clear of systemd's ranges
const clockTicks = Number(sh('getconf CLK_TCK').trim() || 100);
const pageSize = Number(sh('getconf PAGESIZE').trim() || 4096);

// CPU seconds and resident bytes of a set of processes, from /proc.
function processes(filter) {
  let cpu = 0, rss = 0, count = 0;
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const st = fs.statSync('/proc/' + pid);
      if (!filter(Number(pid), st.uid)) continue;
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      cpu += (Number(fields[11]) + Number(fields[12])) / clockTicks;
      rss += Number(fields[21]) * pageSize;
      count += 1;
    } catch (e) { /* gone meanwhile */ }
  }
  return { cpu, rss, count };
}
function median(a) { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; }
function pct(a, p) { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)]; }
let serverLogForFailure = () => '';
function row(what, ours, goal) { console.log(`| ${what} | ${ours} | | | ${goal} |`); }

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pack-web-load-'));
  fs.chmodSync(tmp, 0o711);
  // Under attack the pack's first program is the interpreter's prompt (so
  // that one visitor can fill the drive), and the front end is "front".
  const serverArgs = ['--port', '0', '--first-uid', String(firstUid), '--per-client', '16'];
  if (attack) {
    const pack = path.join(tmp, 'pack');
    fs.cpSync(path.join(build, 'pack/tree'), pack, { recursive: true });
    fs.renameSync(path.join(pack, 'dravpack.exe'), path.join(pack, 'front.exe'));
    fs.copyFileSync(path.join(build, 'bin/doscmd'), path.join(pack, 'dravpack.exe'));
    serverArgs.push('--pack', pack, '--sessions', String(TABS + 1), '--drive-size', '64');
  }
  const server = spawn(path.join(build, 'bin/pack-web'), serverArgs,
                       { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: tmp } });
  let serverLog = '';
  server.stderr.on('data', (d) => { serverLog += d; });
  serverLogForFailure = () => '--- server log ---\n' + serverLog;
  // However the run ends (a failure on the way too), the server goes with it.
  process.on('exit', () => {
    if (server.exitCode === null) server.kill('SIGTERM');
    fs.rmSync(tmp, { recursive: true, force: true });
  });
  const url = await new Promise((resolve) => {
    let log = '';
    server.stdout.on('data', (d) => { log += d; const m = /(http:\/\/\S+\/)/.exec(log); if (m) resolve(m[1]); });
  });
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
                '--autoplay-policy=no-user-gesture-required', '--user-data-dir=' + path.join(tmp, 'profile')];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  const text = async (p) => {
    await p.bringToFront();
    return p.evaluate(() => { const rows = document.querySelector('.xterm-rows'); return rows ? rows.innerText : ''; });
  };
  const waitText = async (p, t, ms = 30000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) { if ((await text(p)).includes(t)) return; await sleep(100); }
    throw new Error('no "' + t + '":\n' + (await text(p)));
  };
  const press = async (p, ...keys) => { for (const k of keys) { await p.keyboard.press(k); await sleep(60); } };

  const tabs = [];
  for (let i = 0; i < TABS; ++i) {
    const p = await browser.newPage();
    await p.setViewport({ width: 1000, height: 640 });
    await p.goto(url);
    tabs.push(p);
  }
  for (const p of tabs) {
    if (attack) {
      await waitText(p, 'C:\\DRAVPACK>');
      await p.keyboard.type('front'); await press(p, 'Enter');
    }
    await waitText(p, 'Do you have a sound card?');
    await p.keyboard.type('y'); await press(p, 'Enter');
    await waitText(p, 'Which do you select?');
    await p.keyboard.type('1'); await press(p, 'Enter');
  }
  await sleep(1500);
  for (const p of tabs) {
    await press(p, 'Space');
    await waitText(p, '5. Exit');
    await press(p, 'ArrowDown', 'Enter');   // the art browser, with its background music
    await waitText(p, 'More!');
    await press(p, 'Enter');                // a picture
    await waitText(p, 'Press any key');
  }
  let flood = null;
  if (attack) {
    // The ninth session fills its drive, and then goes on trying.
    const filler = await browser.newPage();
    await filler.goto(url);
    await waitText(filler, 'C:\\DRAVPACK>');
    let line = '';
    for (let i = 0; i < 12; ++i) line += `md \\F${i}\rcopy dravmodz\\*.* \\F${i}\r`;
    await filler.evaluate((l) => window.pack.sendKeys(l), line);
    // The ninth client, from an address of its own and in a process of its
    // own: 1,000 connections that never send a request, a new one for each
    // that is closed (it reads, and drops, what a refusal says).
    const floodScript = `
      const net = require('net');
      let held = 0, opened = 0;
      const open = () => {
        const s = net.connect({ port: ${Number(new URL(url).port)}, host: '127.0.0.1', localAddress: '127.0.0.9' });
        held += 1; opened += 1;
        s.on('error', () => {});
        s.resume();
        s.on('close', () => { held -= 1; setTimeout(open, 20); });
      };
      for (let i = 0; i < 1000; ++i) open();
      process.on('SIGTERM', () => { console.log(held + ' ' + opened); process.exit(0); });`;
    flood = spawn(process.execPath, ['-e', floodScript], { stdio: ['ignore', 'pipe', 'inherit'] });
    flood.report = new Promise((resolve) => { let out = ''; flood.stdout.on('data', (d) => { out += d; }); flood.on('exit', () => resolve(out.trim())); });
    process.on('exit', () => { if (flood.exitCode === null) flood.kill('SIGKILL'); });
    await sleep(1000);
  }
  const before = await Promise.all(tabs.map((p) => p.evaluate(() => ({ ...window.pack.stats }))));
  const serverBefore = processes((pid) => pid === server.pid);
  const sessionsBefore = processes((pid, uid) => uid >= firstUid && uid < firstUid + TABS);
  const t0 = Date.now();

  // Key latency in the first tab while all eight play: the picture goes,
  // the page comes back; then the marker moves, one key at a time.
  const probe = tabs[0];
  await probe.bringToFront();
  await press(probe, 'Space');
  await waitText(probe, 'More!');
  await probe.evaluate(() => {
    window.latencies = [];
    const rows = document.querySelector('.xterm-rows');
    let pressed = null;
    let shown = rows.textContent;
    window.addEventListener('keydown', () => { pressed = performance.now(); }, true);
    // Only a change of the text counts (the marker moved), not a cursor drawn.
    new MutationObserver(() => {
      const now = rows.textContent;
      if (now === shown) return;
      shown = now;
      if (pressed !== null) { window.latencies.push(performance.now() - pressed); pressed = null; }
    }).observe(rows, { childList: true, subtree: true, characterData: true });
  });
  const samples = Math.max(20, Math.floor(seconds * 4));
  for (let i = 0; i < samples && Date.now() - t0 < seconds * 1000; ++i) {
    await probe.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await sleep(200);
  }
  while (Date.now() - t0 < seconds * 1000) await sleep(100);
  const elapsed = (Date.now() - t0) / 1000;
  const serverAfter = processes((pid) => pid === server.pid);
  const sessionsAfter = processes((pid, uid) => uid >= firstUid && uid < firstUid + TABS);
  const after = await Promise.all(tabs.map((p) => p.evaluate(() => ({ ...window.pack.stats }))));
  const latencies = await probe.evaluate(() => window.latencies);

  const perTab = after.map((a, i) => ({
    text: (a.bytesIn - before[i].bytesIn) / elapsed,
    sound: (a.audioBytes - before[i].audioBytes) / elapsed,
  }));
  const under = attack ? ' under attack' : '';
  if (flood) {
    flood.kill('SIGTERM');
    const [held, opened] = (await flood.report).split(' ');
    const refused = [...serverLog.matchAll(/refused (\d+) connection/g)].reduce((n, m) => n + Number(m[1]), 0);
    console.log(`the ninth client had ${held} connections open at the end, ${opened} opened; the server refused ${refused}`);
    const used = sh(`df -B1 --output=used ${tmp}/pack-web-drives/drive-* | tail -n +2`).trim().split(/\s+/).map(Number);
    console.log(`the fullest drive (the ninth session's, capped at 64 MB) holds ${(Math.max(...used) / 1048576).toFixed(1)} MB`);
  }
  console.log(`${TABS} tabs${under} for ${elapsed.toFixed(1)} s; ${sessionsAfter.count} session processes`);
  row(`8 sessions${under}: server CPU`, `${(100 * (serverAfter.cpu - serverBefore.cpu) / elapsed).toFixed(1)}% of a core`, '');
  row(`8 sessions${under}: sessions CPU (all)`, `${(100 * (sessionsAfter.cpu - sessionsBefore.cpu) / elapsed).toFixed(1)}% of a core`, '');
  row(`8 sessions${under}: server memory`, `${(serverAfter.rss / 1048576).toFixed(1)} MB`, '');
  row(`8 sessions${under}: sessions memory (all)`, `${(sessionsAfter.rss / 1048576).toFixed(1)} MB`, '');
  row('bandwidth per session: sound', `${(median(perTab.map((t) => t.sound)) / 1024).toFixed(1)} KB/s`, '');
  row('bandwidth per session: screen (a picture shown)', `${(median(perTab.map((t) => t.text)) / 1024).toFixed(2)} KB/s`, '');
  if (latencies.length) {
    row(`key to screen${under}, ${latencies.length} keys (median)`, `${median(latencies).toFixed(1)} ms`, '');
    row(`key to screen${under} (99th percentile)`, `${pct(latencies, 0.99).toFixed(1)} ms`, '');
  }
  await browser.close();
  server.kill('SIGTERM');
  await sleep(500);
  fs.rmSync(tmp, { recursive: true, force: true });
})().catch((e) => { console.log(e.stack || e); console.log(serverLogForFailure()); process.exit(1); });
