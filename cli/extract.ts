// `tindle extract`: a batch over audio files. Each file goes through read → analyse → outputs;
// a bad file gets one line on stderr and the batch moves on. Files may be analysed out of order
// (worker threads, batch.ts); what each one prints is collected and written in input order.
// Outputs are a list of steps: the summary or JSON, the hits CSV and (export.ts) the MIDI or groove file.

import { statSync, writeFileSync } from "node:fs";
import { basename, extname, join } from "node:path";
import { readAudioFile } from "./audioFile";
import { expandInputs, listDirectory, type DirectoryEntry } from "./inputs";
import { defaultExtractOptions, EXTRACT_OPTIONS, parseArgs, usageText, UsageError, type ExtractOptions, type OptionDef } from "./options";
import { extractGroove, type Extraction } from "./pipeline";
import { noProgress, terminalProgress, type ProgressBar } from "./progress";
import { formatHitsCsv, formatJson, formatJsonError, formatSummary } from "./report";

export interface ExtractIo {
  writeFile(path: string, data: string | Uint8Array): void;
  isDirectory(path: string): boolean;
  listDirectory(path: string): DirectoryEntry[];
  stdout(text: string): void;
  stderr(text: string): void;
  /** Columns of the terminal stderr writes to; absent when stderr is not a terminal. */
  stderrColumns(): number | undefined;
}

export const nodeIo: ExtractIo = {
  writeFile: (path, data) => writeFileSync(path, data),
  isDirectory: (path) => {
    try {
      return statSync(path).isDirectory();
    } catch {
      return false;
    }
  },
  listDirectory,
  stdout: (text) => process.stdout.write(text),
  stderr: (text) => process.stderr.write(text),
  stderrColumns: () => (process.stderr.isTTY ? process.stderr.columns || 80 : undefined),
};

/** What an output step sees of one file. */
export interface FileContext<T extends ExtractOptions = ExtractOptions> {
  path: string;
  /** Index of this input among the inputs. */
  index: number;
  inputCount: number;
  options: T;
  extraction: Extraction;
  io: ExtractIo;
  /** Where the summary goes: stderr when stdout carries CSV rows or JSON. */
  log(text: string): void;
}

/** An output step; throws to mark the file as failed. */
export type FileOutput<T extends ExtractOptions = ExtractOptions> = (ctx: FileContext<T>) => void;

export interface ExtractCommand<T extends ExtractOptions = ExtractOptions> {
  optionDefs: readonly OptionDef<T>[];
  defaults: () => T;
  outputs: readonly FileOutput<T>[];
  /** Checks that need every option and the input count; throws UsageError. */
  validate?: (options: T, files: readonly string[], io: ExtractIo) => void;
}

export function stemOf(path: string): string {
  return basename(path, extname(path));
}

export const summaryOutput: FileOutput = (ctx) => {
  if (ctx.options.json) ctx.io.stdout(formatJson(ctx.path, ctx.extraction, ctx.options.findLoop));
  else ctx.log(formatSummary(ctx.path, ctx.extraction, ctx.options.findLoop));
};

export const hitsCsvOutput: FileOutput = (ctx) => {
  const target = ctx.options.hitsCsv;
  if (target === undefined) return;
  const csv = formatHitsCsv(ctx.extraction);
  if (target === "-") {
    ctx.io.stdout(ctx.inputCount > 1 ? `# file=${ctx.path}\n${csv}` : csv);
  } else if (ctx.inputCount > 1 || ctx.io.isDirectory(target)) {
    ctx.io.writeFile(join(target, `${stemOf(ctx.path)}.csv`), csv);
  } else {
    ctx.io.writeFile(target, csv);
  }
};

function validateHitsCsv(options: ExtractOptions, files: readonly string[], io: ExtractIo): void {
  const target = options.hitsCsv;
  if (target === "-" && options.json) throw new UsageError("--json and --hits-csv - both want stdout; give --hits-csv a file or directory");
  if (target === undefined || target === "-") return;
  const toDirectory = io.isDirectory(target);
  if (files.length > 1 && !toDirectory) throw new UsageError(`--hits-csv ${target}: with several inputs give an existing directory or -`);
  if (toDirectory) refuseSameOutputName(files, (path) => `${stemOf(path)}.csv`, `--hits-csv ${target}`);
}

/** Two inputs that would write the same file into an output folder (kick.wav in two subfolders): a usage error, not a silent overwrite. */
export function refuseSameOutputName(files: readonly string[], nameOf: (path: string) => string, flag: string): void {
  const seen = new Map<string, string>();
  for (const path of files) {
    const name = nameOf(path);
    const earlier = seen.get(name);
    if (earlier !== undefined) throw new UsageError(`${flag}: ${earlier} and ${path} would both write ${name}; analyse them in separate runs`);
    seen.set(name, path);
  }
}

export const EXTRACT_COMMAND: ExtractCommand = {
  optionDefs: EXTRACT_OPTIONS,
  defaults: defaultExtractOptions,
  outputs: [summaryOutput, hitsCsvOutput],
  validate: validateHitsCsv,
};

function message(e: unknown): string {
  if (e instanceof Error) {
    const code = (e as NodeJS.ErrnoException).code;
    if (code === "ENOENT") return "no such file";
    if (code === "EISDIR") return "is a directory";
    if (code === "EACCES") return "permission denied";
    if (code === "EIO") return "read error (EIO)";
    return e.message;
  }
  return String(e);
}

/** One input of a batch. */
export interface FileJob {
  path: string;
  index: number;
  inputCount: number;
}

/** What one file printed, in order, and whether it failed. */
export interface FileResult {
  index: number;
  stdout: string;
  stderr: string;
  failed: boolean;
}

/** Reads, analyses and runs the outputs of one file; never throws. */
export async function processFile<T extends ExtractOptions>(job: FileJob, options: T, command: ExtractCommand<T>, fileIo: ExtractIo): Promise<FileResult> {
  const result: FileResult = { index: job.index, stdout: "", stderr: "", failed: false };
  const io: ExtractIo = { ...fileIo, stdout: (t) => void (result.stdout += t), stderr: (t) => void (result.stderr += t) };
  const log = options.hitsCsv === "-" || options.json ? io.stderr : io.stdout;
  try {
    const extraction = extractGroove(await readAudioFile(job.path), options);
    const ctx: FileContext<T> = { ...job, options, extraction, io, log };
    for (const output of command.outputs) output(ctx);
  } catch (e) {
    return failedResult(job, message(e), options);
  }
  return result;
}

/** The result of a file that could not be analysed: one stderr line (and a JSON error line with --json). */
export function failedResult(job: FileJob, reason: string, options: ExtractOptions): FileResult {
  return { index: job.index, stdout: options.json ? formatJsonError(job.path, reason) : "", stderr: `tindle extract: ${job.path}: ${reason}\n`, failed: true };
}

/**
 * Runs the jobs, calling `done` once per job as each finishes (in any order).
 * The plain runner goes one file after the other in this thread; batch.ts has the parallel one.
 */
export type BatchRunner<T extends ExtractOptions> = (jobs: readonly FileJob[], options: T, done: (r: FileResult) => void) => Promise<void>;

export function serialRunner<T extends ExtractOptions>(command: ExtractCommand<T>, io: ExtractIo): BatchRunner<T> {
  return async (jobs, options, done) => {
    for (const job of jobs) done(await processFile(job, options, command, io));
  };
}

/** Runs the command over argv; resolves to the exit code (0 ok, 1 a file failed, 2 usage). */
export async function runExtract<T extends ExtractOptions>(
  argv: readonly string[],
  io: ExtractIo,
  command: ExtractCommand<T>,
  runner: BatchRunner<T> = serialRunner(command, io),
): Promise<number> {
  if (argv.includes("--help") || argv.includes("-h")) {
    io.stdout(usageText(command.optionDefs));
    return 0;
  }
  let options: T;
  let inputs;
  try {
    let args: string[];
    ({ options, files: args } = parseArgs(argv, command.optionDefs, command.defaults()));
    if (args.length === 0) throw new UsageError("no input files");
    inputs = expandInputs(args, io.isDirectory, io.listDirectory);
    command.validate?.(options, inputs.files, io);
  } catch (e) {
    if (!(e instanceof UsageError)) throw e;
    io.stderr(`tindle extract: ${e.message}\n${usageText(command.optionDefs)}`);
    return 2;
  }
  const { files, problems } = inputs;
  for (const p of problems) io.stderr(`tindle extract: ${p.path}: ${p.reason}\n`);
  const columns = io.stderrColumns();
  const bar: ProgressBar = columns !== undefined && files.length > 1 ? terminalProgress(files.length, io.stderr, () => io.stderrColumns() ?? columns) : noProgress;
  // Results wait here until every earlier file has been written.
  const waiting = new Map<number, FileResult>();
  let next = 0;
  let finished = 0;
  let failed = 0;
  const jobs = files.map((path, index) => ({ path, index, inputCount: files.length }));
  try {
    await runner(jobs, options, (r) => {
      waiting.set(r.index, r);
      finished++;
      for (let ready = waiting.get(next); ready; ready = waiting.get(next)) {
        waiting.delete(next++);
        if (ready.failed) failed++;
        if (ready.stdout) bar.print(ready.stdout, io.stdout);
        if (ready.stderr) bar.print(ready.stderr, io.stderr);
      }
      bar.update(finished);
    });
  } finally {
    bar.end();
  }
  const inputCount = files.length + problems.length;
  const failures = failed + problems.length;
  if (failures > 0 && inputCount > 1) io.stderr(`tindle extract: ${failures} of ${inputCount} files failed\n`);
  return failures > 0 ? 1 : 0;
}
