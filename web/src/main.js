// The planner page: the form, the link that carries it, the runs in a Worker, the results
// table, its downloads and its chart. Every rule and figure comes from the shared C++ plan
// through the Worker; this file only moves text between the form, the URL and the Worker.
import workerSource from 'gxeplan-worker-source';

import { drawChart, setHtmlText } from './chart.js';
import { kExample, kFields, kGroups, kQueryOrder, kStudyOrder } from './fields.js';

// Rows of the results table shown at once; the downloads hold every row.
const kPageRows = 500;
// The page holds every row it shows in memory; gxeplan-table writes up to 10,000,000.
const kMaxPageRows = 1000000;
const kSolveWords = {
  power: 'the power',
  'sample-size': 'the sample size',
  'detectable-ror': 'the detectable ROR',
  'detectable-beta-ge': 'the detectable βGE',
};

const $ = (id) => document.getElementById(id);

// ---- The form ----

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

function buildField(field) {
  const id = fieldId(field.name);
  const wrapper = document.createElement('div');
  wrapper.className = field.flag ? 'field flag' : 'field';
  const input = document.createElement('input');
  input.id = id;
  input.name = field.name;
  const label = document.createElement('label');
  label.htmlFor = id;
  setHtmlText(label, field.label);
  const option = document.createElement('code');
  option.textContent = `--${field.name}`;
  label.append(' ', option);
  const error = document.createElement('p');
  error.id = `${id}-error`;
  error.className = 'error';
  error.hidden = true;
  const described = [`${id}-error`];
  if (field.flag) {
    input.type = 'checkbox';
    wrapper.append(input, label, error);
  } else {
    input.type = 'text';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    const hint = document.createElement('p');
    hint.id = `${id}-hint`;
    hint.className = 'hint';
    hint.textContent = field.hint;
    described.unshift(hint.id);
    if (field.choices) {
      const list = document.createElement('datalist');
      list.id = `${id}-choices`;
      for (const choice of field.choices) {
        const option = document.createElement('option');
        option.value = choice;
        list.append(option);
      }
      input.setAttribute('list', list.id);
      wrapper.append(list);
    }
    wrapper.append(label, input, hint, error);
  }
  input.setAttribute('aria-describedby', described.join(' '));
  return wrapper;
}

// The form as the options given: {name: text}, a field left empty not given, the flag
// present when it is ticked. Blanks around a field's text are no part of it.
function readForm() {
  const options = {};
  for (const field of kFields) {
    const input = $(fieldId(field.name));
    if (field.flag) {
      if (input.checked) options[field.name] = '';
    } else if (input.value.trim() !== '') {
      options[field.name] = input.value.trim();
    }
  }
  return options;
}

function fillForm(options) {
  for (const field of kFields) {
    const input = $(fieldId(field.name));
    if (field.flag) input.checked = field.name in options;
    else input.value = options[field.name] ?? '';
  }
}

// ---- The link ----

// The query of a design with the planning tool's option names: ?k=4&probg=0.3&ror=2; the
// flag stands alone (&two-sided). Commas and colons are kept as they are typed.
function queryOf(options) {
  const parts = [];
  for (const name of kQueryOrder) {
    const field = kFields.find((f) => f.name === name);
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
  const known = new Set(kFields.map((f) => f.name));
  for (const [name, value] of new URLSearchParams(search)) {
    if (!known.has(name)) unknown.push(name);
    else if (kFields.find((f) => f.name === name).flag) options[name] = '';
    else if (value.trim() !== '') options[name] = value.trim();
  }
  return { options, unknown };
}

// ---- Messages ----

function clearMessages() {
  for (const field of kFields) {
    const input = $(fieldId(field.name));
    input.removeAttribute('aria-invalid');
    const error = $(`${fieldId(field.name)}-error`);
    error.hidden = true;
    error.textContent = '';
  }
  $('form-error').hidden = true;
  $('form-error').textContent = '';
}

// The planning tool's message beside the field of the option it begins with ("--probg:
// 1.5 is not a valid value (0 < probg < 1)"), or above the buttons when it names none.
function showMessage(message) {
  const match = /^--([a-z][a-z-]*)/.exec(message);
  const field = match && kFields.find((f) => f.name === match[1]);
  if (field) {
    const input = $(fieldId(field.name));
    input.setAttribute('aria-invalid', 'true');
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
let run = null; // the run shown: its plan, its rows, and whether it ended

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
    // A run under way is replaced: its Worker cannot be reached while it is busy.
    worker.terminate();
    worker = null;
  }
  if (!worker) startWorker();
  runId += 1;
  run = { id: runId, plan: null, parts: [], rowsDone: 0, finished: false, started: performance.now() };
  $('status').textContent = 'Computing…';
  setProgress(0, 1);
  setRunning(true);
  worker.postMessage({ id: run.id, options });
}

function cancel() {
  if (!run || run.finished) return;
  worker.terminate();
  worker = null;
  run.finished = true;
  run.cancelled = true;
  setRunning(false);
  const total = run.plan ? run.plan.rows : 0;
  $('status').textContent = `Cancelled after ${run.rowsDone.toLocaleString('en')} of ${total.toLocaleString('en')} rows; the rows done are shown.`;
  renderTable();
  $('downloads').hidden = true;
  $('cancel').blur();
  $('compute').focus();
}

function receive(message) {
  if (message.type === 'ready') return;
  if (message.type === 'check') {
    // A study option of the shared plan without its field, or out of order, is a fault of
    // the page: said where its tests look.
    if (message.names.join(',') !== kStudyOrder.join(',') || kQueryOrder.some((name) => !kFields.find((f) => f.name === name))) {
      console.error(`The page's fields are not the planner's options: ${message.names.join(', ')}`);
    }
    jsonFrame = message.json;
    return;
  }
  if (message.type === 'failed') {
    failed(`The module could not be started: ${message.error}`);
    return;
  }
  if (!run || message.id !== run.id || run.finished) return;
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
      run.parts.push(message);
      run.rowsDone = message.from + message.count;
      if (message.notes.join('\n') !== run.notes.join('\n')) showNotes(message.notes);
      if (run.rowsDone <= kPageRows || run.parts.length === 1) renderTable();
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
  page = 0;
  $('results').hidden = false;
  $('downloads').hidden = true;
  $('test-line').textContent = plan.testLine ? `Test: ${plan.testLine}` : '';
  showNotes(plan.notes);
  $('status').textContent = `Solving ${plan.rows.toLocaleString('en')} ${plan.rows === 1 ? 'row' : 'rows'} for ${kSolveWords[plan.solve]}${plan.studies > 0 ? `, simulating ${plan.studies.toLocaleString('en')} studies per row` : ''}…`;
  const head = $('table-head');
  head.replaceChildren();
  const row = document.createElement('tr');
  for (const name of plan.columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    row.append(th);
  }
  head.append(row);
  $('table-body').replaceChildren();
  $('chart').replaceChildren();
  $('chart-message').hidden = true;
  renderPager();
}

// The lines of rows from first up to last - 1 among the parts received: {csv, text, kinds}.
function linesOf(first, last) {
  const out = [];
  for (const part of run.parts) {
    const end = part.from + part.count;
    if (end <= first || part.from >= last) continue;
    const csv = part.csv.split('\n');
    const text = part.text.split('\n');
    const kinds = part.kinds.split('\n');
    for (let n = Math.max(first, part.from); n < Math.min(last, end); n += 1) {
      const i = n - part.from;
      out.push({ csv: csv[i].split(','), text: text[i].split('\t'), kinds: kinds[i] });
    }
  }
  return out;
}

function renderTable() {
  const body = $('table-body');
  const first = page * kPageRows;
  const rows = linesOf(first, Math.min(first + kPageRows, run.rowsDone));
  const fragment = document.createDocumentFragment();
  for (const line of rows) {
    const tr = document.createElement('tr');
    line.csv.forEach((value, n) => {
      const td = document.createElement('td');
      // The full value, as gxeplan-table's CSV writes it: the shortest text that reads
      // back as the same double.
      td.dataset.value = value;
      td.textContent = line.text[n];
      if (line.kinds[n] !== 't') td.className = 'number';
      tr.append(td);
    });
    fragment.append(tr);
  }
  body.replaceChildren(fragment);
  renderPager();
}

function renderPager() {
  const total = run && run.plan ? run.rowsDone : 0;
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

function csvText() {
  return [`${run.plan.columns.join(',')}\n`, ...run.parts.map((part) => part.csv)];
}

// JSON as gxeplan-table writes it: the rows' objects as the shared C++ writer wrote them
// (the Worker's rows carry them), in the frame the module gives.
let jsonFrame = null;
function jsonText() {
  const objects = run.parts.filter((part) => part.json).map((part) => part.json.slice(0, -1).split('\n').join(jsonFrame.between));
  if (!objects.length) return [jsonFrame.start + jsonFrame.emptyEnd];
  return [jsonFrame.start, objects.join(jsonFrame.between), jsonFrame.end];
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

// ---- Start ----

function start() {
  buildForm();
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
  $('download-csv').addEventListener('click', () => download('gxeplan.csv', 'text/csv', csvText()));
  $('download-json').addEventListener('click', () => download('gxeplan.json', 'application/json', jsonText()));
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
  // A link computes at once; so does the page opened bare, with its example.
  startRun(given ? options : kExample);
}

start();
