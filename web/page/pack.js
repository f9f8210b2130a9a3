// The tab's side of pack-web: the pack's 80x25 screen drawn by xterm.js in
// the VGA font and colours, scaled to fill the window; joined to this tab's
// own pack over a WebSocket; the pack's music played through WebAudio; the
// saved application offered as a download; a bar of the DOS keys a phone
// lacks; a new pack when the last one has ended.
(function () {
  'use strict';

  const statusLine = document.getElementById('status');
  const stage = document.getElementById('stage');
  const again = document.getElementById('again');
  const stats = { bytesIn: 0, audioBytes: 0, audioFrames: 0, audioChunks: 0, audioStreams: 0, files: [],
                  ended: null, sessions: 0, fontSize: 0, zoom: 1, layout: 'under', keys: [] };
  let term = null;
  let images = null;
  let socket = null;
  const encoder = new TextEncoder();

  function sendTagged(tag, bytes) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    const message = new Uint8Array(bytes.length + 1);
    message[0] = tag.charCodeAt(0);
    message.set(bytes, 1);
    socket.send(message);
  }
  function sendKeys(text) {
    // The last keys sent, for a look from the browser's tools (and the tests).
    stats.keys.push(text);
    if (stats.keys.length > 64) stats.keys.shift();
    sendTagged('K', encoder.encode(text));
  }

  function cellPixels() {
    const cell = term._core && term._core._renderService ? term._core._renderService.dimensions.css.cell : null;
    return cell ? { width: cell.width, height: cell.height } : { width: 0, height: 0 };
  }
  function sendSize() {
    const cell = cellPixels();
    const b = new Uint8Array(8);
    const v = new DataView(b.buffer);
    v.setUint16(0, term.cols, true); v.setUint16(2, term.rows, true);
    v.setUint16(4, Math.round(cell.width * term.cols), true); v.setUint16(6, Math.round(cell.height * term.rows), true);
    sendTagged('R', b);
  }
  let sentSize = '';
  function fitWindow() {
    if (!term) return;
    // A phone's keyboard shrinks the visual viewport; the page then fits
    // what is left (pinch zoom shrinks it too, and is left alone).
    const vv = window.visualViewport;
    if (vv && Math.abs(vv.scale - 1) < 0.01) document.body.style.height = vv.height + 'px';
    else if (!vv) document.body.style.height = '';
    // With the key bar, under the screen or beside it: whichever gives the larger screen.
    let base = 0;
    for (const side of keyBar.hidden ? [false] : [false, true]) {
      document.body.classList.toggle('side', side);
      const f = PackScreen.fontSizeFor(stage.clientWidth, stage.clientHeight);
      if (f > base) { base = f; stats.layout = side ? 'side' : 'under'; }
    }
    document.body.classList.toggle('side', stats.layout === 'side');
    stage.classList.toggle('zoomed', stats.zoom !== 1);
    stats.fontSize = PackScreen.fit(term, stage, stats.zoom, images);
    // The cells take their new size when the terminal next measures them.
    requestAnimationFrame(sizeChanged);
  }
  // The pack learns the window's pixels (sixel pictures are scaled to them).
  function sizeChanged() {
    const cell = cellPixels();
    const key = cell.width + 'x' + cell.height;
    if (cell.width > 0 && key !== sentSize) { sentSize = key; sendSize(); }
  }
  window.addEventListener('resize', fitWindow);
  window.addEventListener('orientationchange', fitWindow);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitWindow);

  // A double tap zooms into the screen at the tapped place, and another back.
  let lastTap = 0;
  let touchFrom = null;
  stage.addEventListener('touchstart', (event) => {
    const t = event.touches[0];
    touchFrom = event.touches.length === 1 ? { x: t.clientX, y: t.clientY } : null;
  }, { passive: true });
  stage.addEventListener('touchend', (event) => {
    // Only a tap counts: not the end of a pan over a zoomed screen, nor of a pinch.
    const t = event.changedTouches[0];
    const tap = touchFrom && event.touches.length === 0 &&
                Math.abs(t.clientX - touchFrom.x) < 10 && Math.abs(t.clientY - touchFrom.y) < 10;
    touchFrom = null;
    if (!tap) { lastTap = 0; return; }
    const now = Date.now();
    if (now - lastTap < 350) {
      event.preventDefault();
      lastTap = 0;
      const rect = stage.getBoundingClientRect();
      const at = { x: (t.clientX - rect.left + stage.scrollLeft) / stage.scrollWidth,
                   y: (t.clientY - rect.top + stage.scrollTop) / stage.scrollHeight };
      stats.zoom = stats.zoom === 1 ? 2 : 1;
      fitWindow();
      stage.scrollLeft = at.x * stage.scrollWidth - stage.clientWidth / 2;
      stage.scrollTop = at.y * stage.scrollHeight - stage.clientHeight / 2;
      return;
    }
    lastTap = now;
    // A tap on the screen brings up the phone's keyboard.
    if (term) term.focus();
  });

  // --- The keys a phone lacks, as buttons: each sends what the keyboard
  // path sends for its key (the terminal's own key handling makes the bytes,
  // so cursor-key modes and Ctrl come out the same).
  const keyBar = document.getElementById('keys');
  const fkeys = document.getElementById('fkeys');
  const ctrlButton = document.getElementById('ctrl');
  const keyToggle = document.getElementById('keys-toggle');
  const touch = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const KEY_CODES = { Escape: 27, Tab: 9, Enter: 13, PageUp: 33, PageDown: 34, End: 35, Home: 36,
                      ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };
  for (let i = 1; i <= 10; ++i) KEY_CODES['F' + i] = 111 + i;
  let ctrlArmed = false;
  function armCtrl(on) {
    ctrlArmed = on;
    ctrlButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  // Ctrl and a character typed on the phone's keyboard: its control code.
  function withCtrl(data) {
    if (data.length !== 1) return data;
    const c = data.toUpperCase().charCodeAt(0);
    if (c >= 64 && c <= 95) return String.fromCharCode(c - 64);  // @ A-Z [ \ ] ^ _
    if (c === 32) return '\x00';
    return data;
  }
  function pressKey(key) {
    if (!term) return;
    const event = new KeyboardEvent('keydown', { key, code: key, ctrlKey: ctrlArmed, bubbles: true, cancelable: true });
    for (const p of ['keyCode', 'which']) Object.defineProperty(event, p, { get: () => KEY_CODES[key] });
    armCtrl(false);
    term.textarea.dispatchEvent(event);
    term.textarea.dispatchEvent(new KeyboardEvent('keyup', { key, code: key, bubbles: true }));
  }
  function showKeys(on) {
    keyBar.hidden = !on;
    document.body.classList.toggle('with-keys', on);
    keyToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    document.getElementById('break').hidden = on;  // the bar has its own
    fitWindow();
  }
  // A press on the bar keeps the focus where it is (the phone's keyboard stays).
  keyBar.addEventListener('mousedown', (event) => event.preventDefault());
  keyBar.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.key) pressKey(button.dataset.key);
    else if (button === ctrlButton) armCtrl(!ctrlArmed);
    else if (button.id === 'fn') {
      fkeys.hidden = !fkeys.hidden;
      button.setAttribute('aria-expanded', fkeys.hidden ? 'false' : 'true');
      fitWindow();
    } else if (button.id === 'bar-break') breakKey();
    if (!touch && term) term.focus();
  });
  keyToggle.addEventListener('click', () => { showKeys(keyBar.hidden); });
  if (touch) showKeys(true);

  function breakKey() {
    sendTagged('K', new Uint8Array([0x1c]));
  }
  document.getElementById('break').addEventListener('click', () => {
    breakKey();
    if (term) term.focus();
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

  // Downloads stay listed for as long as the tab is open, through later packs.
  function showFile(name, url) {
    if (stats.files.some((f) => f.url === url)) return;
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
    fitWindow();
  }

  function ended(reason, text) {
    if (stats.ended) return;
    stats.ended = reason;
    statusLine.textContent = text;
    again.hidden = false;
    format = null;
  }

  // --- A session: one WebSocket to a pack of this tab's own. ---
  function connect() {
    stats.ended = null;
    stats.sessions += 1;
    again.hidden = true;
    statusLine.textContent = 'connecting\u2026';
    const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws' +
                             (chosenPack ? '?pack=' + encodeURIComponent(chosenPack) : ''));
    socket = ws;
    ws.binaryType = 'arraybuffer';
    ws.addEventListener('open', () => {
      if (ws !== socket) return;
      statusLine.textContent = 'running: your own copy of the pack';
      sentSize = '';
      fitWindow();
      sizeChanged();
      term.focus();
    });
    ws.addEventListener('message', (event) => {
      if (ws !== socket) {
        // An earlier pack's last words: only its downloads still matter.
        if (typeof event.data === 'string') {
          const m = JSON.parse(event.data);
          if (m.type === 'file') showFile(m.name, m.url);
        }
        return;
      }
      if (typeof event.data === 'string') {
        const m = JSON.parse(event.data);
        if (m.type === 'file') showFile(m.name, m.url);
        const told = (why) => why[0].toUpperCase() + why.slice(1) + '.';
        if (m.type === 'busy') ended('busy', m.reason ? told(m.reason) : 'Busy: every place is taken. Try again in a few minutes.');
        if (m.type === 'warning' && m.reason) statusLine.textContent = told(m.reason);
        if (m.type === 'ended') {
          const why = m.reason || 'the pack ended';
          ended(why, told(why));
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
    ws.addEventListener('close', () => {
      if (ws === socket) ended('connection closed', 'The connection closed.');
    });
  }
  again.addEventListener('click', () => {
    term.reset();
    connect();
  });

  // --- The art packs the server offers (pack-web --packs), each opened in
  // packview in a session of its own; ?pack=NAME in the page's address
  // opens one at once.
  let chosenPack = new URLSearchParams(location.search).get('pack') || '';
  const packList = document.getElementById('pack-list');
  fetch('/packs').then((r) => (r.ok ? r.json() : { packs: [] })).then((offered) => {
    for (const name of offered.packs || []) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      packList.appendChild(option);
    }
    packList.value = chosenPack;
    document.getElementById('packs').hidden = !(offered.packs || []).length;
  }).catch(() => {});
  document.getElementById('pack-open').addEventListener('click', () => {
    chosenPack = packList.value;
    const old = socket;
    term.reset();
    connect();
    if (old) old.close();
  });

  // --- The terminal, once its font is here.
  PackScreen.open(document.getElementById('terminal'), {
    // The pack asks the terminal for its cell size in pixels (CSI 16 t);
    // without these the pixel mode cannot start.
    windowOptions: { getWinSizePixels: true, getCellSizePixels: true, getWinSizeChars: true },
  }).catch((e) => { statusLine.textContent = 'the page could not start its terminal: ' + e; throw e; }).then((t) => {
    term = t;
    images = new ImageAddon.ImageAddon({ sixelSupport: true, iipSupport: false });
    term.loadAddon(images);
    if (term._core._renderService && term._core._renderService.onDimensionsChange) {
      term._core._renderService.onDimensionsChange(sizeChanged);
    }
    term.onData((data) => {
      if (ctrlArmed) { armCtrl(false); data = withCtrl(data); }
      sendKeys(data);
    });
    term.onBinary((s) => sendTagged('K', Uint8Array.from(s, (c) => c.charCodeAt(0) & 0xff)));
    Object.assign(window.pack, { term, images });
    fitWindow();
    connect();
  });
  window.pack = { term, stats, images, sendKeys: (text) => sendKeys(text) };
})();
