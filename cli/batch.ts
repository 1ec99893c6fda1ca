// Parallel batches: one worker thread per core, each analysing one file at a time and handing
// back what the file printed. A single file runs in this thread (a worker would only add start-up).

import { availableParallelism } from "node:os";
import { Worker } from "node:worker_threads";
import { failedResult, processFile, serialRunner, type BatchRunner, type ExtractCommand, type ExtractIo, type FileJob, type FileResult } from "./extract";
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
 * Runs jobs on worker threads started from `entry` (a JavaScript file that calls serveJobs
 * when it finds WorkerData); falls back to this thread for one file or one job slot.
 */
export function workerRunner<T extends ExtractOptions>(entry: string, command: ExtractCommand<T>, io: ExtractIo): BatchRunner<T> {
  return async (jobs, options, done) => {
    const threads = Math.min(options.jobs ?? availableParallelism(), jobs.length);
    if (threads <= 1) return serialRunner(command, io)(jobs, options, done);
    const queue = [...jobs];
    await new Promise<void>((resolve) => {
      let running = 0;
      const start = () => {
        const job = queue.shift();
        if (!job) return;
        running++;
        const data: WorkerData<T> = { role: WORKER_ROLE, options };
        const worker = new Worker(entry, { workerData: data, stdout: false, stderr: false });
        let current: FileJob | undefined = job;
        const give = () => {
          current = queue.shift();
          if (current) worker.postMessage(current);
          else void worker.terminate();
        };
        worker.on("message", (r: FileResult) => {
          done(r);
          give();
        });
        // A worker that dies (out of memory, a decoder abort) fails its file; a fresh one takes over.
        worker.on("error", (e) => {
          if (current) {
            done(failedResult(current, `internal error: ${e.message}`, options));
            current = undefined;
          }
        });
        worker.on("exit", () => {
          running--;
          if (current) {
            done(failedResult(current, "internal error: the worker stopped", options));
            current = undefined;
          }
          if (queue.length > 0) start();
          else if (running === 0) resolve();
        });
        worker.postMessage(job);
      };
      for (let i = 0; i < threads; i++) start();
    });
  };
}
