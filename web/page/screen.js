// The pack's screen in the page, for the live tab and for recordings alike:
// an xterm.js terminal in the VGA font (made from the console's PSF font at
// build time) and the VGA palette, its font size chosen so that the screen
// fills the room it is given.
(function () {
  'use strict';

  const VGA = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
               '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = {
    background: VGA[0], foreground: VGA[7], cursor: VGA[7], cursorAccent: VGA[0],
    selectionBackground: 'rgba(170, 170, 170, 0.5)',
  };
  names.forEach((n, i) => {
    theme[n] = VGA[i];
    theme['bright' + n[0].toUpperCase() + n.slice(1)] = VGA[i + 8];
  });

  // The font size (CSS pixels) for a screen of cols x rows VGA cells of 8x16
  // pixels in a room of width x height. A whole number of CSS pixels (the
  // browser lays text out in fractions of a CSS pixel that others do not
  // meet exactly: rows and cells would drift off the pixel grid); cells of a
  // whole number of device pixels where that still fills 90% of the room in
  // its limiting direction (cells start on whole pixels: no seams between
  // them); and each VGA pixel a whole number of device pixels (crisp) where
  // that does too.
  function fontSizeFor(width, height, cols = 80, rows = 25) {
    const dpr = window.devicePixelRatio || 1;
    const across = cols / 2, down = rows;
    const largest = Math.max(1, Math.floor(Math.min(width / across, height / down)));
    const fills = (f) => Math.max(across * f / width, down * f / height) >= 0.9;
    const whole = (v) => Math.abs(v - Math.round(v)) < 1e-6;
    let seamless = 0;
    for (let f = largest; f >= 1 && fills(f); --f) {
      if (whole(f * dpr / 16)) return f;             // crisp
      if (!seamless && whole(f / 2 * dpr)) seamless = f;
    }
    return seamless || largest;
  }

  let fontLoaded = null;
  function loadFont() {
    if (!fontLoaded) {
      const font = new FontFace('VGA', 'url(/assets/vga.ttf)');
      document.fonts.add(font);
      fontLoaded = font.load();
    }
    return fontLoaded;
  }

  // A terminal of cols x rows in the VGA look, opened in `element` once the
  // font is here (its cells are measured with it).
  async function open(element, options = {}) {
    await loadFont();
    const term = new Terminal(Object.assign({
      cols: 80, rows: 25, theme, allowProposedApi: true, scrollback: 0,
      fontFamily: 'VGA', fontSize: 16, lineHeight: 1, letterSpacing: 0,
      fontWeight: 'normal', fontWeightBold: 'normal', drawBoldTextInBrightColors: false,
      // The VGA cursor: an underline, blinking, in the colour of its cell.
      cursorStyle: 'underline', cursorInactiveStyle: 'underline', cursorBlink: true,
    }, options));
    term.open(element);
    return term;
  }

  // Gives the terminal the font size that fits it to `room`, times `zoom`.
  function fit(term, room, zoom = 1, images = null) {
    const size = fontSizeFor(room.clientWidth, room.clientHeight, term.cols, term.rows) * zoom;
    if (term.options.fontSize !== size) {
      term.options.fontSize = size;
      // Pictures follow the cells: the image layer takes the new size once
      // the cells have it.
      if (images && images._renderer) images._renderer.rescaleCanvas();
      term.refresh(0, term.rows - 1);
    }
    return size;
  }

  window.PackScreen = { VGA, theme, fontSizeFor, loadFont, open, fit };
})();
