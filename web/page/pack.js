// The tab's side of pack-web: a terminal of at least 80x25 cells in the VGA
// colours, joined to this tab's own pack over a WebSocket; the pack's music
// played through WebAudio; the saved application offered as a download.
(function () {
  'use strict';

  const VGA = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
               '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = { background: VGA[0], foreground: VGA[7], cursor: VGA[7], cursorAccent: VGA[0] };
  names.forEach((n, i) => {
    theme[n] = VGA[i];
    theme['bright' + n[0].toUpperCase() + n.slice(1)] = VGA[i + 8];
  });

  const statusLine = document.getElementById('status');
  const term = new Terminal({
    cols: 80, rows: 25, theme, allowProposedApi: true, scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace', fontSize: 16,
    drawBoldTextInBrightColors: false,
    // The pack asks the terminal for its cell size in pixels (CSI 16 t);
    // without these the pixel mode cannot start.
    windowOptions: { getWinSizePixels: true, getCellSizePixels: true, getWinSizeChars: true },
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  const images = new ImageAddon.ImageAddon({ sixelSupport: true, iipSupport: false });
  term.loadAddon(images);
  term.open(document.getElementById('terminal'));

  const stats = { bytesIn: 0, audioBytes: 0, audioFrames: 0, audioChunks: 0, audioStreams: 0, files: [], ended: null };
  window.pack = { term, stats, images, sendKeys: (text) => sendKeys(text) };

  const socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
  socket.binaryType = 'arraybuffer';
  const encoder = new TextEncoder();

  function sendTagged(tag, bytes) {
    if (socket.readyState !== WebSocket.OPEN) return;
    const message = new Uint8Array(bytes.length + 1);
    message[0] = tag.charCodeAt(0);
    message.set(bytes, 1);
    socket.send(message);
  }
  function sendKeys(text) { sendTagged('K', encoder.encode(text)); }

  // At least 80x25; larger when the window has room (the pack centres its screen).
  function sendSize() {
    const cell = term._core && term._core._renderService ? term._core._renderService.dimensions.css.cell : null;
    const w = cell ? Math.round(cell.width * term.cols) : 0;
    const h = cell ? Math.round(cell.height * term.rows) : 0;
    const b = new Uint8Array(8);
    const v = new DataView(b.buffer);
    v.setUint16(0, term.cols, true); v.setUint16(2, term.rows, true);
    v.setUint16(4, w, true); v.setUint16(6, h, true);
    sendTagged('R', b);
  }
  function fitWindow() {
    const want = fit.proposeDimensions();
    if (!want) return;
    const cols = Math.max(80, want.cols || 80), rows = Math.max(25, want.rows || 25);
    if (cols !== term.cols || rows !== term.rows) term.resize(cols, rows);
  }
  term.onResize(sendSize);
  window.addEventListener('resize', fitWindow);

  term.onData(sendKeys);
  term.onBinary((s) => sendTagged('K', Uint8Array.from(s, (c) => c.charCodeAt(0) & 0xff)));
  document.getElementById('break').addEventListener('click', () => {
    sendTagged('K', new Uint8Array([0x1c]));
    term.focus();
  });

  // --- Sound: PCM from the pack's sink, played in order as it comes. ---
  let audio = null;
  let format = null;
  let playAt = 0;
  function startAudio() {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    audio.resume();
  }
  // Browsers start sound only after the visitor did something.
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('pointerdown', startAudio, true);

  function playSamples(bytes) {
    if (!format || !audio || audio.state !== 'running') return;
    const width = format.bits <= 8 ? 1 : 2;
    const frames = Math.floor(bytes.length / (width * format.channels));
    if (frames === 0) return;
    const buffer = audio.createBuffer(format.channels, frames, format.rate);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let ch = 0; ch < format.channels; ++ch) {
      const out = buffer.getChannelData(ch);
      for (let i = 0; i < frames; ++i) {
        const at = (i * format.channels + ch) * width;
        out[i] = width === 1 ? (view.getUint8(at) - 128) / 128 : view.getInt16(at, true) / 32768;
      }
    }
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    const now = audio.currentTime;
    // A gap (the stream started, or the tab fell behind): start a little ahead.
    if (playAt < now + 0.02 || playAt > now + 1.0) playAt = now + 0.08;
    source.start(playAt);
    playAt += buffer.duration;
    stats.audioFrames += frames;
    stats.audioBytes += bytes.length;
    stats.audioChunks += 1;
  }

  function showFile(name, url) {
    stats.files.push({ name, url });
    const list = document.getElementById('file-list');
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    item.appendChild(link);
    list.appendChild(item);
    document.getElementById('files').hidden = false;
  }

  socket.addEventListener('open', () => {
    statusLine.textContent = 'running: your own copy of the pack';
    fitWindow();
    sendSize();
    term.focus();
  });
  socket.addEventListener('message', (event) => {
    if (typeof event.data === 'string') {
      const m = JSON.parse(event.data);
      if (m.type === 'file') showFile(m.name, m.url);
      if (m.type === 'busy') statusLine.textContent = 'busy, try again in a few minutes';
      if (m.type === 'ended') {
        stats.ended = m.reason || 'ended';
        statusLine.textContent = stats.ended + '. Reload the page to start again.';
      }
      return;
    }
    const bytes = new Uint8Array(event.data);
    const tag = String.fromCharCode(bytes[0]);
    if (tag === 'T') {
      stats.bytesIn += bytes.length - 1;
      term.write(bytes.subarray(1));
    } else if (tag === 'a') {
      const v = new DataView(event.data, 1);
      format = { rate: v.getUint32(0, true), channels: v.getUint8(4), bits: v.getUint8(5) };
      stats.audioStreams += 1;
      playAt = 0;
    } else if (tag === 'A') {
      playSamples(bytes.subarray(1));
    }
  });
  socket.addEventListener('close', () => {
    if (!stats.ended) {
      stats.ended = 'connection closed';
      statusLine.textContent = 'The connection closed. Reload the page to start again.';
    }
  });
})();
