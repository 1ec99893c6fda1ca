// Entry point of the `tindle` command line: `tindle extract FILE|DIR ...`. Built into one
// JavaScript file (scripts/build-cli.sh); the same file is the entry of its worker threads.

import { fileURLToPath } from "node:url";
import { isMainThread, parentPort, workerData } from "node:worker_threads";
import { serveJobs, WORKER_ROLE, workerRunner, type WorkerData } from "./batch";
import { EXPORT_COMMAND, type ExportOptions } from "./export";
import { nodeIo, runExtract, serialRunner } from "./extract";

const USAGE = "usage: tindle extract [options] FILE|DIR [FILE|DIR ...]   (tindle extract --help for options)\n";

async function main(argv: string[]): Promise<number> {
  const [command, ...rest] = argv;
  if (command === "extract" || command === "tindle-extract") {
    const self = fileURLToPath(import.meta.url);
    // Worker threads need JavaScript: run from the TypeScript sources, a batch stays in this thread.
    const runner = self.endsWith(".ts") ? serialRunner(EXPORT_COMMAND, nodeIo) : workerRunner(self, EXPORT_COMMAND, nodeIo);
    return runExtract(rest, nodeIo, EXPORT_COMMAND, runner);
  }
  if (command === undefined || command === "--help" || command === "-h" || command === "help") {
    process.stdout.write(USAGE);
    return command === undefined ? 2 : 0;
  }
  process.stderr.write(`tindle: unknown command "${command}"\n${USAGE}`);
  return 2;
}

// Everything this program says goes through process.stdout and stderr, in input order; a library's
// console chatter (a decoder's warning) would land in the middle of it, out of order.
for (const method of ["log", "info", "warn", "error", "debug"] as const) console[method] = () => {};

const data = workerData as WorkerData<ExportOptions> | undefined;
if (!isMainThread && parentPort && data?.role === WORKER_ROLE) {
  serveJobs(parentPort, data.options, EXPORT_COMMAND, nodeIo);
} else {
  // A reader that stops early (`| head`) closes the pipe: stop quietly, as other tools do.
  for (const stream of [process.stdout, process.stderr]) {
    stream.on("error", (e: NodeJS.ErrnoException) => {
      if (e.code === "EPIPE") process.exit(process.exitCode ?? 0);
      throw e;
    });
  }
  main(process.argv.slice(2)).then(
    (code) => (process.exitCode = code),
    (e: unknown) => {
      process.stderr.write(`tindle: internal error: ${e instanceof Error ? e.message : String(e)}\n`);
      process.exitCode = 3;
    },
  );
}
