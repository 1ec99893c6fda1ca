import { describe, expect, it } from "vitest";
import type { PageMessage } from "../bridge/messages.ts";
import { Outbox } from "./outbox.ts";

const ui = (json: string): PageMessage => ({ type: "uiState", json });

/** A message built in `slices` slices; `progress` counts the slices run. */
function* built(message: PageMessage, slices: number, progress: { ran: number }): Generator<void, PageMessage, void> {
  for (let i = 1; i < slices; i++) {
    progress.ran++;
    yield;
  }
  progress.ran++;
  return message;
}

function setUp() {
  const tasks: (() => void)[] = [];
  const emitted: PageMessage[] = [];
  const failures: unknown[] = [];
  const outbox = new Outbox((m) => emitted.push(m), (error) => failures.push(error), (next) => tasks.push(next));
  const runTasks = () => {
    while (tasks.length > 0) tasks.shift()!();
  };
  return { outbox, emitted, failures, runTasks };
}

describe("Outbox", () => {
  it("sends what came before a message being built at once, and holds what came after it", () => {
    const { outbox, emitted, runTasks } = setUp();
    outbox.send(ui("before"));
    outbox.sendBuilt("audio", built(ui("built"), 3, { ran: 0 }));
    outbox.send(ui("after"));
    expect(emitted).toEqual([ui("before")]);
    runTasks();
    expect(emitted).toEqual([ui("before"), ui("built"), ui("after")]);
  });

  it("stops building a message that a newer one of its kind replaces, even one built at once", () => {
    const { outbox, emitted, runTasks } = setUp();
    const older = { ran: 0 };
    outbox.sendBuilt("audio", built(ui("older"), 5, older));
    outbox.sendBuilt("other", built(ui("other kind"), 2, { ran: 0 }));
    outbox.sendBuilt("audio", built(ui("newer"), 1, { ran: 0 }));
    runTasks();
    expect(older.ran).toBe(1);
    expect(emitted).toEqual([ui("other kind"), ui("newer")]);
  });

  it("leaves out a message whose building fails, and still sends what came after it", () => {
    const { outbox, emitted, failures, runTasks } = setUp();
    function* failing(): Generator<void, PageMessage, void> {
      yield;
      throw new RangeError("Invalid string length");
    }
    outbox.sendBuilt("audio", failing());
    outbox.send(ui("after"));
    runTasks();
    expect(emitted).toEqual([ui("after")]);
    expect(failures).toEqual([new RangeError("Invalid string length")]);
  });
});
