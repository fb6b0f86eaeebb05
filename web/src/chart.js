// The chart of a plan as SVG with real text, drawn with d3 from what the shared C++ chart
// (plan/plan_chart.h) decided: the axes' parameters and labels, the curves and their
// names, the target, the reference line and the sparse points. Nothing is chosen here
// but the drawing.
import { axisBottom, axisLeft } from 'd3-axis';
import { scaleLinear, scaleLog } from 'd3-scale';
import { select } from 'd3-selection';
import { line } from 'd3-shape';

const kSvg = 'http://www.w3.org/2000/svg';
// Okabe and Ito's colours, told apart by most colour-blind readers; a curve past the
// seventh takes a dashed line as well.
const kColours = ['#0072b2', '#d55e00', '#009e73', '#cc79a7', '#e69f00', '#56b4e9', '#000000'];
const kDashes = ['', '6 3', '2 3'];
// Markers only while they can be told apart; beyond, the lines alone.
const kMaxMarkers = 400;
// Below this width the legend goes under the plot rather than beside it.
const kNarrow = 560;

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

// The text in an SVG <text>, its subscripts in <tspan>s set lower and smaller.
function setSvgText(selection, text) {
  selection.text(null);
  for (const piece of pieces(text)) {
    const span = selection.append('tspan').text(piece.text);
    if (piece.sub) span.attr('baseline-shift', 'sub').attr('font-size', '70%');
  }
}

// The plain words of a text, for an accessible name: "ROR E|G".
export function plainText(text) {
  return pieces(text)
    .map((piece) => (piece.sub ? ` ${piece.text}` : piece.text))
    .join('');
}

function curveStyle(index) {
  return {
    colour: kColours[index % kColours.length],
    dash: kDashes[Math.floor(index / kColours.length) % kDashes.length],
  };
}

// Each curve's points in order of x, and the x values of sparse points.
function curvesOf(chart) {
  return chart.series.map((series, index) => {
    const points = series.x.map((x, n) => ({ x, y: series.y[n], sparse: series.sparse[n] }));
    points.sort((a, b) => a.x - b.x);
    return { name: series.name, points, ...curveStyle(index) };
  });
}

// A point drawn on the chart's axes: a logarithmic one leaves out those at or below 0.
let logX = false;
function drawable(point, log) {
  return Number.isFinite(point.y) && Number.isFinite(point.x) && (!log || point.y > 0) && (!logX || point.x > 0);
}

// Draws chart into the element figure (emptied first), width CSS pixels wide.
export function drawChart(figure, chart, width) {
  figure.replaceChildren();
  logX = Boolean(chart.xLog);
  const curves = curvesOf(chart);
  const anySparse = curves.some((c) => c.points.some((p) => p.sparse && drawable(p, chart.yLog)));
  const legend = [];
  if (curves.length > 1 || curves[0].name) {
    curves.forEach((c) => legend.push({ kind: 'curve', text: c.name, colour: c.colour, dash: c.dash }));
  }
  if (chart.target !== null) legend.push({ kind: 'target', text: chart.targetLabel });
  if (anySparse) legend.push({ kind: 'sparse', text: chart.sparseLabel });

  const title = document.createElement('h3');
  title.id = 'chart-title';
  setHtmlText(title, chart.title);
  const subtitle = document.createElement('p');
  subtitle.className = 'chart-subtitle';
  setHtmlText(subtitle, chart.subtitle);
  figure.append(title, subtitle);

  const narrow = width < kNarrow;
  // Room for the longest entry: its key, and about 7 pixels a character at 13 pixels.
  const longest = Math.max(0, ...legend.map((entry) => plainText(entry.text).length), plainText(chart.legendTitle).length - 4);
  const legendWidth = legend.length === 0 || narrow ? 0 : Math.min(300, 40 + 7 * longest);
  const legendRows = narrow ? legend.length + (chart.legendTitle ? 1 : 0) : 0;
  const margin = { top: 12, right: 16 + legendWidth, bottom: 52, left: 64 };
  const plotHeight = Math.round(Math.min(360, Math.max(220, width * 0.55)));
  const height = margin.top + plotHeight + margin.bottom + legendRows * 20;
  const plotWidth = Math.max(120, width - margin.left - margin.right);

  const svg = select(figure)
    .append('svg')
    .attr('xmlns', kSvg)
    .attr('width', width)
    .attr('height', height)
    .attr('viewBox', `0 0 ${width} ${height}`)
    .attr('role', 'img')
    .attr('aria-labelledby', 'chart-title chart-desc');
  const description = `${plainText(chart.yLabel)} against ${plainText(chart.xLabel)}` +
    (curves.length > 1 ? `, one curve for each ${plainText(chart.legendTitle)}: ${curves.map((c) => c.name).join(', ')}` : '') +
    '. The table below holds every value.';
  svg.append('desc').attr('id', 'chart-desc').text(description);

  const all = curves.flatMap((c) => c.points);
  const xs = all.filter((p) => !logX || p.x > 0).map((p) => p.x);
  const xMin = xs.length ? Math.min(...xs) : 1;
  const xMax = xs.length ? Math.max(...xs) : 10;
  // Values over decades (a screening level, a number of SNPs) on a logarithmic axis.
  const x = logX
    ? scaleLog().domain(xMin === xMax ? [xMin / 2, xMax * 2] : [xMin, xMax]).range([0, plotWidth])
    : scaleLinear().domain(xMin === xMax ? [xMin - 1, xMax + 1] : [xMin, xMax]).range([0, plotWidth]);
  if (xMin !== xMax) x.nice();

  let y;
  const ys = all.filter((p) => drawable(p, chart.yLog)).map((p) => p.y);
  if (chart.reference !== null) ys.push(chart.reference);
  if (chart.target !== null) ys.push(chart.target);
  if (chart.yLog) {
    const lo = ys.length ? Math.min(...ys) : 1;
    const hi = ys.length ? Math.max(...ys) : 10;
    y = scaleLog().domain(lo === hi ? [lo / 2, hi * 2] : [lo, hi]).range([plotHeight, 0]).nice();
  } else if (chart.yAuto) {
    const hi = ys.length ? Math.max(...ys) : 1;
    y = scaleLinear().domain([0, hi > 0 ? hi : 1]).range([plotHeight, 0]).nice();
  } else {
    y = scaleLinear().domain([chart.yMin, chart.yMax]).range([plotHeight, 0]);
  }

  const plot = svg.append('g').attr('transform', `translate(${margin.left},${margin.top})`);

  // The stretch of x around each sparse point, shaded: halfway to its neighbours.
  if (anySparse) {
    const unique = [...new Set(xs)].sort((a, b) => a - b);
    const sparseX = new Set(all.filter((p) => p.sparse && drawable(p, chart.yLog)).map((p) => p.x));
    const shade = plot.append('g').attr('class', 'sparse-region');
    unique.forEach((v, n) => {
      if (!sparseX.has(v)) return;
      const left = n > 0 ? (unique[n - 1] + v) / 2 : v;
      const right = n + 1 < unique.length ? (v + unique[n + 1]) / 2 : v;
      const x0 = x(left);
      const x1 = x(right);
      shade
        .append('rect')
        .attr('x', Math.min(x0, x1) - (x0 === x1 ? 3 : 0))
        .attr('width', Math.max(6, Math.abs(x1 - x0)))
        .attr('y', 0)
        .attr('height', plotHeight);
    });
  }

  const xAxis = plot
    .append('g')
    .attr('class', 'axis x-axis')
    .attr('transform', `translate(0,${plotHeight})`)
    .call(logX
      ? axisBottom(x).ticks(Math.max(2, Math.floor(plotWidth / 80)), (v) => (v < 1e-3 || v >= 1e6 ? v.toExponential().replace('e+', 'e') : String(+v.toPrecision(6))))
      : axisBottom(x).ticks(Math.max(2, Math.floor(plotWidth / 80))));
  xAxis.selectAll('text').attr('font-size', 12);
  const yAxis = plot.append('g').attr('class', 'axis y-axis');
  if (chart.yLog) {
    yAxis.call(axisLeft(y).ticks(6, (v) => String(+v.toPrecision(6))));
  } else {
    yAxis.call(axisLeft(y).ticks(Math.max(3, Math.floor(plotHeight / 50))));
  }
  yAxis.selectAll('text').attr('font-size', 12);

  setSvgText(
    plot
      .append('text')
      .attr('class', 'axis-label x-label')
      .attr('x', plotWidth / 2)
      .attr('y', plotHeight + 42)
      .attr('text-anchor', 'middle'),
    chart.xLabel,
  );
  setSvgText(
    plot
      .append('text')
      .attr('class', 'axis-label y-label')
      .attr('transform', `translate(${-48},${plotHeight / 2}) rotate(-90)`)
      .attr('text-anchor', 'middle'),
    chart.yLabel,
  );

  if (chart.reference !== null) {
    plot
      .append('line')
      .attr('class', 'reference')
      .attr('x1', 0)
      .attr('x2', plotWidth)
      .attr('y1', y(chart.reference))
      .attr('y2', y(chart.reference));
  }
  if (chart.target !== null) {
    plot
      .append('line')
      .attr('class', 'target')
      .attr('x1', 0)
      .attr('x2', plotWidth)
      .attr('y1', y(chart.target))
      .attr('y2', y(chart.target));
  }

  const path = line()
    .defined((p) => drawable(p, chart.yLog))
    .x((p) => x(p.x))
    .y((p) => y(p.y));
  const markers = all.length <= kMaxMarkers;
  curves.forEach((c) => {
    const group = plot.append('g').attr('class', 'series').attr('data-name', c.name);
    group
      .append('path')
      .attr('class', 'curve')
      .attr('data-name', c.name)
      .attr('d', path(c.points))
      .attr('fill', 'none')
      .attr('stroke', c.colour)
      .attr('stroke-width', 2)
      .attr('stroke-dasharray', c.dash || null);
    if (!markers) return;
    group
      .selectAll('circle')
      .data(c.points.filter((p) => drawable(p, chart.yLog)))
      .join('circle')
      .attr('cx', (p) => x(p.x))
      .attr('cy', (p) => y(p.y))
      .attr('r', 3)
      .attr('stroke', c.colour)
      .attr('stroke-width', 1.5)
      .attr('fill', (p) => (p.sparse ? '#ffffff' : c.colour));
  });

  if (legend.length === 0) return;
  const legendX = narrow ? margin.left : margin.left + plotWidth + 20;
  const legendY = narrow ? margin.top + plotHeight + margin.bottom : margin.top + 4;
  const box = svg.append('g').attr('class', 'legend').attr('transform', `translate(${legendX},${legendY})`);
  let row = 0;
  if (chart.legendTitle) {
    setSvgText(box.append('text').attr('class', 'legend-title').attr('y', 12), chart.legendTitle);
    row = 1;
  }
  legend.forEach((entry) => {
    const g = box.append('g').attr('transform', `translate(0,${row * 20})`);
    if (entry.kind === 'curve') {
      g.append('line').attr('x1', 0).attr('x2', 24).attr('y1', 8).attr('y2', 8).attr('stroke', entry.colour).attr('stroke-width', 2).attr('stroke-dasharray', entry.dash || null);
    } else if (entry.kind === 'target') {
      g.append('line').attr('class', 'target').attr('x1', 0).attr('x2', 24).attr('y1', 8).attr('y2', 8);
    } else {
      g.append('rect').attr('class', 'sparse-key').attr('x', 0).attr('y', 1).attr('width', 24).attr('height', 14);
      g.append('circle').attr('cx', 12).attr('cy', 8).attr('r', 3).attr('fill', '#ffffff').attr('stroke', '#444444').attr('stroke-width', 1.5);
    }
    setSvgText(g.append('text').attr('class', 'legend-text').attr('x', 30).attr('y', 12), entry.text);
    row += 1;
  });
}
