// Parallel batches: this thread and one worker thread per further core, each analysing one file
// at a time; workers hand back what the file printed. A single file never starts a worker.

import { availableParallelism } from "node:os";
import { Worker } from "node:worker_threads";
import { failedResult, processFile, type BatchRunner, type ExtractCommand, type ExtractIo, type FileJob, type FileResult } from "./extract";
import type { ExtractOptions } from "./options";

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
 * This thread starts at once; the workers join as they come up.
 */
export function workerRunner<T extends ExtractOptions>(entry: string, command: ExtractCommand<T>, io: ExtractIo): BatchRunner<T> {
  return async (jobs, options, done) => {
    const threads = Math.min(options.jobs ?? availableParallelism(), jobs.length);
    const queue = [...jobs];
    const here = async () => {
      for (let job = queue.shift(); job; job = queue.shift()) {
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
        const give = () => {
          current = queue.shift();
          if (current) thread.postMessage(current);
          else void thread.terminate();
        };
        thread.on("online", give);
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
          if (current) done(failedResult(current, "internal error: the worker stopped", options));
          current = undefined;
          resolve(queue.length > 0 ? worker() : undefined);
        });
      });
    // Workers first: they come up on their own threads while this one reads its first file.
    const workers = Array.from({ length: threads - 1 }, worker);
    await Promise.all([...workers, here()]);
  };
}
