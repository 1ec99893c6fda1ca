import { describe, expect, it } from "vitest";
import { librarySpaceAction, type PlayerState } from "./spaceKey.ts";

const space = { key: " ", code: "Space", repeat: false };
const playing: PlayerState = { hasSource: true, playing: true };
const paused: PlayerState = { hasSource: true, playing: false };
const body = { tagName: "BODY" };

describe("Space in the library", () => {
  it.each([
    ["pauses the playing loop", space, body, playing, "pause"],
    ["resumes the loaded loop", space, body, paused, "resume"],
    ["acts from a button", space, { tagName: "BUTTON" }, paused, "resume"],
    ["acts from a checkbox", space, { tagName: "INPUT", type: "checkbox" }, playing, "pause"],
    ["knows Space by its code", { key: "Spacebar", code: "Space", repeat: false }, body, playing, "pause"],
    ["ignores repeats", { ...space, repeat: true }, body, playing, null],
    ["ignores a text field", space, { tagName: "INPUT", type: "text" }, playing, null],
    ["ignores a search field", space, { tagName: "input", type: "search" }, paused, null],
    ["ignores a drop-down", space, { tagName: "SELECT" }, playing, null],
    ["ignores a text area", space, { tagName: "TEXTAREA" }, playing, null],
    ["ignores a player without a loop", space, body, { hasSource: false, playing: false }, null],
    ["ignores other keys", { key: "Enter", code: "Enter", repeat: false }, body, playing, null],
    ["acts without a focused element", space, null, paused, "resume"],
  ] as const)("%s", (_what, press, focus, player, action) => {
    expect(librarySpaceAction(press, focus, player)).toBe(action);
  });
});
