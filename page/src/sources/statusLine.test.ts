import { describe, expect, it } from "vitest";
import { statusLineText, type StatusLineInput } from "./statusLine";

const idle: StatusLineInput = { busy: false, capturing: false, loadRequestId: null, hostBpm: 0 };

describe("the status line", () => {
  it.each<[string, Partial<StatusLineInput>, string]>([
    ["busy wins over everything", { busy: true, capturing: true, loadRequestId: -11, hostBpm: 96 }, "finding the loop…"],
    ["capturing", { capturing: true, loadRequestId: -1, hostBpm: 96 }, "listening to the track…"],
    ["a starter loop", { loadRequestId: -21, hostBpm: 96 }, "starter loop loaded — capture your track to steal its pocket"],
    ["the host tempo, rounded", { loadRequestId: 3.02, hostBpm: 95.5 }, "host tempo 96 BPM"],
    ["no host tempo", { loadRequestId: 500000 }, "play the DAW so the host tempo comes through"],
    ["nothing loaded yet", {}, "play the DAW so the host tempo comes through"],
  ])("%s", (_case, input, expected) => {
    expect(statusLineText({ ...idle, ...input })).toBe(expected);
  });
});
