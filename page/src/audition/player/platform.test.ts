import { afterEach, describe, expect, it } from "vitest";
import { makeClip } from "../../audio/clip";
import { sendPreviewThroughShim, stretchForAudition } from "./platform";

const global = globalThis as { ostrelDesktop?: unknown };

afterEach(() => {
  delete global.ostrelDesktop;
});

describe("audition on the page's platform", () => {
  it("sends each preview message through the matching shim member, and nothing without the shim", () => {
    sendPreviewThroughShim({ type: "previewStop" });
    const calls: unknown[][] = [];
    global.ostrelDesktop = {
      preview: {
        buffer: (args: unknown) => calls.push(["buffer", args]),
        play: (args: unknown) => calls.push(["play", args]),
        stop: (...args: unknown[]) => calls.push(["stop", ...args]),
      },
    };
    sendPreviewThroughShim({ type: "previewBuffer", base64: "UklGRg==", loopEndSec: 2 });
    sendPreviewThroughShim({ type: "previewPlay", offsetSec: 0.5 });
    sendPreviewThroughShim({ type: "previewStop" });
    expect(calls).toEqual([
      ["buffer", { base64: "UklGRg==", loopEndSec: 2 }],
      ["play", { offsetSec: 0.5 }],
      ["stop"],
    ]);
  });

  it("stretches on the page when the native stretch is not there", async () => {
    const clip = makeClip(44100, [Float32Array.from({ length: 44100 }, (_, i) => Math.sin(i / 20) * 0.5)]);
    const stretched = await stretchForAudition(clip, 2);
    expect(stretched.length).toBe(22050);
    expect(stretched.channels).toHaveLength(2);
  });
});
