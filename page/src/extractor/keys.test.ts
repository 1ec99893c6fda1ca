import { describe, expect, it } from "vitest";
import { historyKey, isAuditionSpace, isEntryTarget, type FocusTarget, type KeyPress } from "./keys";

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  repeat: false,
  shiftKey: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

const body: FocusTarget = { tagName: "BODY" };
// [name, target, keeps Space, keeps Ctrl+Z]: a drop-down has no undo of its own.
const targets: [string, FocusTarget, boolean, boolean][] = [
  ["body", body, false, false],
  ["button", { tagName: "BUTTON" }, false, false],
  ["slider", { tagName: "INPUT", type: "range" }, false, false],
  ["number field", { tagName: "INPUT", type: "number" }, true, true],
  ["text field without type", { tagName: "input" }, true, true],
  ["drop-down", { tagName: "SELECT" }, true, false],
  ["text area", { tagName: "TEXTAREA" }, true, true],
  ["editable element", { tagName: "DIV", isContentEditable: true }, true, true],
];

describe("key rules", () => {
  it("keeps keys in text fields, drop-downs, text areas and editable elements", () => {
    for (const [name, target, keepsSpace, keepsUndo] of targets) {
      expect(isEntryTarget(target), name).toBe(keepsSpace);
      expect(isAuditionSpace(press(" "), target), name).toBe(!keepsSpace);
      expect(historyKey(press("z", { ctrlKey: true }), target), name).toBe(keepsUndo ? undefined : "undo");
    }
  });

  it("takes Space only when not repeated and without Cmd, Ctrl or Alt", () => {
    const cases: [KeyPress, boolean][] = [
      [press(" "), true],
      [press("Unidentified", { code: "Space" }), true],
      [press(" ", { shiftKey: true }), true],
      [press(" ", { repeat: true }), false],
      [press(" ", { metaKey: true }), false],
      [press(" ", { ctrlKey: true }), false],
      [press(" ", { altKey: true }), false],
      [press("Enter"), false],
    ];
    for (const [key, taken] of cases) expect(isAuditionSpace(key, body), JSON.stringify(key)).toBe(taken);
  });

  it("maps Ctrl/Cmd+Z to undo and Ctrl+Shift+Z, Ctrl+Y to redo", () => {
    const cases: [KeyPress, string | undefined][] = [
      [press("z", { ctrlKey: true }), "undo"],
      [press("z", { metaKey: true }), "undo"],
      [press("Z", { ctrlKey: true, shiftKey: true }), "redo"],
      [press("y", { ctrlKey: true }), "redo"],
      [press("z"), undefined],
      [press("z", { ctrlKey: true, altKey: true }), undefined],
      [press("Y", { ctrlKey: true, shiftKey: true }), undefined],
    ];
    for (const [key, action] of cases) expect(historyKey(key, body), JSON.stringify(key)).toBe(action);
  });
});
