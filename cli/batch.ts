// Parallel batches: this thread and one worker thread per further core, each analysing one file
// at a time; workers hand back what the file printed. A single file never starts a worker.

import { availableParallelism } from "node:os";
import { Worker } from "node:worker_threads";
import { failedResult, processFile, type BatchRunner, type ExtractCommand, type ExtractIo, type FileJob, type FileResult } from "./extract";
import type { ExtractOptions } from "./options";

/**
 * A file a worker spends longer on is given up (its thread ended, a fresh one started): a decoder
 * stuck on a damaged file must not hold up the batch. Ten minutes of audio take seconds.
 */
export const FILE_TIME_LIMIT_MS = Number(process.env.TINDLE_FILE_TIME_LIMIT_MS) || 120_000;

/** Files this thread takes while workers exist: WAV, read by our own fuzzed reader, never a decoder that might hang. */
const isWavName = (path: string) => /\.wav[e]?$/i.test(path);

/** Marks the worker threads' workerData so the shared entry point knows its role. */
export const WORKER_ROLE = "tindle-extract-worker";

export interface WorkerData<T> {
  role: typeof WORKER_ROLE;
  options: T;
}

/** The loop of a worker thread: a job in, its result out. */
export function serveJobs<T extends ExtractOptions>(
  port: { on(event: "message", listener: (job: FileJob) => void): void; postMessage(r: FileResult): void },
  options: T,
  command: ExtractCommand<T>,
  io: ExtractIo,
): void {
  port.on("message", (job) => {
    void processFile(job, options, command, io).then((r) => port.postMessage(r));
  });
}

/**
 * Runs jobs on this thread and on worker threads started from `entry` (a JavaScript file that
 * calls serveJobs when it finds WorkerData), one thread per job slot, all taking from one queue.
 * This thread starts at once and takes WAV files only; the workers join as they come up and take
 * anything, under a time limit per file.
 */
export function workerRunner<T extends ExtractOptions>(entry: string, command: ExtractCommand<T>, io: ExtractIo): BatchRunner<T> {
  return async (jobs, options, done) => {
    const threads = Math.min(options.jobs ?? availableParallelism(), jobs.length);
    const queue = [...jobs];
    const takeWav = () => {
      const i = threads > 1 ? queue.findIndex((job) => isWavName(job.path)) : 0;
      return i >= 0 ? queue.splice(i, 1)[0] : undefined;
    };
    const here = async () => {
      for (let job = takeWav(); job; job = takeWav()) {
        done(await processFile(job, options, command, io));
        // Let the workers' messages in: a WAV file is read and analysed without a real await.
        await new Promise((resolve) => setImmediate(resolve));
      }
    };
    const worker = () =>
      new Promise<void>((resolve) => {
        const data: WorkerData<T> = { role: WORKER_ROLE, options };
        const thread = new Worker(entry, { workerData: data, stdout: false, stderr: false });
        let current: FileJob | undefined;
        let timer: NodeJS.Timeout | undefined;
        let timedOut = false;
        const give = () => {
          clearTimeout(timer);
          current = queue.shift();
          if (!current) return void thread.terminate();
          thread.postMessage(current);
          timer = setTimeout(() => {
            timedOut = true;
            void thread.terminate();
          }, FILE_TIME_LIMIT_MS);
        };
        let online = false;
        thread.on("online", () => {
          online = true;
          give();
        });
        thread.on("message", (r: FileResult) => {
          done(r);
          give();
        });
        // A worker that dies (out of memory, a decoder abort) fails its file; a fresh one takes over.
        thread.on("error", (e) => {
          if (current) done(failedResult(current, `internal error: ${e.message}`, options));
          current = undefined;
        });
        thread.on("exit", () => {
          clearTimeout(timer);
          const reason = timedOut ? `given up after ${FILE_TIME_LIMIT_MS / 1000} s (a decoder stuck on a damaged file?)` : "internal error: the worker stopped";
          if (current) done(failedResult(current, reason, options));
          current = undefined;
          // A worker that never came up is not replaced: what is left runs here, below.
          resolve(online && queue.length > 0 ? worker() : undefined);
        });
      });
    // Workers first: they come up on their own threads while this one reads its first file.
    const workers = Array.from({ length: threads - 1 }, worker);
    await Promise.all([...workers, here()]);
    for (const job of queue.splice(0)) done(await processFile(job, options, command, io));
  };
}
