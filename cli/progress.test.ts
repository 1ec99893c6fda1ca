import { describe, expect, it } from "vitest";
import { formatProgress, terminalProgress } from "./progress";

describe("formatProgress", () => {
  it.each([
    [0, 40, 0, 120, " 0/40 files [----------------------------------------] 0:00 elapsed"],
    [10, 40, 30, 80, "10/40 files [#######--------------------] 0:30 elapsed, about 1:30 left"],
    [40, 40, 3725, 80, "40/40 files [###########################] 1:02:05 elapsed"],
    [1, 3, 2, 60, "1/3 files [###------] 0:02 elapsed, about 0:04 left"],
    [1, 3, 2, 30, "1/3 files 0:02 elapsed, about"],
  ])("%i of %i after %i s in %i columns", (done, total, sec, columns, line) => {
    const text = formatProgress(done, total, sec, columns);
    expect(text).toBe(line);
    expect(text.length).toBeLessThan(columns);
  });
});

describe("terminalProgress", () => {
  it("clears the bar before any output and redraws it after; leaves a clean line at the end", () => {
    const written: string[] = [];
    const bar = terminalProgress(2, (t) => written.push(t), () => 60, () => 0);
    bar.print("== a.wav\n", (t) => written.push(`[stdout]${t}`));
    bar.update(1);
    bar.end();
    expect(written).toEqual([
      "\r\x1b[K0/2 files [---------] 0:00 elapsed",
      "\r\x1b[K",
      "[stdout]== a.wav\n",
      "\r\x1b[K0/2 files [---------] 0:00 elapsed",
      "\r\x1b[K1/2 files [#####----] 0:00 elapsed, about 0:00 left",
      "\r\x1b[K",
    ]);
  });
});
