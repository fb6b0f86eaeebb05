// The planner page: the form, the link that carries it, the runs in a Worker, the results
// table, its downloads and its chart. Every rule and figure comes from the shared C++ plan
// through the Worker, and the fields and the designs that take them from its tables
// (fields.js); this file only moves text between the form, the URL and the Worker.
import workerSource from 'gxeplan-worker-source';

import { drawChart, setHtmlText } from './chart.js';
import { kExample, kFields, kGroups, kQueryOrder, kStarts, kStudyOrder } from './fields.js';

// Rows of the results table shown at once; the downloads hold every row. Laid out, a row
// of the table takes some 0.2 ms (some 15 cells): a page of 500 rows held up the page
// for longer than the grid of 100,000 rows behind it took to solve.
const kPageRows = 100;
// The page holds every row it shows in memory; gxeplan-table writes up to 10,000,000.
const kMaxPageRows = 1000000;
const kSolveWords = {
  power: 'the power',
  'sample-size': 'the sample size',
  'detectable-ror': 'the detectable ROR',
  'detectable-beta-ge': 'the detectable βGE',
};
// Where the page is laid out for a phone: the results first, the table's key columns.
const kNarrow = window.matchMedia('(max-width: 40rem)');

const $ = (id) => document.getElementById(id);
const kByName = new Map(kFields.map((field) => [field.name, field]));

// ---- The form ----

// How a field is asked: a text, a flag, one name (a select) or names (checkboxes).
function kindOf(field) {
  if (field.flag) return 'flag';
  if (field.choices) return field.list ? 'names' : 'name';
  return 'text';
}

function fieldId(name) {
  return `field-${name}`;
}

function buildForm() {
  const holder = $('fields');
  for (const group of kGroups) {
    const fieldset = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = group.legend;
    fieldset.append(legend);
    if (group.note) {
      const note = document.createElement('p');
      note.className = 'group-note';
      note.textContent = group.note;
      fieldset.append(note);
    }
    for (const field of group.fields) fieldset.append(buildField(field));
    holder.append(fieldset);
  }
}

// "Genotype model --genotype": the field's words and its option.
function labelText(element, field) {
  setHtmlText(element, field.label);
  const option = document.createElement('code');
  option.textContent = `--${field.name}`;
  element.append(' ', option);
}

function buildField(field) {
  const id = fieldId(field.name);
  const kind = kindOf(field);
  const wrapper = document.createElement('div');
  wrapper.className = `field ${kind}`;
  wrapper.id = `${id}-box`;
  const error = document.createElement('p');
  error.id = `${id}-error`;
  error.className = 'error';
  error.hidden = true;
  const described = [error.id];
  let control;
  if (kind === 'names') {
    // A group of checkboxes, one per name: ticked together they are the comma list.
    control = document.createElement('fieldset');
    control.className = 'choices';
    const legend = document.createElement('legend');
    labelText(legend, field);
    const boxes = document.createElement('div');
    boxes.className = 'boxes';
    for (const name of field.choices) {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.name = field.name;
      box.value = name;
      box.id = `${id}-${name}`;
      box.addEventListener('change', () => ticked(field, box));
      label.append(box, ` ${name}${name === field.fallback ? ' (the default)' : ''}`);
      boxes.append(label);
    }
    control.append(legend, boxes);
    wrapper.append(control, error);
  } else {
    const label = document.createElement('label');
    label.htmlFor = id;
    labelText(label, field);
    if (kind === 'name') {
      control = document.createElement('select');
      for (const name of field.choices) {
        const option = document.createElement('option');
        option.value = name;
        option.textContent = `${name}${name === field.fallback ? ' (the default)' : ''}`;
        control.append(option);
      }
      control.addEventListener('change', () => designChanged());
      wrapper.append(label, control, error);
    } else {
      control = document.createElement('input');
      if (kind === 'flag') {
        control.type = 'checkbox';
        wrapper.append(control, label, error);
      } else {
        control.type = 'text';
        control.autocomplete = 'off';
        control.spellcheck = false;
        control.setAttribute('autocapitalize', 'off');
        const hint = document.createElement('p');
        hint.id = `${id}-hint`;
        hint.className = 'hint';
        hint.textContent = field.hint;
        described.unshift(hint.id);
        wrapper.append(label, control, hint, error);
        // A setting of no use without this one waits for it (the seed for the studies).
        if (kFields.some((other) => other.needs === field.name)) control.addEventListener('input', () => showApplicable());
      }
    }
    control.name = field.name;
  }
  control.id = id;
  if (field.choices) control.dataset.fallback = field.fallback;
  control.setAttribute('aria-describedby', described.join(' '));
  return wrapper;
}

// The checkboxes of a field of names: a name that no list may hold beside another (the
// carrier genotype) is ticked alone, and one name at least stays ticked.
function ticked(field, box) {
  const boxes = [...document.querySelectorAll(`#${fieldId(field.name)} input`)];
  if (box.checked) {
    const alone = field.alone.includes(box.value);
    for (const other of boxes) {
      if (other !== box && (alone || field.alone.includes(other.value))) other.checked = false;
    }
  } else if (!boxes.some((other) => other.checked)) {
    box.checked = true;
  }
  designChanged();
}

// The names chosen in a field of names, in the order of its choices; its fallback when
// none is.
function chosen(field) {
  const kind = kindOf(field);
  let names = [];
  if (kind === 'name') names = [$(fieldId(field.name)).value];
  else names = [...document.querySelectorAll(`#${fieldId(field.name)} input:checked`)].map((box) => box.value);
  return names.length > 0 ? names : [field.fallback];
}

function textOf(field) {
  return $(fieldId(field.name)).value.trim();
}

// Whether the design chosen takes the field: a parameter of some designs only, as the
// tables say (the plan reads the first name of its family's list), and a setting of no
// use without another, once that one is given.
function applies(field) {
  if (field.takes) return field.takes.names.includes(chosen(kByName.get(field.takes.family))[0]);
  if (field.needs) return textOf(kByName.get(field.needs)) !== '';
  return true;
}

let shown = new Map(); // whether each field applied when last shown

// The fields the design does not take are hidden, and a setting that waits for another is
// disabled; neither is read into the options.
function showApplicable() {
  const now = new Map();
  for (const field of kFields) {
    const take = applies(field);
    now.set(field.name, take);
    if (field.takes) $(`${fieldId(field.name)}-box`).hidden = !take;
    if (field.needs) $(fieldId(field.name)).disabled = !take;
  }
  const before = shown;
  shown = now;
  return before;
}

// A named parameter changed: the fields its new design takes and that are empty are given
// the value of a field of the same kind that it no longer takes (a carrier prevalence
// moves into the allele frequency), or a value to start from, so that every design on the
// way plans without a refusal.
function designChanged() {
  const before = showApplicable();
  const gone = kFields.filter((field) => before.get(field.name) && !shown.get(field.name));
  for (const field of kFields) {
    if (before.get(field.name) || !shown.get(field.name) || field.need !== 'required' || textOf(field) !== '') continue;
    const from = gone.find((other) => other.group === field.group && other.kind === field.kind && textOf(other) !== '');
    $(fieldId(field.name)).value = from ? textOf(from) : (kStarts[field.name] ?? '');
  }
}

// The form as the options given: {name: text}, a field left empty not given, the flag
// present when it is ticked, a name or names not given when they are the fallback alone.
// A field the design does not take is no part of it. Blanks around a field's text are no
// part of it.
function readForm() {
  showApplicable();
  const options = {};
  for (const field of kFields) {
    if (!applies(field)) continue;
    const kind = kindOf(field);
    if (kind === 'flag') {
      if ($(fieldId(field.name)).checked) options[field.name] = '';
    } else if (kind === 'text') {
      if (textOf(field) !== '') options[field.name] = textOf(field);
    } else {
      const names = chosen(field).join(',');
      if (names !== field.fallback) options[field.name] = names;
    }
  }
  return options;
}

// The form filled from options; names it has no choice for are left out of it (the plan's
// message says what they were).
function fillForm(options) {
  for (const field of kFields) {
    const control = $(fieldId(field.name));
    const kind = kindOf(field);
    const given = options[field.name];
    if (kind === 'flag') {
      control.checked = field.name in options;
    } else if (kind === 'text') {
      control.value = given ?? '';
    } else {
      const names = (given ?? field.fallback).split(',').filter((name) => field.choices.includes(name));
      if (kind === 'name') {
        control.value = names.length === 1 ? names[0] : field.fallback;
      } else {
        for (const box of control.querySelectorAll('input')) box.checked = names.includes(box.value);
        if (names.length === 0) $(`${fieldId(field.name)}-${field.fallback}`).checked = true;
      }
    }
  }
  showApplicable();
}

// ---- The link ----

// The query of a design with the planning tool's option names: ?k=4&probg=0.3&ror=2; the
// flag stands alone (&two-sided). Commas and colons are kept as they are typed.
function queryOf(options) {
  const parts = [];
  for (const name of kQueryOrder) {
    const field = kByName.get(name);
    if (!(field.name in options)) continue;
    if (field.flag) parts.push(field.name);
    else parts.push(`${field.name}=${encodeURIComponent(options[field.name]).replace(/%2C/g, ',').replace(/%3A/g, ':')}`);
  }
  return parts.length ? `?${parts.join('&')}` : '';
}

// The options of a link, and the names in it that are no option of the page.
function optionsOfQuery(search) {
  const options = {};
  const unknown = [];
  for (const [name, value] of new URLSearchParams(search)) {
    if (!kByName.has(name)) unknown.push(name);
    else if (kByName.get(name).flag) options[name] = '';
    else if (value.trim() !== '') options[name] = value.trim();
  }
  return { options, unknown };
}

// ---- Messages ----

// The elements a field's message marks invalid: its input or select, or its group of
// checkboxes and each of them.
function invalidTargets(field) {
  const control = $(fieldId(field.name));
  return kindOf(field) === 'names' ? [control, ...control.querySelectorAll('input')] : [control];
}

function clearMessages() {
  for (const field of kFields) {
    for (const element of invalidTargets(field)) element.removeAttribute('aria-invalid');
    const error = $(`${fieldId(field.name)}-error`);
    error.hidden = true;
    error.textContent = '';
  }
  $('form-error').hidden = true;
  $('form-error').textContent = '';
}

// The planning tool's message beside the field of the option it begins with ("--probg:
// 1.5 is not a valid value (0 < probg < 1)"), or above the buttons when it names none, or
// a field the form does not show (given by a link for a design that does not take it).
function showMessage(message) {
  const match = /^--([a-z][a-z-]*)/.exec(message);
  const field = match && kByName.get(match[1]);
  if (field && applies(field)) {
    for (const element of invalidTargets(field)) element.setAttribute('aria-invalid', 'true');
    const error = $(`${fieldId(field.name)}-error`);
    error.textContent = message;
    error.hidden = false;
  } else {
    $('form-error').textContent = message;
    $('form-error').hidden = false;
  }
  $('status').textContent = 'Nothing was computed: see the message in the form.';
}

// ---- The Worker ----

let worker = null;
let workerUrl = null;
let runId = 0;
let run = null; // the run shown: its plan, its rows' text, and whether it ended

function startWorker() {
  if (!workerUrl) workerUrl = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => receive(event.data);
  worker.postMessage({ id: 0, check: true });
  worker.onerror = (event) => {
    event.preventDefault();
    failed(`The computation failed: ${event.message || 'the Worker stopped'}`);
  };
}

function failed(text) {
  if (worker) worker.terminate();
  worker = null;
  setRunning(false);
  $('status').textContent = text;
}

function setRunning(running) {
  $('cancel').disabled = !running;
  $('progress-box').hidden = !running;
  document.body.classList.toggle('running', running);
}

function compute() {
  clearMessages();
  const options = readForm();
  history.replaceState(null, '', queryOf(options) || location.pathname);
  $('share').href = location.href;
  startRun(options);
}

function startRun(options) {
  if (worker && run && !run.finished) {
    // A run under way is replaced: its Worker may be busy within a row.
    worker.terminate();
    worker = null;
  }
  if (!worker) startWorker();
  runId += 1;
  run = { id: runId, plan: null, lines: [], rowsDone: 0, finished: false, notes: [], asked: null, shownPage: null };
  page = 0;
  $('status').textContent = 'Computing…';
  setProgress(0, 1);
  setRunning(true);
  worker.postMessage({ id: run.id, options, view: viewOf(0) });
}

// A run without simulation is stopped by its Worker between two ranges of rows, which
// keeps it for the rows done; a simulated one, whose row may take long, ends with its
// Worker, its rows' text already here.
function cancel() {
  if (!run || run.finished) return;
  run.finished = true;
  run.cancelled = true;
  setRunning(false);
  $('downloads').hidden = true;
  $('cancel').blur();
  $('compute').focus();
  if (run.plan && run.plan.studies === 0 && worker) {
    $('status').textContent = 'Cancelling…';
    worker.postMessage({ id: run.id, type: 'stop' });
    return;
  }
  worker.terminate();
  worker = null;
  cancelled();
}

function cancelled() {
  const total = run.plan ? run.plan.rows : 0;
  $('status').textContent = `Cancelled after ${run.rowsDone.toLocaleString('en')} of ${total.toLocaleString('en')} rows; the rows done are shown.`;
  renderTable();
}

function receive(message) {
  if (message.type === 'ready') return;
  if (message.type === 'check') {
    // A study option of the shared plan without its field, or out of order, is a fault of
    // the page: said where its tests look.
    if (message.names.join(',') !== kStudyOrder.join(',') || kQueryOrder.some((name) => !kByName.has(name))) {
      console.error(`The page's fields are not the planner's options: ${message.names.join(', ')}`);
    }
    return;
  }
  if (message.type === 'failed') {
    failed(`The module could not be started: ${message.error}`);
    return;
  }
  if (message.type === 'crashed') {
    failed(`The computation failed: ${message.error}`);
    return;
  }
  if (!run || message.id !== run.id) return;
  // Asked of the Worker after the run ended: the rows in view, a download, the stop.
  switch (message.type) {
    case 'text':
      keepText(message.text);
      renderTable();
      return;
    case 'download':
      download(message.format === 'csv' ? 'gxeplan.csv' : 'gxeplan.json', message.format === 'csv' ? 'text/csv' : 'application/json', message.parts);
      return;
    case 'stopped':
      run.rowsDone = message.rows;
      cancelled();
      return;
    default:
  }
  if (run.finished) return;
  switch (message.type) {
    case 'refused':
      run.finished = true;
      setRunning(false);
      clearResults();
      showMessage(message.error);
      return;
    case 'plan':
      if (message.rows > kMaxPageRows) {
        run.finished = true;
        worker.terminate();
        worker = null;
        setRunning(false);
        clearResults();
        showMessage(`The grid has ${message.rows.toLocaleString('en')} rows; the page shows at most ${kMaxPageRows.toLocaleString('en')}: give fewer values, or write the table with gxeplan-table`);
        return;
      }
      run.plan = message;
      startResults(message);
      return;
    case 'rows':
      run.rowsDone = message.from + message.count;
      if (message.notes && message.notes.join('\n') !== run.notes.join('\n')) showNotes(message.notes);
      if (message.text) {
        keepText(message.text);
        if (inPage(message.text)) renderSoon();
      }
      renderPager();
      return;
    case 'progress': {
      const studies = run.plan.studies;
      const within = studies > 0 ? Math.min(1, message.studies / studies) : 0;
      setProgress(message.rows + within, run.plan.rows);
      return;
    }
    case 'done':
      run.finished = true;
      run.seconds = message.seconds;
      setRunning(false);
      finishResults(message);
      return;
    default:
  }
}

function setProgress(done, total) {
  const bar = $('progress');
  bar.max = total;
  bar.value = done;
  const percent = total > 0 ? Math.floor((100 * done) / total) : 0;
  $('progress-text').textContent = `${percent} %`;
}

// ---- Results ----

let page = 0;

function viewOf(number) {
  return { from: number * kPageRows, to: (number + 1) * kPageRows };
}

function clearResults() {
  $('results').hidden = true;
  $('chart').replaceChildren();
  $('chart-message').hidden = true;
}

// The planning tool's notes, each as it writes it on standard error: those of the options
// from the start, those of rows it could not simulate as such rows come.
function showNotes(notes) {
  const list = $('notes');
  list.replaceChildren();
  for (const text of notes) {
    const item = document.createElement('li');
    item.textContent = text;
    list.append(item);
  }
  list.hidden = notes.length === 0;
  run.notes = notes;
}

function startResults(plan) {
  $('results').hidden = false;
  $('downloads').hidden = true;
  $('test-line').textContent = plan.testLine ? `Test: ${plan.testLine}` : '';
  showNotes(plan.notes);
  $('status').textContent = `Solving ${plan.rows.toLocaleString('en')} ${plan.rows === 1 ? 'row' : 'rows'} for ${kSolveWords[plan.solve]}${plan.studies > 0 ? `, simulating ${plan.studies.toLocaleString('en')} studies per row` : ''}…`;
  const head = $('table-head');
  head.replaceChildren();
  const row = document.createElement('tr');
  row.setAttribute('aria-rowindex', '1');
  const toggle = document.createElement('th');
  toggle.className = 'toggle';
  const words = document.createElement('span');
  words.className = 'visually-hidden';
  words.textContent = 'Details';
  toggle.append(words);
  row.append(toggle);
  plan.columns.forEach((name, n) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.dataset.column = name;
    th.textContent = name;
    if (!plan.keys[n]) th.className = 'extra';
    row.append(th);
  });
  head.append(row);
  $('table-body').replaceChildren();
  $('chart').replaceChildren();
  $('chart-message').hidden = true;
  renderPager();
}

// The Worker's text of rows {from, count, csv, text, kinds}, a line per row, kept by row.
function keepText(text) {
  if (!text) return;
  const csv = text.csv.split('\n');
  const shownText = text.text.split('\n');
  const kinds = text.kinds.split('\n');
  for (let n = 0; n < text.count; n += 1) run.lines[text.from + n] = { csv: csv[n], text: shownText[n], kinds: kinds[n] };
}

// The rows that come while a page fills are drawn once a frame, not once a message.
let renderFrame = 0;
function renderSoon() {
  if (renderFrame) return;
  renderFrame = requestAnimationFrame(() => {
    renderFrame = 0;
    renderTable();
  });
}

function inPage(text) {
  const { from, to } = viewOf(page);
  return text.from < to && text.from + text.count > from;
}

// The rows of the page shown, from the text kept; the Worker is asked for the text of
// those it has not sent.
function renderTable() {
  cancelAnimationFrame(renderFrame);
  renderFrame = 0;
  if (!run || !run.plan) return;
  const { from } = viewOf(page);
  const last = Math.min(from + kPageRows, run.rowsDone);
  const missing = [];
  for (let n = from; n < last; n += 1) if (!run.lines[n]) missing.push(n);
  if (missing.length > 0 && worker) {
    const asked = `${page}:${last}`;
    if (run.asked !== asked) {
      run.asked = asked;
      worker.postMessage({ id: run.id, type: 'view', view: viewOf(page) });
    }
    renderPager();
    return;
  }
  const shownNow = `${page}:${last}`;
  if (run.shownPage !== shownNow) {
    run.shownPage = shownNow;
    const fragment = document.createDocumentFragment();
    for (let n = from; n < last; n += 1) if (run.lines[n]) fragment.append(tableRow(n, run.lines[n]));
    $('table-body').replaceChildren(fragment);
  }
  renderPager();
}

function tableRow(index, line) {
  const tr = document.createElement('tr');
  // The row's place in the whole table, the header's row first, for a screen reader.
  tr.setAttribute('aria-rowindex', String(index + 2));
  const csv = line.csv.split(',');
  const text = line.text.split('\t');
  const toggle = document.createElement('td');
  toggle.className = 'toggle';
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'details-button';
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-label', `Details of row ${(index + 1).toLocaleString('en')}`);
  button.textContent = '+';
  button.addEventListener('click', () => toggleDetails(tr, button, index));
  toggle.append(button);
  tr.append(toggle);
  csv.forEach((value, n) => {
    const td = document.createElement('td');
    // The full value, as gxeplan-table's CSV writes it: the shortest text that reads
    // back as the same double.
    td.dataset.value = value;
    td.textContent = text[n];
    const classes = [];
    if (line.kinds[n] !== 't') classes.push('number');
    if (!run.plan.keys[n]) classes.push('extra');
    if (classes.length) td.className = classes.join(' ');
    tr.append(td);
  });
  return tr;
}

// The row's other columns, under it, on a narrow screen where only its key columns show.
function toggleDetails(tr, button, index) {
  const open = button.getAttribute('aria-expanded') === 'true';
  const id = `row-${index}-details`;
  if (open) {
    $(id)?.remove();
    button.setAttribute('aria-expanded', 'false');
    button.removeAttribute('aria-controls');
    button.textContent = '+';
    return;
  }
  const details = document.createElement('tr');
  details.className = 'details';
  details.id = id;
  const cell = document.createElement('td');
  cell.colSpan = run.plan.keys.filter(Boolean).length + 1;
  const list = document.createElement('dl');
  const text = run.lines[index].text.split('\t');
  run.plan.columns.forEach((name, n) => {
    if (run.plan.keys[n]) return;
    const term = document.createElement('dt');
    term.textContent = name;
    const value = document.createElement('dd');
    value.textContent = text[n] === '' ? '–' : text[n];
    list.append(term, value);
  });
  cell.append(list);
  details.append(cell);
  tr.after(details);
  button.setAttribute('aria-expanded', 'true');
  button.setAttribute('aria-controls', id);
  button.textContent = '−';
}

function renderPager() {
  const total = run && run.plan ? run.rowsDone : 0;
  $('results-table').setAttribute('aria-rowcount', String(total + 1));
  const pages = Math.max(1, Math.ceil(total / kPageRows));
  const first = total === 0 ? 0 : page * kPageRows + 1;
  const last = Math.min(total, (page + 1) * kPageRows);
  $('pager').hidden = pages <= 1;
  $('page-text').textContent = `Rows ${first.toLocaleString('en')} to ${last.toLocaleString('en')} of ${total.toLocaleString('en')}`;
  $('previous').disabled = page === 0;
  $('next').disabled = page + 1 >= pages;
}

function finishResults(message) {
  const plan = run.plan;
  const seconds = message.seconds;
  $('status').textContent = `${plan.rows.toLocaleString('en')} ${plan.rows === 1 ? 'row' : 'rows'} solved for ${kSolveWords[plan.solve]} in ${seconds < 10 ? seconds.toFixed(2) : seconds.toFixed(1)} s.`;
  renderTable();
  $('downloads').hidden = false;
  run.chart = message.chart;
  showChart();
}

function showChart() {
  const figure = $('chart');
  if (!run || !run.plan) return;
  if (!run.chart) {
    figure.replaceChildren();
    // The planning tool's refusal of --plot, without the option the page has no field for.
    $('chart-message').textContent = `No chart: ${run.plan.chartError.replace(/^--plot: /, '')}.`;
    $('chart-message').hidden = false;
    return;
  }
  $('chart-message').hidden = true;
  drawChart(figure, run.chart, Math.min(880, figure.clientWidth || 800));
}

// ---- Downloads ----

// The planning tool's CSV or JSON of the run's rows, written by the Worker from the rows'
// results as gxeplan-table writes them.
function askDownload(format) {
  if (!run || !run.finished || run.cancelled || !worker) return;
  worker.postMessage({ id: run.id, type: 'download', format });
}

function download(name, type, parts) {
  const url = URL.createObjectURL(new Blob(parts, { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- Layout ----

// On a phone the status, the results and the chart come first, and the form after them,
// in the order of the document as well as on the screen, so that the keyboard and a
// screen reader meet them in the order they are seen.
function layOut() {
  const form = $('planner');
  const focused = document.activeElement;
  if (kNarrow.matches) $('results').after(form);
  else $('status').before(form);
  if (focused && focused !== document.activeElement && form.contains(focused)) focused.focus();
}

// ---- Start ----

function start() {
  buildForm();
  layOut();
  kNarrow.addEventListener('change', layOut);
  $('planner').addEventListener('submit', (event) => {
    event.preventDefault();
    compute();
  });
  $('cancel').addEventListener('click', cancel);
  $('previous').addEventListener('click', () => {
    page -= 1;
    renderTable();
  });
  $('next').addEventListener('click', () => {
    page += 1;
    renderTable();
  });
  $('to-form').addEventListener('click', () => {
    const first = $('fields').querySelector('input, select');
    first.focus();
    first.scrollIntoView({ block: 'center' });
  });
  $('download-csv').addEventListener('click', () => askDownload('csv'));
  $('download-json').addEventListener('click', () => askDownload('json'));
  let resizing = null;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => run && run.chart && showChart(), 150);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && run && !run.finished) cancel();
  });

  const { options, unknown } = optionsOfQuery(location.search);
  const given = Object.keys(options).length > 0;
  fillForm(given || unknown.length ? options : kExample);
  $('share').href = location.href;
  if (unknown.length) {
    $('form-error').textContent = `The link has ${unknown.length === 1 ? 'an option' : 'options'} the planner does not have: ${unknown.join(', ')}`;
    $('form-error').hidden = false;
    $('status').textContent = 'Nothing was computed: see the message in the form.';
    return;
  }
  // A link computes at once, as given; so does the page opened bare, with its example.
  startRun(given ? options : kExample);
}

start();
