// Runs a generator that yields between slices of long work: each slice in its own task, so
// input and frames get in between. Work that never yields finishes within the call.

/** Hands `next` to a fresh task: a message-port task, not throttled as nested timers are. */
export function nextTask(next: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    next();
  };
  channel.port2.postMessage(null);
}

/**
 * Runs `job` to its end and gives its result to `done`, or what it threw to `failed`; the
 * returned function stops it.
 */
export function runSliced<T>(
  job: Generator<void, T, void>,
  done: (result: T) => void,
  failed: (error: unknown) => void,
  schedule: (next: () => void) => void = nextTask,
): () => void {
  let stopped = false;
  let sliced = false;
  const step = () => {
    if (stopped) return;
    let at: IteratorResult<void, T>;
    try {
      at = job.next();
    } catch (error) {
      failed(error);
      return;
    }
    if (!at.done) {
      sliced = true;
      schedule(step);
    } else if (sliced) {
      // What `done` does with a long job's result (sending it) gets a task of its own too.
      const result = at.value;
      schedule(() => {
        if (!stopped) done(result);
      });
    } else {
      done(at.value);
    }
  };
  step();
  return () => {
    stopped = true;
  };
}
