import { describe, expect, it } from "vitest";
import type { KeyValueStore } from "../../shell/storage";
import { readMixLevels, writeMixLevels } from "./mixStorage";

const KEY = "ostrel.tindle.mix";
const DEFAULTS = { loop: 1, midi: 1, master: 1 };

function memoryStore(initial: Record<string, string> = {}): KeyValueStore & { items: Map<string, string> } {
  const items = new Map(Object.entries(initial));
  return { items, getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

const throwing: KeyValueStore = {
  getItem() {
    throw new Error("denied");
  },
  setItem() {
    throw new Error("quota");
  },
};

describe("mix levels in storage", () => {
  it("keeps levels across page lives", () => {
    const store = memoryStore();
    writeMixLevels(store, { loop: 0.25, midi: 1.5, master: 0 });
    expect(JSON.parse(store.items.get(KEY)!)).toEqual({ loop: 0.25, midi: 1.5, master: 0 });
    expect(readMixLevels(store)).toEqual({ loop: 0.25, midi: 1.5, master: 0 });
  });

  it.each([
    ["nothing stored", undefined],
    ["corrupt JSON", "{loop: 1"],
    ["not an object", "[1, 1, 1]"],
    ["null", "null"],
    ["a level above 1.5", '{"loop":1,"midi":1.6,"master":1}'],
    ["a negative level", '{"loop":-0.1,"midi":1,"master":1}'],
    ["a level as text", '{"loop":"1","midi":1,"master":1}'],
    ["a missing level", '{"loop":1,"midi":1}'],
    ["a null level", '{"loop":1,"midi":1,"master":null}'],
  ])("%s reads as unity on all three", (_name, stored) => {
    const store = memoryStore(stored === undefined ? {} : { [KEY]: stored });
    expect(readMixLevels(store)).toEqual(DEFAULTS);
  });

  it("ignores extra fields of a valid record", () => {
    expect(readMixLevels(memoryStore({ [KEY]: '{"loop":0.5,"midi":1.2,"master":1.5,"pan":3}' }))).toEqual({ loop: 0.5, midi: 1.2, master: 1.5 });
  });

  it("reads defaults from a missing or throwing storage and forgets writes to it", () => {
    expect(readMixLevels(null)).toEqual(DEFAULTS);
    expect(readMixLevels(throwing)).toEqual(DEFAULTS);
    expect(() => writeMixLevels(throwing, DEFAULTS)).not.toThrow();
    expect(() => writeMixLevels(null, DEFAULTS)).not.toThrow();
  });
});
