// Messages to the native side, sent in the order they were reported even when one of them
// (the source audio) takes a while to build. A newer message of the same kind replaces one
// still being built, so the native side never gets an older clip after a newer one.

import type { PageMessage } from "../bridge/messages.ts";
import { runSliced } from "./sliced.ts";

interface Entry {
  message: PageMessage | null;
  kind: string | null;
  dropped: boolean;
  stop(): void;
}

export class Outbox {
  private readonly queue: Entry[] = [];

  constructor(
    private readonly emit: (message: PageMessage) => void,
    /** A message that could not be built is left out; what was sent after it still goes. */
    private readonly buildFailed: (error: unknown) => void,
    private readonly schedule?: (next: () => void) => void,
  ) {}

  send(message: PageMessage): void {
    this.queue.push({ message, kind: null, dropped: false, stop: () => {} });
    this.flush();
  }

  /** Builds a message of `kind` in slices; it goes out after everything sent before it. */
  sendBuilt(kind: string, build: Generator<void, PageMessage, void>): void {
    for (const entry of this.queue) {
      if (entry.kind === kind && !entry.dropped) {
        entry.dropped = true;
        entry.stop();
      }
    }
    const entry: Entry = { message: null, kind, dropped: false, stop: () => {} };
    this.queue.push(entry);
    entry.stop = runSliced(
      build,
      (message) => {
        entry.message = message;
        this.flush();
      },
      (error) => {
        entry.dropped = true;
        this.flush();
        this.buildFailed(error);
      },
      this.schedule,
    );
    this.flush();
  }

  private flush(): void {
    while (this.queue.length > 0) {
      const head = this.queue[0];
      if (!head.dropped && head.message === null) return;
      this.queue.shift();
      if (!head.dropped && head.message) this.emit(head.message);
    }
  }
}
