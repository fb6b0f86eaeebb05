// The Worker that runs a plan: the module made once, then each plan asked for solved a
// range of rows at a time, the page told of each range as it is done, so that it shows
// progress. The plan keeps its rows' results; their text is written here only for the
// rows the page shows (its view) and for a download, as the page asks, and for every row
// of a simulation, whose rows the page keeps when Cancel ends this Worker.
import createPlanner from 'gxeplan-planner-module';

// A range of rows takes about this long before it is posted (a simulated row is always
// posted alone): often enough for a live progress bar, rarely enough to cost nothing.
const kRangeMilliseconds = 50;
// Rows of a download written at once: one text of some megabytes each.
const kDownloadRows = 50000;

const planner = createPlanner();

// The plan of the last run, kept after it ends for the rows the page asks to see and
// for its downloads.
let current = null;

// Lets the messages the page has posted in (a stop, a view asked for) be handled between
// two ranges of rows: a message through a channel is not held back as a timer is.
function yieldToMessages() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// The text of the rows of the view among those solved from `from` to `to` - 1, or null
// when none is in view.
function textInView(run, from, to) {
  const first = Math.max(from, run.view.from);
  const last = Math.min(to, run.view.to);
  return first < last ? { from: first, count: last - first, ...run.plan.rowsText(first, last) } : null;
}

async function start(module, id, options, view) {
  if (current) current.plan.delete();
  current = null;
  const plan = new module.PagePlan(options);
  const error = plan.error();
  if (error) {
    plan.delete();
    postMessage({ type: 'refused', id, error });
    return;
  }
  const run = { id, plan, view, stop: false, ended: false };
  current = run;
  const rows = plan.rows();
  const studies = plan.studies();
  postMessage({
    type: 'plan',
    id,
    rows,
    studies,
    solve: plan.solve(),
    columns: plan.columns(),
    keys: plan.keyColumns(),
    testLine: plan.testLine(),
    notes: plan.notes(),
    chartError: plan.chartError(),
  });
  const started = performance.now();
  let done = 0;
  let studiesDone = 0; // of the row under way
  module.onStudies = (count) => {
    studiesDone += count;
    postMessage({ type: 'progress', id, rows: done, studies: studiesDone });
  };
  let range = 1;
  while (done < rows) {
    const end = studies > 0 ? done + 1 : Math.min(rows, done + range);
    const before = performance.now();
    plan.solveRows(end);
    const took = performance.now() - before;
    // A simulated row is worth its text, which the page keeps if Cancel ends this Worker.
    const text = studies > 0 ? { from: done, count: 1, ...plan.rowsText(done, end) } : textInView(run, done, end);
    postMessage({ type: 'rows', id, from: done, count: end - done, text, ...(studies > 0 ? { notes: plan.notes() } : {}) });
    if (studies === 0) {
      // Doubled or halved towards the target time, never below one row.
      if (took < kRangeMilliseconds / 2) range *= 2;
      else if (took > kRangeMilliseconds * 2) range = Math.max(1, range >> 1);
    }
    done = end;
    studiesDone = 0;
    postMessage({ type: 'progress', id, rows: done, studies: 0 });
    if (studies === 0 && done < rows) {
      await yieldToMessages();
      if (run.stop) {
        run.ended = true;
        postMessage({ type: 'stopped', id, rows: done });
        return;
      }
    }
  }
  const seconds = (performance.now() - started) / 1000;
  run.ended = true;
  postMessage({ type: 'done', id, seconds, chart: plan.chart() });
}

// The planning tool's CSV or JSON of the rows solved, in parts of a few megabytes.
function download(module, run, format) {
  const solved = run.plan.solved();
  const parts = [];
  if (format === 'csv') {
    parts.push(`${run.plan.columns().join(',')}\n`);
    for (let from = 0; from < solved; from += kDownloadRows) parts.push(run.plan.csvLines(from, from + kDownloadRows));
  } else if (solved === 0) {
    parts.push(module.jsonStart + module.jsonEmptyEnd);
  } else {
    parts.push(module.jsonStart);
    for (let from = 0; from < solved; from += kDownloadRows) {
      if (from > 0) parts.push(module.jsonBetween);
      parts.push(run.plan.jsonObjects(from, from + kDownloadRows));
    }
    parts.push(module.jsonEnd);
  }
  return parts;
}

onmessage = async (event) => {
  const message = event.data;
  const module = await planner;
  if (message.check) {
    // The study options of the shared plan, for the page to check its fields against.
    postMessage({ type: 'check', id: message.id, names: module.optionNames() });
    return;
  }
  if (message.options) {
    // A fault of the module's, which only an exhausted memory could raise, is said as the
    // Worker's error would be.
    start(module, message.id, message.options, message.view).catch((error) =>
      postMessage({ type: 'crashed', id: message.id, error: String(error) }),
    );
    return;
  }
  const run = current;
  if (!run || run.id !== message.id) return;
  switch (message.type) {
    case 'stop':
      // A run that ended before the stop reached it is stopped at its end.
      if (run.ended) postMessage({ type: 'stopped', id: run.id, rows: run.plan.solved() });
      else run.stop = true;
      return;
    case 'view': {
      run.view = message.view;
      postMessage({ type: 'text', id: run.id, text: textInView(run, 0, run.plan.solved()) });
      return;
    }
    case 'download':
      postMessage({ type: 'download', id: run.id, format: message.format, parts: download(module, run, message.format) });
      return;
    default:
  }
};

planner.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'failed', error: String(error) }),
);
