// The built page served like the resource server, opened in Debian's Chromium: set up once per
// test file, with the four demo loops answered by short click loops before every test.

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach } from "vitest";
import type { Browser } from "playwright-core";
import { ROOT, clickWav, launchChromium, startServer, type StaticServer } from "./harness.ts";

const DEMO_FILES = ["demo-loop-94.wav", "demo-loop-128.wav", "demo-shuffle-82.wav", "demo-loop-82.wav"];

export function useBuiltPage(): { browser: Browser; server: StaticServer } {
  const live = {} as { browser: Browser; server: StaticServer };
  beforeAll(async () => {
    execFileSync(join(ROOT, "scripts/build-page.sh"), { stdio: "ignore" });
    live.server = await startServer();
    live.browser = await launchChromium();
  });
  afterAll(async () => {
    await live.browser?.close();
    await live.server?.close();
  });
  beforeEach(() => {
    live.server.requests.length = 0;
    live.server.routes.clear();
    for (const name of DEMO_FILES) live.server.routes.set(name, clickWav(1));
  });
  return live;
}
