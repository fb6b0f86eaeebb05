// The page's fields: one per option of gxeplan-table's study, test and simulation, named
// as the option is (the name is also the key in the page's URL), with the words a planner
// reads beside it. The fields themselves come from the shared C++ tables of parameters
// and tests (web/fields.cpp, written at build time): their names to choose from, and which
// designs take each; this file only groups them into the form. What a field accepts is
// decided by the shared C++ plan alone; the hints only say it. "_{...}" marks a
// subscript, as in the chart's texts.
import kTable from 'gxeplan-fields';

const kLegends = [
  ['genotype', 'Genotype'],
  ['exposure', 'Exposure'],
  ['effects', 'Effects'],
  ['sample', 'Sample and what to solve'],
  ['trait', 'A quantitative trait'],
  ['test', 'Test'],
  ['simulation', 'Simulation'],
];
const kNotes = {
  sample:
    'Give two of the number of cases, the power and the ROR: cases and ROR give the power, power and ROR the sample size, cases and power the detectable ROR; all three, the power with the target power drawn as a line.',
  trait:
    'With the outcome quantitative, the number of subjects and the interaction βGE take the place of the cases and the ROR (two of the subjects, the power and βGE), and the controls per case and the odds ratios are left empty.',
};

export const kGroups = kLegends.map(([key, legend]) => ({
  legend,
  ...(kNotes[key] ? { note: kNotes[key] } : {}),
  fields: kTable.fields.filter((field) => field.group === key),
}));

export const kFields = kGroups.flatMap((group) => group.fields);

// The order of the options in a link: the study's as gxeplan-table orders its parameters
// (checked against the module when the page starts), then the flag and the simulation.
export const kStudyOrder = kTable.study;
export const kQueryOrder = [...kStudyOrder, ...kTable.settings];

// The study the page opens with when its link gives none: the calculator's example.
export const kExample = {
  k: '4',
  probg: '0.3',
  c: '1',
  'or-e': '1.5',
  'or-g': '2',
  ror: '1.5,2,2.5',
  ncases: '100:1000:50',
};

// What a field the design has come to take is given when it is empty and no field it
// replaces had a value to move into it (a carrier prevalence moves into the allele
// frequency): a value that plans, to be edited.
export const kStarts = {
  ...kExample,
  maf: '0.3',
  'exposure-prev': '0.3',
};
