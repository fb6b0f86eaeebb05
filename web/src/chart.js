// The chart of a plan, as the shared C++ chart lays it out and writes it (plot/layout.h,
// plot/svg_writer.h): the page shows the SVG of the view laid out for its width, and
// downloads the SVG that gxeplan-table --plot writes, byte for byte, and the PNG of it at
// --plot's pixels. Nothing is decided here but which view to show.

// "ROR_{E|G}" as pieces of plain text and subscripts.
export function pieces(text) {
  const out = [];
  const pattern = /_\{([^}]*)\}/g;
  let at = 0;
  for (const match of text.matchAll(pattern)) {
    if (match.index > at) out.push({ text: text.slice(at, match.index), sub: false });
    out.push({ text: match[1], sub: true });
    at = match.index + match[0].length;
  }
  if (at < text.length) out.push({ text: text.slice(at), sub: false });
  return out;
}

// The text in HTML, its subscripts in <sub>.
export function setHtmlText(element, text) {
  element.replaceChildren();
  for (const piece of pieces(text)) {
    if (piece.sub) {
      const sub = document.createElement('sub');
      sub.textContent = piece.text;
      element.append(sub);
    } else {
      element.append(piece.text);
    }
  }
}

// The plain words of a text, for an accessible name: "ROR E|G".
export function plainText(text) {
  return pieces(text)
    .map((piece) => (piece.sub ? ` ${piece.text}` : piece.text))
    .join('');
}

// The view to show in width CSS pixels: the widest laid out for no more than it, shown at
// the width (its text grows with it, never shrinks below the style's sizes), or below the
// narrowest the narrowest, shrunk to fit.
export function viewFor(chart, width) {
  let chosen = chart.views[0];
  for (const view of chart.views) if (view.width <= width) chosen = view;
  return chosen;
}

function svgElement(text) {
  const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
  return document.importNode(parsed.documentElement, true);
}

function download(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The SVG of --plot drawn into a canvas of --plot's PNG pixels, by the browser's own
// renderer: the picture --plot's PNG is, in the browser's rasterisation.
export function pngOf(chart) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const url = URL.createObjectURL(new Blob([chart.svg], { type: 'image/svg+xml' }));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = chart.pngWidth;
      canvas.height = chart.pngHeight;
      canvas.getContext('2d').drawImage(image, 0, 0, chart.pngWidth, chart.pngHeight);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the PNG could not be made'))), 'image/png');
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('the SVG could not be drawn'));
    };
    image.src = url;
  });
}

function button(id, text, action) {
  const b = document.createElement('button');
  b.type = 'button';
  b.id = id;
  b.textContent = text;
  b.addEventListener('click', action);
  return b;
}

// Draws chart into the element figure (emptied first), width CSS pixels wide, with its
// downloads under it.
export function drawChart(figure, chart, width) {
  figure.replaceChildren();
  const view = viewFor(chart, width);
  const svg = svgElement(view.svg);
  svg.setAttribute('width', String(width));
  svg.setAttribute('height', String(Math.round((width * view.height) / view.width)));
  // The page's styles set every SVG in the page in the page's face; the chart keeps its
  // own, which its lines were measured in (set through the CSSOM, as the page's policy
  // takes no style attribute).
  svg.style.fontFamily = svg.getAttribute('font-family');
  const desc = svg.querySelector('desc');
  if (desc) desc.textContent += ' The table below holds every value.';
  figure.append(svg);

  const caption = document.createElement('figcaption');
  caption.className = 'actions chart-downloads';
  const message = document.createElement('span');
  message.className = 'chart-download-note';
  message.setAttribute('role', 'status');
  caption.append(
    button('download-svg', 'Download SVG', () => download('gxeplan.svg', new Blob([chart.svg], { type: 'image/svg+xml' }))),
    button('download-png', 'Download PNG', () =>
      pngOf(chart).then(
        (blob) => download('gxeplan.png', blob),
        (error) => {
          message.textContent = `No PNG: ${error.message}.`;
        },
      ),
    ),
  );
  const pdf = document.createElement('p');
  pdf.className = 'chart-pdf-note';
  pdf.textContent =
    'The SVG is the file gxeplan-table --plot writes for this plan; the PNG is that SVG at --plot\u2019s 300 pixels per inch, ' +
    'drawn by your browser. No PDF: a page can make one only through the print dialog, which keeps neither the chart\u2019s ' +
    'size nor its fonts; gxeplan-table --plot chart.pdf writes it.';
  caption.append(message, pdf);
  figure.append(caption);
}
