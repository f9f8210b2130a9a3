// A recorded run (asciicast v2: a header line, then [time, "o", text] for
// each write to the terminal) played back in the tab's own screen: the VGA
// font and palette, scaled to the window. Space pauses, the buttons too.
(function () {
  'use strict';

  const statusLine = document.getElementById('status');
  const stage = document.getElementById('stage');
  const pauseButton = document.getElementById('pause');
  const name = location.pathname.split('/').pop();
  const state = { events: [], next: 0, started: 0, pausedAt: null, timer: null, done: false, term: null };
  window.packPlayer = state;

  function parse(text) {
    const lines = text.split('\n').filter((l) => l.trim() !== '');
    if (lines.length === 0) throw new Error('the recording is empty');
    const header = JSON.parse(lines[0]);
    if (header.version !== 2) throw new Error('not an asciicast v2 recording');
    const events = [];
    for (const line of lines.slice(1)) {
      let e;
      try { e = JSON.parse(line); } catch (err) { continue; }  // a line cut short at the end of a run
      if (Array.isArray(e) && e[1] === 'o' && typeof e[0] === 'number' && typeof e[2] === 'string') events.push(e);
    }
    return { cols: header.width || 80, rows: header.height || 25, events };
  }

  // Writes every event that is due, then waits for the next one.
  function play() {
    clearTimeout(state.timer);
    if (state.pausedAt !== null) return;
    const now = (performance.now() - state.started) / 1000;
    while (state.next < state.events.length && state.events[state.next][0] <= now) {
      state.term.write(state.events[state.next][2]);
      state.next += 1;
    }
    if (state.next >= state.events.length) {
      state.done = true;
      statusLine.textContent = 'the end of the recorded run';
      return;
    }
    state.timer = setTimeout(play, Math.max(0, (state.events[state.next][0] - now) * 1000));
  }
  function pause(on) {
    if (on && state.pausedAt === null) {
      state.pausedAt = performance.now();
      clearTimeout(state.timer);
    } else if (!on && state.pausedAt !== null) {
      state.started += performance.now() - state.pausedAt;
      state.pausedAt = null;
      play();
    }
    pauseButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    pauseButton.textContent = on ? 'Play' : 'Pause';
  }
  function restart() {
    state.term.reset();
    state.next = 0;
    state.done = false;
    state.started = performance.now();
    statusLine.textContent = 'a recorded run (no sound)';
    if (state.pausedAt !== null) state.pausedAt = state.started;
    play();
  }
  pauseButton.addEventListener('click', () => pause(state.pausedAt === null));
  document.getElementById('replay').addEventListener('click', restart);
  window.addEventListener('keydown', (e) => {
    if (e.key === ' ') { e.preventDefault(); pause(state.pausedAt === null); }
  });

  fetch('/casts/' + encodeURIComponent(name)).then((res) => {
    if (!res.ok) throw new Error('no recording of that name (' + res.status + ')');
    return res.text();
  }).then(async (text) => {
    const cast = parse(text);
    state.events = cast.events;
    state.term = await PackScreen.open(document.getElementById('terminal'),
                                       { cols: cast.cols, rows: cast.rows, disableStdin: true });
    const fit = () => PackScreen.fit(state.term, stage);
    window.addEventListener('resize', fit);
    fit();
    restart();
  }).catch((e) => { statusLine.textContent = String(e.message || e); });
})();
